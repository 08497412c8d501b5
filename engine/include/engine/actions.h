// Actions run on nodes. Timing is exact to the frame: each step is fed the frame's delta, and a
// sequence hands the time an action did not use on to its next action.
#pragma once
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/node.h"

namespace engine {

class Action : public Ref {
public:
    // Called once when the action starts running on its target.
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; returns the time left over once the action is done (0 otherwise).
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop() { target_ = nullptr; }
    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return original_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* original_ = nullptr;
    int tag_ = -1;
};

class FiniteTimeAction : public Action {
public:
    double getDuration() const { return duration_; }
    // Restart support for repeats and sequences: re-run from the beginning on the same target.
    virtual void reset() {}

protected:
    double duration_ = 0;
};

// An action over a fixed duration; subclasses implement update(t) with t in 0..1.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    virtual void update(float t) = 0;
    double getElapsed() const { return elapsed_; }

protected:
    void initWithDuration(double d) { duration_ = d; }
    double elapsed_ = 0;
    bool done_ = false;
    bool first_ = true;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    virtual void execute() = 0;

protected:
    bool done_ = false;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(double d);
    void update(float) override {}
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void execute() override;

private:
    std::function<void()> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void execute() override;
};
class Hide : public ActionInstant {
public:
    static Hide* create();
    void execute() override;
};
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void execute() override;
};

class Sequence : public ActionInterval {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float) override {}
    void stop() override;
    ~Sequence() override;

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    size_t index_ = 0;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float) override {}
    void stop() override;
    ~Spawn() override;

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float) override {}
    void stop() override;
    ~Repeat() override;

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 0, done_count_ = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    ~RepeatForever() override;

private:
    FiniteTimeAction* inner_ = nullptr;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(double d, const Vec2& to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 from_, to_;
};
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(double d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 delta_, start_, previous_;
};
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(double d, float s);
    static ScaleTo* create(double d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(double d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t from_ = 0, to_ = 0;
};
class FadeIn : public FadeTo {
public:
    static FadeIn* create(double d);
};
class FadeOut : public FadeTo {
public:
    static FadeOut* create(double d);
};
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(double d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, delta_ = 0;
};
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(double d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, to_ = 0;
};
class TintTo : public ActionInterval {
public:
    static TintTo* create(double d, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B from_, to_;
};

// Eased wrapper: the inner interval runs with t mapped through the curve.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ~ActionEase() override;
    virtual float ease(float t) const = 0;

protected:
    void initWithAction(ActionInterval* inner);
    ActionInterval* inner_ = nullptr;
};

class EaseExponentialInOut : public ActionEase {
public:
    static EaseExponentialInOut* create(ActionInterval* a);
    float ease(float t) const override;
};
class EaseBounceInOut : public ActionEase {
public:
    static EaseBounceInOut* create(ActionInterval* a);
    float ease(float t) const override;
};
class EaseCubicActionInOut : public ActionEase {
public:
    static EaseCubicActionInOut* create(ActionInterval* a);
    float ease(float t) const override;
};
class EaseCubicActionOut : public ActionEase {
public:
    static EaseCubicActionOut* create(ActionInterval* a);
    float ease(float t) const override;
};
class EaseElasticInOut : public ActionEase {
public:
    static EaseElasticInOut* create(ActionInterval* a, float period = 0.3f);
    float ease(float t) const override;

private:
    float period_ = 0.3f;
};
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* a);
    float ease(float t) const override;
};

// Runs every action of every node: the director steps it once a frame.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(double dt);
    void removeAll();
    // Marks the start of a frame: actions added from now on are first stepped by the next frame's
    // update. Without a mark, update() itself is the frame boundary.
    void beginFrame();
    ActionManager();
    ~ActionManager();

private:
    struct Entry;
    // Targets in the order they got their first action, which is the stepping order. A list, so
    // that an entry leaves in constant time and entries added by a call-back do not move the others.
    std::list<Entry> entries_;
    std::unordered_map<const Node*, std::list<Entry>::iterator> byTarget_;
    std::vector<Entry*> dirty_;  // entries holding stopped actions, waiting for purge()
    Entry* find(const Node* target) const;
    Entry* findOrAdd(Node* target, bool paused);
    void stopRecord(Entry* e, size_t index);
    void purge();  // frees stopped actions and empty entries once no step is under way
    uint64_t generation_ = 1;
    bool frameMarked_ = false;
    bool updating_ = false;
    bool purging_ = false;
};

}  // namespace engine
