/*
 * Runs the program frame by frame: mainLoop() does posted work, switches scenes, steps actions,
 * calls updaters, advances a fade and drains the autorelease pool, in that order. A scene change
 * is only a request kept in next_ until the following frame takes it up. During a fade running_ is
 * the fade itself, the incoming scene has already entered, and outgoing_ keeps the leaving one
 * until finishTransition(). The one director is made by the first instance() call and taken apart
 * by destroyInstance().
 */
#include "engine/director.h"

#include <algorithm>

#include "engine/events.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "director_internal.h"
#include "sprite_internal.h"

namespace engine {

namespace {
Director* g_director = nullptr;
GLContextAttrs g_contextAttrs;
Application* g_application = nullptr;
// A fade that ends within this of its length has ended (frame deltas are floats).
constexpr double kTransitionEpsilon = 1e-9;

// A scene that goes away for good: leave the stage, then drop actions, listeners and updaters.
void retire(Scene* scene) {
    if (!scene) return;
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
}
}  // namespace

Director* core::liveDirector() { return g_director; }

// ---------------------------------------------------------------- GL view

GLView* GLView::create(const std::string& name) {
    auto* v = new GLView(name);
    v->autorelease();
    return v;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return g_contextAttrs; }

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    design_ = Size(w, h);
    policy_ = policy;
}

// The frame counts y downwards and the design upwards, so y is flipped before scaling. With a
// 1920x1280 frame and a 960x640 design, (480, 320) becomes (480 * 960 / 1920, (1280 - 320) * 640 /
// 1280) = (240, 480). Without a frame size the point comes back unchanged, which also avoids
// dividing by zero.
Vec2 GLView::frameToDesign(Vec2 p) const {
    if (frame_.width <= 0 || frame_.height <= 0) return p;
    return {p.x * design_.width / frame_.width, (frame_.height - p.y) * design_.height / frame_.height};
}

Vec2 GLView::designToFrame(Vec2 p) const {
    if (design_.width <= 0 || design_.height <= 0) return p;
    return {p.x * frame_.width / design_.width, frame_.height - p.y * frame_.height / design_.height};
}

// ---------------------------------------------------------------- application

Application::Application() { g_application = this; }

