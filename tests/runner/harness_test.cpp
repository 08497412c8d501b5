// The harness on the real game: the fixed clock, node paths, touches, the records checks look at,
// and scripts failing with their line.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "harness.h"
#include "script.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Vec2;

class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override { game.launch(); }
    harness::Game game;
};

struct ClockCase {
    double seconds;
    // Also becomes the test's name, as in 30_frames, so two cases must not share a count.
    uint64_t frames;
};

class HarnessClock : public HarnessTest, public ::testing::WithParamInterface<ClockCase> {};

// A wait is rounded up to whole frames: 0.05 s is one and a half frames of 1/30 s, so two run. The
// clock moves by the frames run, about 0.067 s in that case, and not by the seconds asked for.
TEST_P(HarnessClock, WaitCoversWholeFrames) {
    const uint64_t before = Director::instance()->getTotalFrames();
    const double start = game.time();
    game.advance(GetParam().seconds);
    const uint64_t ran = Director::instance()->getTotalFrames() - before;
    EXPECT_EQ(ran, GetParam().frames);
    EXPECT_NEAR(game.time() - start, double(ran) * harness::Game::frameInterval(), 1e-9);
}

// The game runs at 1/30 s a frame (the float 0.033333335).
INSTANTIATE_TEST_SUITE_P(Seconds, HarnessClock,
                         ::testing::Values(ClockCase{0, 0}, ClockCase{1.0 / 30.0, 1}, ClockCase{0.05, 2},
                                           ClockCase{1.0, 30}, ClockCase{2.5, 75}),
                         [](const auto& info) { return std::to_string(info.param.frames) + "_frames"; });

TEST_F(HarnessTest, NoTimePassesWhileTheFrameLoopIsStopped) {
    Director::instance()->stopAnimation();
    const double start = game.time();
    const uint64_t frames = Director::instance()->getTotalFrames();
    game.advance(1.0);
    EXPECT_EQ(game.time(), start);
    EXPECT_EQ(Director::instance()->getTotalFrames(), frames);
    Director::instance()->startAnimation();
    game.advance(1.0);
    EXPECT_GT(game.time(), start);
}

// Probe nodes on top of the running screen: two named "probe", the front one holding "target".
class HarnessPaths : public HarnessTest {
protected:
    void SetUp() override {
        HarnessTest::SetUp();
        engine::Scene* scene = Director::instance()->getActiveScene();
        // A failure here leaves SetUp with the node pointers still null, which is why TearDown
        // tests them.
        ASSERT_NE(scene, nullptr);
        back = probe(scene, 1000);
        front = probe(scene, 1001);
        front->setPosition(Vec2(200, 50));
        target = Node::create();
        target->setName("target");
        target->setContentSize(engine::Size(100, 40));
        target->setPosition(Vec2(100, 100));
        target->setScale(2);
        front->addChild(target);
    }
    void TearDown() override {
        for (Node* n : {back, front})
            if (n) n->removeFromParent();
        // The callbacks hold this fixture's address, so the listener has to leave the dispatcher
        // before the fixture is destroyed.
        if (listener) Director::instance()->getEventDispatcher()->removeEventListener(listener);
    }
    static Node* probe(engine::Scene* scene, int z) {
        Node* n = Node::create();
        n->setName("probe");
        scene->addChild(n, z);
        return n;
    }
    // Claims every touch ahead of the game and records what it saw.
    void listen() {
        listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        // Returning true claims the touch; without it the moves and the release would not be
        // reported to this listener.
        listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            seen.push_back({'b', t->getLocation(), Director::instance()->getTotalFrames()});
            return true;
        };
        listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) {
            seen.push_back({'m', t->getLocation(), Director::instance()->getTotalFrames()});
        };
        listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
            seen.push_back({'e', t->getLocation(), Director::instance()->getTotalFrames()});
        };
        Director::instance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -100);
    }
    struct Seen {
        char kind;
        Vec2 at;
        uint64_t frame;
    };
    Node *back = nullptr, *front = nullptr, *target = nullptr;
    engine::EventListenerTouchOneByOne* listener = nullptr;
    std::vector<Seen> seen;
};

