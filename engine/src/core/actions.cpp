// The actions, in file order (the manager that runs them is actions_manager.cpp):
//   helpers                          the finishing epsilon, autoreleased, lerps, retainedParts
//   base classes                     Action, ActionInterval (elapsed time, t in 0..1), ActionInstant
//   instants                         DelayTime, CallFunc, Show, Hide, RemoveSelf
//   composites                       Sequence, Spawn, Repeat, RepeatForever: each hands the time its
//                                    part did not use on to the next part or round
//   intervals                        MoveTo, MoveBy, ScaleTo, FadeTo/In/Out, RotateBy, RotateTo, TintTo
//   eases                            ActionEase around an interval; the curves: exponential, bounce,
//                                    cubic, sine, elastic
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Finishing is decided in double so that frame-sized steps add up exactly to a duration.
constexpr double kDoneEpsilon = 1e-9;

// Gives the new object's first reference to the autorelease pool, so whoever wants to keep the
// action must retain it, as the composites and eases below do.
template <class T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Rounds to the nearest byte, so halfway from 0 to 255 gives 128. The clamp matters because an
// elastic ease can pass a t outside 0..1: at 1.1 the same fade reaches about 280, which would wrap
// if cast directly.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    return uint8_t(std::clamp(std::lround(lerp(float(a), float(b), t)), 0L, 255L));
}

// Composites own their parts: a null part is skipped, every other one is held until the end.
std::vector<FiniteTimeAction*> retainedParts(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> parts;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        parts.push_back(a);
    }
    return parts;
}

// The counterpart of retainedParts: expects its result, which holds no nulls and one reference per
// entry.
void releaseParts(const std::vector<FiniteTimeAction*>& parts) {
    for (FiniteTimeAction* a : parts) a->release();
}

FiniteTimeAction* retainedOrNull(FiniteTimeAction* action) {
    if (action) action->retain();
    return action;
}

}  // namespace

// ---------------------------------------------------------------- base classes

void Action::startWithTarget(Node* target) {
    target_ = target;
    original_ = target;
}

// Resets everything a run changes, so the same action can be started again; Repeat and
// RepeatForever depend on this for each round.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
    first_ = true;
}

