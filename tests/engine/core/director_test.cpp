/*
 * Steps the director frame by frame and checks what the steps do to scenes, input, posted work and
 * timed updates. Scenes are created autoreleased and handed to the director, and a switch takes
 * effect only in the next mainLoop, so the expectations depend on how many frames ran before them.
 * ProbeScene writes its life cycle into a log owned by the test, so a whole transition can be
 * compared as one ordered list. The view's coordinate mapping is tested alone, without a director.
 */
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/render.h"
#include "fixture.h"

using namespace engine;
using enginetest::CoreTest;
using enginetest::kFrame;

namespace {

using Log = std::vector<std::string>;

// A scene that logs its life cycle and its own destruction.
struct ProbeScene : Scene {
    static ProbeScene* make(const std::string& name, Log* log) {
        auto* s = new ProbeScene();
        s->name = name;
        s->log = log;
        s->autorelease();
        return s;
    }
    // Writes through the pointer during destruction, so the log must still exist when the last
    // reference goes.
    ~ProbeScene() override { log->push_back(name + ".destroyed"); }
    void onEnter() override {
        Scene::onEnter();
        log->push_back(name + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log->push_back(name + ".finish");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        log->push_back(name + ".exitStart");
    }
    void onExit() override {
        Scene::onExit();
        log->push_back(name + ".exit");
    }
    std::string name;
    Log* log = nullptr;
};

// The log outlives the scenes: the director goes in TearDown, before the fixture's members.
class SceneLog : public CoreTest {
protected:
    Log log;
};

TEST_F(SceneLog, FadeEntersAtTheStartFinishesAfterItsLengthAndDestroysTheOldScene) {
    director()->runWithScene(ProbeScene::make("old", &log));
    EXPECT_TRUE(log.empty()) << "the switch waits for the next frame";
    frames(1);
    EXPECT_EQ(log, (Log{"old.enter", "old.finish"}));
    log.clear();

    director()->replaceScene(TransitionFade::create(0.5, ProbeScene::make("new", &log)));
    frames(1);
    EXPECT_EQ(log, (Log{"old.exitStart", "new.enter"}));
    EXPECT_TRUE(director()->isInTransition());
    // The frame that began the fade already counts as one. Fifteen steps of the float 1/30 come to
    // slightly more than 0.5 s; the cap of 100 turns a fade that never ends into a failure instead
    // of a hang.
    int frame = 1;
    while (director()->isInTransition() && frame < 100) {
        frames(1);
        ++frame;
    }
    EXPECT_EQ(frame, 15) << "0.5 s at 30 frames per second";
    EXPECT_EQ(log, (Log{"old.exitStart", "new.enter", "old.exit", "old.destroyed", "new.finish"}));
    EXPECT_EQ(director()->getRunningScene()->getDescription(), "Scene");
}

TEST_F(CoreTest, NoTouchOrKeyReachesAnyoneDuringAFade) {
    Log log;
    Scene* first = runScene();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode, Event*) { log.push_back("key"); };
    // A fixed-priority listener belongs to no node, so replacing the scene leaves it registered
    // and the silence below comes from the fade.
    dispatcher()->addEventListenerWithFixedPriority(keys, 1);
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("touch");
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(touches, 1);
    (void)first;
    director()->replaceScene(TransitionFade::create(0.5, Scene::create()));
    frames(1);
    EXPECT_FALSE(dispatcher()->dispatchTouchBegan(1, Vec2()));
    dispatcher()->dispatchKey(KeyCode::KEY_BACK, true);
    EXPECT_TRUE(log.empty());
    // One frame has run already, so this makes sixteen, one past the fifteen that a 0.5 s fade
    // takes.
    frames(15);
    EXPECT_TRUE(dispatcher()->dispatchTouchBegan(2, Vec2()));
    dispatcher()->dispatchKey(KeyCode::KEY_BACK, true);
    EXPECT_EQ(log, (Log{"touch", "key"}));
}

TEST_F(CoreTest, FadeDrawsTheOldSceneDarkeningThenTheNewOneClearing) {
    struct Cover : Renderer {
        std::vector<int> alphas;
        void drawTexture(Texture2D*, const Rect&, const Size&, const AffineTransform&, Color3B, uint8_t, bool, bool,
                         bool) override {}
        void drawRect(const Rect&, const AffineTransform&, Color4B c, bool) override { alphas.push_back(c.a); }
        void drawText(const std::string&, Vec2, float, const AffineTransform&, Color4B) override {}
    } r;
    runScene();
    director()->replaceScene(TransitionFade::create(1.0, Scene::create()));
    for (int i = 0; i < 30; ++i) {
        frames(1);
        renderFrame(r);
    }
    ASSERT_EQ(r.alphas.size(), 29u);  // the last frame ends the fade
    // Each half of the fade has about 15 frames, so an even ramp moves about 17 per frame (255 /
    // 15); a bound of 30 admits one step from clear but not two.
    EXPECT_LT(r.alphas.front(), 30);
    EXPECT_EQ(*std::max_element(r.alphas.begin(), r.alphas.end()), 255);
    EXPECT_LT(r.alphas.back(), 30);
}

TEST_F(CoreTest, StoppedAnimationFreezesTimeAndTheQueueRunsPostedWork) {
    runScene();
    std::atomic<int> posted{0};
    std::thread worker([&] { director()->getMainThreadQueue().post([&] { ++posted; }); });
    // Joining first guarantees the work is queued before the next frames run, so a count of 0
    // means it was held back, not late.
    worker.join();
    director()->stopAnimation();
    frames(3);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(director()->getTotalFrames(), 1u);
    director()->startAnimation();
    frames(1);
    EXPECT_EQ(posted, 1);
    // Only the first frame and the last add time; the three stopped frames are not made up.
    EXPECT_NEAR(director()->getTotalTime(), 2 * kFrame, 1e-12);
}

TEST_F(CoreTest, UpdatersRunWhileTheNodeRunsAndSurviveStoppedActions) {
    Scene* scene = runScene();
    // Keeps the node alive while it has no parent, before it is added and after it is removed.
    RefPtr<Node> emitter = Node::create();
    int ticks = 0;
    director()->scheduleUpdate(emitter.get(), [&](double) { ++ticks; });
    frames(1);
    EXPECT_EQ(ticks, 0);
    scene->addChild(emitter.get());
    frames(2);
    emitter->stopAllActions();
    frames(1);
    EXPECT_EQ(ticks, 3);
    emitter->removeFromParent();
    frames(2);
    EXPECT_EQ(ticks, 3);
}

TEST_F(SceneLog, TearingDownTheDirectorLeavesAFreshOne) {
    director()->runWithScene(ProbeScene::make("s", &log));
    frames(1);
    Director::destroyInstance();
    EXPECT_EQ(log, (Log{"s.enter", "s.finish", "s.exit", "s.destroyed"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
}

TEST(GLViewTest, ExactFitStretchesEachAxisAndFlipsY) {
    RefPtr<GLView> view = GLView::create("game");
    view->setFrameSize(1920, 1080);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::EXACT_FIT);
    // x is 480 * 960 / 1920 = 240. y is 270 * 640 / 1080 = 160 from the top, which is 640 - 160 =
    // 480 from the bottom.
    const Vec2 d = view->frameToDesign(Vec2(480, 270));
    EXPECT_FLOAT_EQ(d.x, 240);
    EXPECT_FLOAT_EQ(d.y, 480);
    const Vec2 f = view->designToFrame(d);
    EXPECT_FLOAT_EQ(f.x, 480);
    EXPECT_FLOAT_EQ(f.y, 270);
    AutoreleasePool::instance().drain();
}

}  // namespace