// find settles on the front-most match at each step and does not go back to try another. Once
// back, at 1000, stands ahead of front, at 999, the path probe/target fails though the other probe
// still has a target. An empty step, as in a doubled slash, matches nothing.
TEST_F(HarnessPaths, APathTakesTheFrontMostMatchAtEachStep) {
    EXPECT_EQ(game.find("probe"), front);
    EXPECT_EQ(game.find("probe/target"), target);
    EXPECT_EQ(game.find("probe/nothing"), nullptr);
    EXPECT_EQ(game.find("probe//target"), nullptr);
    // A hidden node in front still wins: paths see what the game's lookups see.
    front->setLocalZOrder(999);
    back->setVisible(false);
    EXPECT_EQ(game.find("probe"), back);
    EXPECT_EQ(game.find("probe/target"), nullptr);
}

TEST_F(HarnessPaths, ANodeIsTouchedAtTheCentreOfItsBoxOnScreen) {
    const Vec2 c = game.centerOf("probe/target");
    // The node's position is the lower left corner of its box, so the centre is the parent's
    // position plus its own plus half the scaled size: 200 + 100 + 100 = 400 across and 50 + 100 +
    // 40 = 190 up.
    EXPECT_FLOAT_EQ(c.x, 200 + 100 + 50 * 2);
    EXPECT_FLOAT_EQ(c.y, 50 + 100 + 20 * 2);
    EXPECT_THROW(game.centerOf("probe/missing"), harness::Error);
}

// Press and release are reported one frame apart, and one more frame has run after the release
// when tap returns, hence start + 2.
TEST_F(HarnessPaths, ATapIsPressFrameReleaseFrame) {
    listen();
    const uint64_t start = Director::instance()->getTotalFrames();
    game.tap("probe/target");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, 'b');
    EXPECT_EQ(seen[0].at, Vec2(400, 190));
    EXPECT_EQ(seen[1].kind, 'e');
    EXPECT_EQ(seen[1].frame, seen[0].frame + 1);
    EXPECT_EQ(Director::instance()->getTotalFrames(), start + 2);
    EXPECT_TRUE(game.lastTouchClaimed());
}

TEST_F(HarnessPaths, EveryRubMoveIsARealMoveInsideTheArea) {
    listen();
    game.rub("probe", "probe/target", 9);
    ASSERT_EQ(seen.size(), 11u);
    const engine::Rect box(300, 150, 200, 80);  // the target's box on screen
    // Skips the press and the release, which with nine moves make the 11 events. The first move is
    // compared with the press too, so a move that stays in place fails wherever it comes.
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, 'm');
        EXPECT_TRUE(box.containsPoint(seen[i].at)) << i;
        EXPECT_FALSE(seen[i].at == seen[i - 1].at) << i;
    }
    EXPECT_EQ(seen.back().kind, 'e');
}

// The harness has one finger: it cannot move or lift before a press, nor press twice. The refused
// second press leaves the first one down, so the closing release succeeds.
TEST_F(HarnessPaths, TouchesOutOfOrderAreRefused) {
    EXPECT_THROW(game.release(), harness::Error);
    EXPECT_THROW(game.move(Vec2(1, 1)), harness::Error);
    game.press(Vec2(1, 1));
    EXPECT_THROW(game.press(Vec2(2, 2)), harness::Error);
    game.release();
}