double ActionInterval::step(double dt) {
    first_ = false;
    elapsed_ += dt;
    // At the end update gets exactly 1, so the action lands on its final value whatever the frame
    // times were. The overshoot is returned: with a duration of 1, 0.95 elapsed and a step of 0.1,
    // about 0.05 is left for the next action. A zero duration ends here too, so the division below
    // never sees it.
    if (elapsed_ >= duration_ - kDoneEpsilon) {
        done_ = true;
        update(1.f);
        return std::max(0.0, elapsed_ - duration_);
    }
    update(float(std::min(1.0, elapsed_ / duration_)));
    return 0;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

double ActionInstant::step(double dt) {
    if (!done_) {
        // Set before execute, so a step made from inside the callback cannot run it a second time.
        done_ = true;
        execute();
    }
    return dt;  // an instant uses no time
}

// ---------------------------------------------------------------- instants

DelayTime* DelayTime::create(double d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return autoreleased(a);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

void CallFunc::execute() {
    if (fn_) fn_();
}

Show* Show::create() { return autoreleased(new Show()); }
void Show::execute() {
    if (target_) target_->setVisible(true);
}
Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::execute() {
    if (target_) target_->setVisible(false);
}
RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
void RemoveSelf::execute() {
    if (target_) target_->removeFromParent();
}

// ---------------------------------------------------------------- composites

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
    auto* s = new Sequence();
    s->actions_ = retainedParts(actions);
    double total = 0;
    // The total is what an enclosing composite sees; the step below goes by whether the parts are
    // done, not by this sum.
    for (FiniteTimeAction* a : s->actions_) total += a->getDuration();
    s->initWithDuration(total);
    return autoreleased(s);
}

Sequence::~Sequence() { releaseParts(actions_); }

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    index_ = 0;
    // Only the first part starts now. The others start when their turn comes, so a MoveTo later in
    // the row reads the position its predecessors left.
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

double Sequence::step(double dt) {
    if (done_) return dt;
    double remaining = dt;
    while (index_ < actions_.size()) {
        FiniteTimeAction* current = actions_[index_];
        const double left = current->step(remaining);
        if (!target_) return 0;  // stopped from inside the step: nothing further may run
        if (!current->isDone()) return 0;
        current->stop();
        remaining = left;  // the next action uses the time this one did not
        // Leaving with index_ at the end tells stop that no part is running, so the last one is
        // not stopped twice.
        if (++index_ == actions_.size()) break;
        actions_[index_]->startWithTarget(target_);
    }
    done_ = true;
    return remaining;
}

void Sequence::stop() {
    // Just the current part is running: earlier ones were stopped in step and later ones have not
    // started. This comes before the base stop because it still needs target_.
    if (target_ && index_ < actions_.size()) actions_[index_]->stop();
    ActionInterval::stop();
}

Spawn* Spawn::create(std::vector<FiniteTimeAction*> actions) {
    auto* s = new Spawn();
    s->actions_ = retainedParts(actions);
    double longest = 0;
    for (FiniteTimeAction* a : s->actions_) longest = std::max(longest, a->getDuration());
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn::~Spawn() { releaseParts(actions_); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

double Spawn::step(double dt) {
    if (done_) return dt;
    // Starts at dt and shrinks to the smallest remainder among parts that end in this step. If two
    // parts need 0.2 and 0.3 more, a step of 0.5 leaves 0.3 and 0.2, so 0.2 is returned.
    double leftover = dt;  // the longest action decides what is left
    bool allDone = true;
    for (FiniteTimeAction* a : actions_) {
        // A part that ended in an earlier step was already stopped; stepping it again would repeat
        // its last update.
        if (a->isDone()) continue;
        const double left = a->step(dt);
        if (!target_) return 0;
        if (a->isDone()) {
            leftover = std::min(leftover, left);
            a->stop();
        } else {
            allDone = false;
        }
    }
    if (!allDone) return 0;
    done_ = true;
    return leftover;
}

void Spawn::stop() {
    if (target_)
        for (FiniteTimeAction* a : actions_)
            if (!a->isDone()) a->stop();
    ActionInterval::stop();
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat();
    r->inner_ = retainedOrNull(action);
    r->times_ = times;
    // Three rounds of a 0.5 action last 1.5. A null action gives 0 and is treated in step as
    // already finished.
    r->initWithDuration(action ? action->getDuration() * times : 0);
    return autoreleased(r);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_count_ = 0;
    if (inner_) inner_->startWithTarget(target);
}

// Carries unused time from round to round. With an inner duration of 0.1 and three rounds, a step
// of 0.25 leaves 0.15 after the first and 0.05 after the second; the third takes that 0.05 and
// goes on in the next frame.
double Repeat::step(double dt) {
    if (done_) return dt;
    if (!inner_ || times_ == 0) {
        done_ = true;
        return dt;
    }
    double remaining = dt;
    for (;;) {
        const double left = inner_->step(remaining);
        if (!target_ || !inner_->isDone()) return 0;
        if (++done_count_ >= times_) {
            done_ = true;
            return left;
        }
        // Restarted before the return below, so the next frame steps a fresh round and not a
        // finished one.
        inner_->startWithTarget(target_);
        // A loop of zero length makes one pass per frame.
        if (left <= 0 || inner_->getDuration() <= 0) return 0;
        remaining = left;
    }
}

void Repeat::stop() {
    if (target_ && inner_) inner_->stop();
    ActionInterval::stop();
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    auto* r = new RepeatForever();
    r->inner_ = retainedOrNull(action);
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

// Uses the plain Action start and sets no duration, since the loop has no end of its own; step
// always returns 0.
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

double RepeatForever::step(double dt) {
    if (!inner_) return 0;
    double left = inner_->step(dt);
    // At most one restart with the leftover per frame, so a zero-length body cannot spin.
    for (int pass = 0; pass < 2 && target_ && inner_->isDone(); ++pass) {
        // For a body of 0.1 and a step of 0.25, the first restart runs on the remaining 0.15 and
        // ends with 0.05. The second restart only prepares the next frame, and that 0.05 is
        // dropped.
        inner_->startWithTarget(target_);
        if (pass == 1 || left <= 0 || inner_->getDuration() <= 0) break;
        left = inner_->step(left);
    }
    return 0;
}

void RepeatForever::stop() {
    if (target_ && inner_) inner_->stop();
    Action::stop();
}

// ---------------------------------------------------------------- intervals

MoveTo* MoveTo::create(double d, const Vec2& to) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->to_ = to;
    return autoreleased(a);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start is read when the action begins, not when it is created. The target must not be
    // null here, although update tolerates a lost one.
    from_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

MoveBy* MoveBy::create(double d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    return autoreleased(a);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since the last step is kept, so relative moves stack.
    const Vec2 current = target_->getPosition();
    // Shifts the start by whatever others added. With a delta of 10 from x = 0, the node is at 5
    // halfway; if something moves it to 7, the start becomes 2 and the move ends at 12.
    start_ = start_ + (current - previous_);
    const Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

ScaleTo* ScaleTo::create(double d, float s) { return create(d, s, s); }
ScaleTo* ScaleTo::create(double d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->toX_ = sx;
    a->toY_ = sy;
    return autoreleased(a);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

FadeTo* FadeTo::create(double d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->to_ = opacity;
    return autoreleased(a);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(double d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    // Only the end value is fixed; the fade begins at the node's current opacity, so a fully
    // opaque node shows no change.
    a->to_ = 255;
    return autoreleased(a);
}
FadeOut* FadeOut::create(double d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    a->to_ = 0;
    return autoreleased(a);
}

RotateBy* RotateBy::create(double d, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->delta_ = degrees;
    return autoreleased(a);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    // Computed from the rotation read at the start, so a rotation set by other code during the run
    // is overwritten, unlike a move during MoveBy.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateTo* RotateTo::create(double d, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->to_ = degrees;
    return autoreleased(a);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateTo::update(float t) {
    if (!target_) return;
    // The short way round.
    float diff = std::fmod(to_ - start_, 360.f);
    if (diff > 180.f) diff -= 360.f;
    if (diff < -180.f) diff += 360.f;
    target_->setRotation(start_ + diff * t);
}

TintTo* TintTo::create(double d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(d);
    a->to_ = Color3B(r, g, b);
    return autoreleased(a);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor(
            Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

// ---------------------------------------------------------------- eases

void ActionEase::initWithAction(ActionInterval* inner) {
    inner_ = inner;
    if (inner_) {
        inner_->retain();
        initWithDuration(inner_->getDuration());
    }
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action must start as well, because that is where it reads its starting values.
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::update(float t) {
    // The inner action's own step is not used: this one keeps the time and passes on the bent t.
    // Each curve below yields 1 at t = 1, so the inner action still reaches its end value.
    if (inner_) inner_->update(ease(t));
}

void ActionEase::stop() {
    if (target_ && inner_) inner_->stop();
    ActionInterval::stop();
}

namespace {

float bounceOut(float t) {
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

// Defines create for the eases that need nothing but the inner action; the elastic one also takes
// a period, so it is written out.
#define ENGINE_EASE_CREATE(Type)                    \
    Type* Type::create(ActionInterval* a) {         \
        auto* e = new Type();                       \
        e->initWithAction(a);                       \
        return autoreleased(e);                     \
    }

ENGINE_EASE_CREATE(EaseExponentialInOut)
ENGINE_EASE_CREATE(EaseBounceInOut)
ENGINE_EASE_CREATE(EaseCubicActionInOut)
ENGINE_EASE_CREATE(EaseCubicActionOut)
ENGINE_EASE_CREATE(EaseSineInOut)
#undef ENGINE_EASE_CREATE

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* a, float period) {
    auto* e = new EaseElasticInOut();
    e->initWithAction(a);
    e->period_ = period;
    return autoreleased(e);
}

float EaseExponentialInOut::ease(float t) const {
    // The ends are returned as they are, because the formula only comes near them: at t = 0 it
    // would give 0.5 * 2^-10, about 0.0005, and not 0.
    if (t <= 0.f || t >= 1.f) return t;
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(2.f, 10.f * (t - 1.f));
    return 0.5f * (2.f - std::pow(2.f, -10.f * (t - 1.f)));
}

float EaseBounceInOut::ease(float t) const {
    // The first half is the bounce run backwards and halved, the second the plain bounce in the
    // upper half; both meet at 0.5. At t = 0.25, bounceOut(0.5) is about 0.766, which gives about
    // 0.117.
    if (t < 0.5f) return (1.f - bounceOut(1.f - 2.f * t)) * 0.5f;
    return bounceOut(2.f * t - 1.f) * 0.5f + 0.5f;
}

float EaseCubicActionInOut::ease(float t) const {
    // Each half is a cubic: 0.25 gives 0.5 * 0.125 = 0.0625, and 0.75 gives 0.5 * (2 - 0.125) =
    // 0.9375.
    t *= 2.f;
    if (t < 1.f) return 0.5f * t * t * t;
    t -= 2.f;
    return 0.5f * (t * t * t + 2.f);
}

float EaseCubicActionOut::ease(float t) const {
    // Fast at first, then slowing: halfway through the time, t becomes -0.5 and the result is
    // already 0.875.
    t -= 1.f;
    return t * t * t + 1.f;
}

float EaseElasticInOut::ease(float t) const {
    if (t <= 0.f || t >= 1.f) return t;
    // A period of zero or less selects the default of 0.45, which also keeps the divisions below
    // away from zero.
    const float period = period_ > 0.f ? period_ : 0.3f * 1.5f;
    // A quarter period of shift makes the sine -1 at the midpoint, where both formulas give 0.5
    // and so join without a jump. Around it the curve swings below 0 and above 1.
    const float s = period / 4.f;
    const float twoPi = 2.f * float(M_PI);
    t = t * 2.f - 1.f;
    if (t < 0.f) return -0.5f * std::pow(2.f, 10.f * t) * std::sin((t - s) * twoPi / period);
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * twoPi / period) * 0.5f + 1.f;
}

// Half a cosine wave turned into 0..1: t = 0.25 gives about 0.146, and t = 0.5 gives 0.5.
float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(float(M_PI) * t) - 1.f); }

}  // namespace engine
