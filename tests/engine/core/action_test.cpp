/*
 * Steps a running scene one frame at a time and checks on which frame callbacks fire and where
 * nodes end up. The expected numbers rest on 30 frames a second, so 0.5 s is 15 frames. The first
 * group covers single actions: timing, stopping, entering and leaving the scene, targets and
 * eases. The later tests cover several nodes at once, where stepping order matters and callbacks
 * stop or destroy nodes while the actions are being stepped.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "fixture.h"

using namespace engine;
using enginetest::CoreTest;
using enginetest::kFrame;

namespace {

class ActionTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The node hangs in a running scene because actions on a node off the stage do not step.
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    // Runs frames until `fired` becomes non-zero; returns the frame number (1-based) or 0.
    int frameWhen(const int& fired, int limit) {
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (fired) return f;
        }
        return 0;
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionTest, WaitThenCallBackFiresOnTheExactFrame) {
    struct Case {
        std::vector<double> waits;
        int frame;
    };
    // Waits add up before being matched to frames: 3.0 + 0.5 s is 105 frames. Three waits of 0.1
    // sum to slightly more than 0.3 in floating point and must still end on frame 9, not 10. A
    // zero wait fires in the first frame.
    for (const Case& c : {Case{{0.5}, 15}, Case{{3.0, 0.5}, 105}, Case{{0.1, 0.1, 0.1}, 9}, Case{{0.0}, 1},
                          Case{{2.0}, 60}}) {
        int fired = 0;
        std::vector<FiniteTimeAction*> steps;
        for (double w : c.waits) steps.push_back(DelayTime::create(w));
        steps.push_back(CallFunc::create([&] { ++fired; }));
        node->runAction(Sequence::create(steps));
        EXPECT_EQ(frameWhen(fired, 200), c.frame) << "first wait " << c.waits[0];
        // Extra frames show that the finished sequence does not fire again. They also matter
        // because the callback refers to a local of this iteration.
        frames(3);
        EXPECT_EQ(fired, 1);
    }
}

// The sequence would fire on frame 6 and the loop on frame 3, so stopping after two frames comes
// before both. Thirty more frames leave ample time for a callback that had survived.
TEST_F(ActionTest, StoppingDropsPendingCallBacks) {
    int fired = 0;
    node->runAction(Sequence::create(DelayTime::create(0.2), CallFunc::create([&] { ++fired; })));
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { ++fired; }))));
    frames(2);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    frames(30);
    EXPECT_EQ(fired, 0);
}

// Neither callback takes any time, so both would run in the first frame. Stopping from inside the
// first must cut off the second even within that same step.
TEST_F(ActionTest, ACallBackThatStopsItsOwnNodeEndsTheRestOfTheSequence) {
    std::vector<int> fired;
    node->runAction(Sequence::create(CallFunc::create([&] {
                                         fired.push_back(1);
                                         node->stopAllActions();
                                     }),
                                     CallFunc::create([&] { fired.push_back(2); })));
    frames(3);
    EXPECT_EQ(fired, std::vector<int>{1});
}

// The callback is due on frame 3, while the other node is still moving. It removes both nodes, its
// own included, so the stepping code must cope with losing the action it is in. The trailing
// callback would make fired 2.
TEST_F(ActionTest, ACallBackMayRemoveAndDestroyItsNodeAndAnother) {
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(MoveBy::create(1.0, Vec2(10, 0)));
    int fired = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([&] {
                                         other->removeFromParent();
                                         node->removeFromParent();
                                         ++fired;
                                     }),
                                     CallFunc::create([&] { ++fired; })));
    frames(10);  // under ASan this also proves no use after free
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST_F(ActionTest, ActionsStartedDuringAFrameFirstStepInTheNext) {
    Vec2 atFirstFrame;
    // The callback runs in frame 1 and starts a two-frame move of 20. That move skips the rest of
    // frame 1, so x reads 0, 10 and 20 after the three frames.
    node->runAction(CallFunc::create([&] { node->runAction(MoveBy::create(kFrame * 2, Vec2(20, 0))); }));
    frames(1);
    atFirstFrame = node->getPosition();
    frames(1);
    EXPECT_EQ(atFirstFrame, Vec2(0, 0));
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 20, 1e-3);
}

TEST_F(ActionTest, ActionsOnANodeOffTheStageWaitForItToEnter) {
    Node* later = Node::create();
    later->runAction(MoveTo::create(kFrame, Vec2(5, 5)));
    // Five frames pass without using up the one-frame move; once the node is on the stage, a
    // single frame completes it.
    frames(5);
    EXPECT_EQ(later->getPosition(), Vec2(0, 0));
    scene->addChild(later);
    frames(1);
    EXPECT_EQ(later->getPosition(), Vec2(5, 5));
}

TEST_F(ActionTest, LeavingTheSceneStopsTheNodesActions) {
    int fired = 0;
    // Keeps the node alive after removal; without this reference it could be destroyed before it
    // is added again.
    RefPtr<Node> keep(node);
    node->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { ++fired; })));
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Coming back does not revive what leaving stopped.
    scene->addChild(node);
    frames(10);
    EXPECT_EQ(fired, 0);
}

TEST_F(ActionTest, IntervalsReachTheirTargetsAndRelativeMovesStack) {
    node->setOpacity(0);
    // Spawn lasts as long as its longest part. The 0.25 s move finishes halfway and keeps its 40
    // while the others run on.
    node->runAction(Spawn::create(MoveBy::create(0.5, Vec2(100, 0)), MoveBy::create(0.25, Vec2(0, 40)),
                                  ScaleTo::create(0.5, 2.f), FadeIn::create(0.5), RotateBy::create(0.5, 90),
                                  TintTo::create(0.5, 10, 20, 30)));
    // A second action moves the same node by 60 at the same time. Relative moves add up, so y ends
    // at 40 + 60 = 100.
    node->runAction(EaseElasticInOut::create(MoveBy::create(0.5, Vec2(0, 60)), 0.4f));
    // Eight of the fifteen frames: the fade must be partway, neither at its start nor done.
    frames(8);
    EXPECT_GT(node->getOpacity(), 0);
    EXPECT_LT(node->getOpacity(), 255);
    frames(7);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 100, 1e-3);
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, EasesKeepTheirEndsAndShapes) {
    // The inner move is just something to wrap: ease() is called directly and no action runs.
    auto inner = [] { return MoveTo::create(1, Vec2()); };
    struct Case {
        ActionEase* ease;
        float atQuarter;
        float atHalf = 0.5f;  // in-out curves cross the middle
    };
    // The values at a quarter come from each curve's formula. The in-out cubic gives 4 * 0.25^3 =
    // 0.0625; the out cubic gives 1 - 0.75^3 = 0.578125 and, not being symmetric, 0.875 at the
    // half. The bounce gives about 0.117. The elastic one gives about -0.0078, a small swing below
    // the start, with 0.075 being a quarter of its period of 0.3.
    const Case cases[] = {
        {EaseCubicActionInOut::create(inner()), 0.0625f},
        {EaseCubicActionOut::create(inner()), 1.f - 0.421875f, 0.875f},
        {EaseExponentialInOut::create(inner()), 0.5f * std::pow(2.f, -5.f)},
        {EaseSineInOut::create(inner()), 0.5f * (1.f - std::cos(float(M_PI) / 4.f))},
        {EaseBounceInOut::create(inner()), (1.f - 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) - 0.75f) * 0.5f},
        {EaseElasticInOut::create(inner(), 0.3f), -0.5f * std::pow(2.f, -5.f) * std::sin((-0.5f - 0.075f) * 2.f * float(M_PI) / 0.3f)},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.ease->ease(0.f), 0.f);
        EXPECT_FLOAT_EQ(c.ease->ease(1.f), 1.f);
        EXPECT_NEAR(c.ease->ease(0.25f), c.atQuarter, 1e-5);
        EXPECT_NEAR(c.ease->ease(0.5f), c.atHalf, 1e-5);
    }
}

TEST_F(ActionTest, RepeatForeverCarriesLeftoverTime) {
    int fired = 0;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { ++fired; }))));
    frames(30);  // 1 s: exactly ten periods, not nine from rounding each up to a frame
    EXPECT_EQ(fired, 10);
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++fired; })));
    // The first loop is still running but is next due on frame 33, so the one extra call in frame
    // 31 comes from the new loop.
    frames(1);  // a loop of zero length runs once a frame, never spins
    EXPECT_EQ(fired, 11);
}

// One action is stopped by tag and the other by pointer, both before any frame, so the node must
// not move at all.
TEST_F(ActionTest, StopByTagAndStopOneAction) {
    Action* a = node->runAction(MoveBy::create(1, Vec2(30, 0)));
    Action* b = node->runAction(MoveBy::create(1, Vec2(0, 30)));
    b->setTag(7);
    EXPECT_EQ(node->getActionByTag(7), b);
    node->stopActionByTag(7);
    node->stopAction(a);
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

// Frame 1 gives "abc". Stopping b takes it out of the order, and its new action puts it behind c,
// so frame 2 gives "acb".
TEST_F(ActionTest, NodesStepInTheOrderOfTheirFirstActionAndARestartedOneJoinsTheEnd) {
    std::string order;
    auto tick = [&](char c) { return RepeatForever::create(CallFunc::create([&order, c] { order += c; })); };
    Node* b = Node::create();
    Node* c = Node::create();
    scene->addChild(b);
    scene->addChild(c);
    node->runAction(tick('a'));
    b->runAction(tick('b'));
    c->runAction(tick('c'));
    frames(1);
    b->stopAllActions();
    b->runAction(tick('b'));
    frames(1);
    EXPECT_EQ(order, "abcacb");
}

TEST_F(ActionTest, StoppingSomeNodesLeavesTheOthersOnTime) {
    std::vector<Node*> nodes{node};
    for (int i = 1; i < 5; ++i) {
        nodes.push_back(Node::create());
        scene->addChild(nodes.back());
    }
    // Zero means the callback did not fire, as frames are counted from 1.
    std::vector<int> firedAt(nodes.size(), 0);
    int frame = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The loop index is captured by value because it changes; frame is captured by reference
        // so that the callback reads the current count.
        Action* a = nodes[i]->runAction(
            Sequence::create(DelayTime::create(0.2), CallFunc::create([&, i] { firedAt[i] = frame; })));
        a->setTag(9);
        nodes[i]->runAction(MoveBy::create(1.0, Vec2(30, 0)));
    }
    // Leaves frame at 3, and the later loop carries on from there without resetting it.
    for (frame = 1; frame <= 2; ++frame) frames(1);
    nodes[1]->stopAllActions();
    nodes[3]->stopActionByTag(9);
    for (; frame <= 30; ++frame) frames(1);
    // 0.2 s is frame 6. Node 1 lost all its actions and node 3 just the tagged one, so those two
    // stay at 0 while the nodes between and after them keep their time.
    EXPECT_EQ(firedAt, (std::vector<int>{6, 0, 6, 0, 6}));
    EXPECT_NEAR(nodes[3]->getPositionX(), 30, 1e-3);  // its other action ran on
    // The move covers 30 units in 30 frames, one a frame.
    EXPECT_NEAR(nodes[1]->getPositionX(), 2, 1e-3);  // stopped after two frames of its move
    for (Node* n : nodes) EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ACallBackMayStopAndRestartItsNodeAndALaterOne) {
    Node* later = Node::create();
    scene->addChild(later);
    std::vector<std::string> log;
    // Captures the pointer by value, which works because the texts are string literals and outlive
    // the actions.
    auto say = [&](const char* what) { return CallFunc::create([&log, what] { log.push_back(what); }); };
    node->runAction(Sequence::create(CallFunc::create([&] {
                                         log.push_back("first");
                                         node->stopAllActions();
                                         node->runAction(say("own restart"));
                                         later->stopAllActions();
                                         later->runAction(say("later restart"));
                                     }),
                                     say("dropped")));
    // The zero wait would let this fire in frame 1 as well, but the first node steps earlier and
    // stops it.
    later->runAction(Sequence::create(DelayTime::create(0.0), say("later dropped")));
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"first"});  // the restarted ones wait for the next frame
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "own restart", "later restart"}));
}

TEST_F(ActionTest, ReleasingStoppedActionsMayStopOtherNodes) {
    // What a call-back holds is let go when its action is released; letting go may stop more.
    struct StopsOnRelease {
        Node* other;
        ~StopsOnRelease() { other->stopAllActions(); }
    };
    Node* other = Node::create();
    Node* bystander = Node::create();
    scene->addChild(other);
    scene->addChild(bystander);
    int fired = 0;
    // The temporary's destructor runs on this line too, but other has no actions yet, so it stops
    // nothing.
    auto guard = std::make_shared<StopsOnRelease>(StopsOnRelease{other});
    node->runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([guard] {})));
    // Leaves the copy inside the callback as the last owner, so the destructor runs when the
    // node's action is released.
    guard.reset();
    other->runAction(Sequence::create(DelayTime::create(0.2), CallFunc::create([&] { ++fired; })));
    // Adding 10 instead of 1 makes the total tell which callback ran: 10 means the bystander
    // alone, 11 would mean both.
    bystander->runAction(Sequence::create(DelayTime::create(0.2), CallFunc::create([&] { fired += 10; })));
    frames(1);
    // Removing the node releases its action, which destroys the guard, which stops other: a second
    // stop begins while the first is still in progress.
    node->removeFromParent();  // under ASan this also proves no use after free
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    frames(10);
    EXPECT_EQ(fired, 10);
}

}  // namespace