Application::~Application() {
    // A newer application may have taken the slot since; its registration must survive this one's
    // end.
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

bool Application::openURL(const std::string& url) { return Platform::instance().openURL(url); }

// ---------------------------------------------------------------- transition, queue

TransitionFade* TransitionFade::create(double duration, Scene* scene, Color3B color) {
    auto* t = new TransitionFade();
    // A negative length counts as zero, and such a fade starts and finishes within the same
    // mainLoop() call.
    t->duration_ = std::max(0.0, duration);
    t->in_ = scene;
    t->color_ = color;
    t->autorelease();
    return t;
}

void MainThreadQueue::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
    // Work posted by the work itself waits for the next frame.
    std::deque<std::function<void()>> batch;
    {
        // The lock covers only the swap. The work runs unlocked, since a function that calls
        // post() would otherwise block on a mutex its own thread already holds.
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& fn : batch)
        if (fn) fn();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void MainThreadQueue::clear() {
    // Declared before the lock, so it is destroyed after the unlock: whatever the dropped
    // functions captured dies with the mutex free and may use this queue again.
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(queue_);
}

// ---------------------------------------------------------------- director

Director::Director()
    : dispatcher_(std::make_unique<EventDispatcher>()), actions_(std::make_unique<ActionManager>()) {}

Director::~Director() = default;

Director* Director::instance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

void Director::destroyInstance() {
    Director* d = g_director;
    if (!d) {
        // Objects made without a director still belong to the process being ended, and so do the
        // pictures loaded and reported.
        AutoreleasePool::instance().drain();
        TextureCache::instance().removeAllTextures();
        SpriteFrameCache::instance().removeSpriteFrames();
        core::forgetReportedTextures();
        return;
    }
    {
        // The scenes move into locals so that the director no longer refers to them while their
        // exit hooks run. The references go at the end of this block, while dispatcher, actions
        // and updaters still exist for dying nodes to unregister from.
        RefPtr<Scene> running = std::move(d->running_);
        RefPtr<Scene> outgoing = std::move(d->outgoing_);
        RefPtr<Scene> next = std::move(d->next_);
        // The incoming scene of a fade entered when the fade began, though running_ names only the
        // fade, so it has to be retired separately.
        if (auto* fade = dynamic_cast<TransitionFade*>(running.get())) retire(fade->getInScene());
        retire(outgoing.get());
        retire(running.get());
        // A scene still waiting was never entered by the director, so it gets cleanup() without
        // onExit().
        if (next) next->cleanup();
    }
    d->dispatcher_->removeAllEventListeners();
    d->actions_->removeAll();
    d->updaters_.clear();
    d->queue_.clear();
    AutoreleasePool::instance().drain();
    TextureCache::instance().removeAllTextures();
    SpriteFrameCache::instance().removeSpriteFrames();
    core::forgetReportedTextures();
    Device::setAccelerometerEnabled(false);
    // Nodes that die from here on must not reach back into a half-destroyed director.
    g_director = nullptr;
    delete d;
    // Catches what was autoreleased while the director itself was being destroyed.
    AutoreleasePool::instance().drain();
}

void Director::setOpenGLView(GLView* view) { view_ = view; }

Size Director::getVisibleSize() const { return view_ ? view_->getDesignResolutionSize() : Size(960, 640); }

// Nothing switches here: mainLoop() takes the request up, and of several made before that only the
// last counts. A null scene withdraws a waiting request and leaves the running scene alone.
void Director::runWithScene(Scene* scene) { next_ = scene; }

void Director::replaceScene(Scene* scene) { next_ = scene; }

Scene* Director::getRunningScene() const { return running_.get(); }

// Unlike getRunningScene(), looks through a fade to the scene being faded in.
Scene* Director::getActiveScene() const {
    if (auto* fade = dynamic_cast<TransitionFade*>(running_.get())) return fade->getInScene();
    return running_.get();
}

bool Director::isInTransition() const { return dynamic_cast<TransitionFade*>(running_.get()) != nullptr; }

// Runs from 0 to 1 and is 0 when no fade runs: 0.25 s into a 0.5 s fade gives 0.5. The zero-length
// case is answered first to avoid a division by zero.
double Director::getTransitionProgress() const {
    auto* fade = dynamic_cast<TransitionFade*>(running_.get());
    if (!fade) return 0;
    if (fade->duration_ <= 0) return 1;
    return std::min(1.0, transitionElapsed_ / fade->duration_);
}

void Director::end() { ended_ = true; }

void Director::mainLoop(double dt) {
    // While not animating nothing moves at all: posted work stays queued, the pool is not drained
    // and the clock stands still.
    if (!animating_) return;
    // Must come before beginFrame(): actions added by posted work then carry the older generation
    // and are stepped in this same frame.
    queue_.drain();
    // Anything started from here on (scene entry, call-backs) is first stepped next frame.
    actions_->beginFrame();
    if (next_) setNextScene();
    actions_->update(dt);
    runUpdaters(dt);
    if (auto* fade = dynamic_cast<TransitionFade*>(running_.get())) {
        transitionElapsed_ += dt;
        // Ten steps of 0.1 add up to slightly less than 1.0; without the tolerance a one-second
        // fade would last an eleventh frame.
        if (transitionElapsed_ >= fade->duration_ - kTransitionEpsilon) finishTransition();
    }
    AutoreleasePool::instance().drain();
    ++frames_;
    time_ += dt;
}

void Director::setNextScene() {
    // Emptying next_ before any hook runs lets a scene ask for another switch from onEnter(); that
    // request waits for the next frame.
    RefPtr<Scene> next = std::move(next_);
    // A new switch cuts a running fade short.
    if (isInTransition()) finishTransition();
    auto* fade = dynamic_cast<TransitionFade*>(next.get());
    if (fade && fade->in_) {
        // The outgoing scene is only told that the transition starts. Its onExit() and cleanup()
        // come from finishTransition(), so it stays on stage throughout the fade.
        outgoing_ = std::move(running_);
        running_ = next;
        transitionElapsed_ = 0;
        if (outgoing_) outgoing_->onExitTransitionDidStart();
        fade->in_->onEnter();
        return;
    }
    if (fade) return;  // a fade to nothing: keep what runs
    RefPtr<Scene> old = std::move(running_);
    // The old scene leaves completely before the new one enters, so the two are never on stage
    // together here.
    retire(old.get());
    running_ = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::finishTransition() {
    RefPtr<Scene> fadeScene = std::move(running_);
    // The cast relies on both callers having checked that running_ is a fade. fadeScene keeps that
    // object alive until in_ has been read below.
    auto* fade = static_cast<TransitionFade*>(fadeScene.get());
    RefPtr<Scene> old = std::move(outgoing_);
    retire(old.get());
    old.reset();
    running_ = fade->in_;
    transitionElapsed_ = 0;
    // No onEnter() here: the scene got it when the fade started, and a second call would enter it
    // twice.
    if (running_) running_->onEnterTransitionDidFinish();
}

void Director::scheduleUpdate(Node* node, std::function<void(double)> update) {
    if (!node) return;
    // A node has at most one updater, so scheduling it again swaps the function and keeps its
    // place in the order.
    for (auto& u : updaters_) {
        if (u.node == node) {
            u.fn = std::move(update);
            return;
        }
    }
    updaters_.push_back({node, std::move(update)});
}

void Director::unscheduleUpdate(Node* node) {
    // Erasing during runUpdaters() would shift the entries under its index: with A, B, C, removing
    // A at index 0 moves B there, and index 1 is then C, so B misses its turn. The entry is
    // blanked instead and erased after the loop.
    if (runningUpdaters_) {
        for (auto& u : updaters_)
            if (u.node == node) u.node = nullptr;
        return;
    }
    std::erase_if(updaters_, [node](const Updater& u) { return u.node == node; });
}

void Director::runUpdaters(double dt) {
    runningUpdaters_ = true;
    const size_t scheduled = updaters_.size();  // ones added while running start next frame
    for (size_t i = 0; i < scheduled; ++i) {
        Node* node = updaters_[i].node;
        // A node off stage keeps its entry and is called again once it runs.
        if (!node || !node->isRunning()) continue;
        // Keeps the node alive through its own call-back, which may remove it from its parent.
        RefPtr<Node> hold(node);
        auto fn = updaters_[i].fn;  // the list may grow (and move) while it runs
        if (fn) fn(dt);
    }
    runningUpdaters_ = false;
    std::erase_if(updaters_, [](const Updater& u) { return u.node == nullptr; });
}

}  // namespace engine
