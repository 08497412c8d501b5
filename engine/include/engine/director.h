// The application object, the GL view stand-in, the scene director with its fade transition, and
// the main-thread queue.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/actions.h"
#include "engine/layer.h"

namespace engine {

class EventDispatcher;

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8,
        multisamplingCount = 0;
};

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH };

// The view: the frame (window) size and the design resolution that is mapped onto it.
class GLView : public Ref {
public:
    static GLView* create(const std::string& name);
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
    const std::string& getViewName() const { return name_; }
    void setFrameSize(float w, float h) { frame_ = Size(w, h); }
    const Size& getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Frame pixels <-> design units (exact fit stretches x and y independently; frame y is down).
    Vec2 frameToDesign(Vec2 framePoint) const;
    Vec2 designToFrame(Vec2 designPoint) const;

private:
    explicit GLView(std::string name) : name_(std::move(name)) {}
    std::string name_;
    Size frame_{960, 640};
    Size design_{960, 640};
    ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* instance();
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Opens a link through the platform (checked there); true when it was handed on.
    bool openURL(const std::string& url);
};

// Replaces the running scene through black: the old scene fades out over the first half, the new
// one fades in over the second. The new scene enters when the transition starts and finishes its
// transition when the fade is over; the old one exits and is destroyed at the end.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(double duration, Scene* scene, Color3B color = Color3B::BLACK);
    std::string getDescription() const override { return "TransitionFade"; }
    Scene* getInScene() const { return in_.get(); }
    double getDuration() const { return duration_; }
    const Color3B& getColor() const { return color_; }

private:
    friend class Director;
    TransitionFade() = default;
    RefPtr<Scene> in_;
    double duration_ = 0.5;
    Color3B color_;
};

// Work handed to the main thread from any thread; the director runs it at the start of a frame.
class MainThreadQueue {
public:
    void post(std::function<void()> fn);
    void drain();
    size_t pending() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

class Director {
public:
    static Director* instance();
    // Tears the director down as a process end would (scenes, listeners, actions, caches).
    static void destroyInstance();

    GLView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(GLView* view);
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return {}; }
    Size getWinSize() const { return getVisibleSize(); }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);  // a TransitionFade is a scene, too
    Scene* getRunningScene() const;   // during a fade: the transition scene
    // The scene the player sees content of: the running one, or a transition's incoming scene.
    Scene* getActiveScene() const;
    bool isInTransition() const;
    // During a fade: the scene being left (nullptr otherwise) and how far the fade is, 0..1.
    Scene* getOutgoingScene() const { return outgoing_.get(); }
    double getTransitionProgress() const;

    // The frame loop: stopAnimation pauses it (no time passes), startAnimation resumes it.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Ends the engine's run; the platform then ends the process.
    void end();
    bool isEnded() const { return ended_; }

    // One frame: main-thread queue, scene switch, actions and transitions, autorelease drain.
    void mainLoop(double dt);
    uint64_t getTotalFrames() const { return frames_; }
    double getTotalTime() const { return time_; }

    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    ActionManager* getActionManager() const { return actions_.get(); }
    MainThreadQueue& getMainThreadQueue() { return queue_; }
    // Per-frame updates that are not actions (particle simulation): run while the node is running;
    // stopping the node's actions does not stop them. Removed when the node dies.
    void scheduleUpdate(Node* node, std::function<void(double)> update);
    void unscheduleUpdate(Node* node);

private:
    Director();
    ~Director();
    void setNextScene();
    void finishTransition();

    RefPtr<GLView> view_;
    bool displayStats_ = true;
    double interval_ = 1.0 / 60.0;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    RefPtr<Scene> outgoing_;  // the old scene during a fade
    double transitionElapsed_ = 0;
    bool animating_ = true;
    bool ended_ = false;
    uint64_t frames_ = 0;
    double time_ = 0;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<ActionManager> actions_;
    MainThreadQueue queue_;
    struct Updater {
        Node* node;  // nullptr once unscheduled while the updaters run
        std::function<void(double)> fn;
    };
    std::vector<Updater> updaters_;
    bool runningUpdaters_ = false;
    void runUpdaters(double dt);
};

}  // namespace engine