// The log and the sounds have separate marks. A check looks at what came after its own mark and
// moves it on, so the same line is found once; passing false ignores the mark and finds it again.
TEST_F(HarnessTest, ChecksLookAtWhatHappenedSinceThePreviousCheckOfTheSameKind) {
    engine::log("probe line %d", 1);
    engine::AudioEngine::instance()->playEffect("sounds/congratulation.mp3");  // a sound that is there
    EXPECT_TRUE(game.sawLog("probe line 1"));
    EXPECT_FALSE(game.sawLog("probe line 1"));
    EXPECT_TRUE(game.sawLog("probe line 1", false));
    EXPECT_TRUE(game.sawSound("congratulation"));  // the log check did not move the sound mark
    EXPECT_FALSE(game.sawSound("congratulation"));
    engine::logError("probe file %s unreadable", "x.plist");
    EXPECT_TRUE(game.sawLog("E/engine: probe file x.plist unreadable")) << "error lines count, with their tag";
}

harness::ScriptError runScript(harness::Game& game, const std::string& text) {
    std::ostringstream out;
    try {
        harness::Script::parse(text).run(game, out);
    } catch (const harness::ScriptError& e) {
        return e;
    }
    return harness::ScriptError(0, "passed");
}

TEST_F(HarnessTest, AScriptStopsAtTheLineThatFails) {
    struct Case {
        const char* script;
        int line;
        const char* reason;
    };
    for (const Case& c : {Case{"wait 0.1\n\ntap no/such/node\n", 3, "no node at no/such/node"},
                          Case{"expect store neverWrittenKey -\nexpect store neverWrittenKey true\n", 2,
                               "expected store neverWrittenKey = true, found -"},
                          Case{"frames 1\nexpect sound no-such-sound\n", 2, "no sound containing 'no-such-sound'"},
                          Case{"expect hidden nowhere\n", 1, "no node at nowhere"},
                          Case{"release\n", 1, "no finger down"},
                          Case{"expect exit 0\n", 1, "has not exited"}}) {
        const harness::ScriptError e = runScript(game, c.script);
        EXPECT_EQ(e.line, c.line) << c.script;
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
    }
}

// `echo` tells whoever watches the run how far it got: its text, at once, after what came before.
TEST_F(HarnessTest, EchoPrintsItsTextWhenItsLineIsReached) {
    std::ostringstream out;
    // The spaces right after the command word are dropped and those inside the text are kept. The
    // second store line shows that the script goes on after echo.
    harness::Script::parse("store echoProbe int 1\necho  written 1  of 2\nstore echoProbe int 2\n").run(game, out);
    EXPECT_EQ(out.str(), "written 1  of 2\n");
    EXPECT_EQ(game.storeValue("echoProbe"), "2");
}

TEST(HarnessLaunch, PresetStoreAndRelaunchKeepTheWritableFolder) {
    harness::Options o;
    o.presetStore = {{"probeCount", "int", "7"}, {"probeFlag", "bool", "true"}};
    harness::Game game(o);
    game.launch();
    EXPECT_EQ(game.storeValue("probeCount"), "7");
    const std::string folder = game.dataDir();
    engine::UserDefault::instance()->setStringForKey("probeText", "kept");
    // 8 differs from the preset 7, so a relaunch that applied the presets again would show.
    // probeFlag is not written after the launch, so its value has to survive from the first
    // preset.
    engine::UserDefault::instance()->setIntegerForKey("probeCount", 8);
    game.relaunch();
    EXPECT_EQ(game.storeValue("probeCount"), "8") << "a relaunch must not preset the store again";
    EXPECT_EQ(game.dataDir(), folder);
    EXPECT_EQ(game.storeValue("probeText"), "kept");
    EXPECT_EQ(game.storeValue("probeFlag"), "true");
}

TEST(HarnessLaunch, TheGameExitingIsRecordedNotFatal) {
    harness::Game game;
    game.launch();
    // The call comes back with the code recorded, and both scripts run after it. The second one,
    // with the wrong code, shows that the code is compared and not just the fact of an exit.
    engine::Platform::instance().exitProcess(3);
    EXPECT_EQ(runScript(game, "expect exit 3\n").line, 0);
    EXPECT_EQ(runScript(game, "expect exit 0\n").line, 1);
}

}  // namespace
