#include <cmath>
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
    for (const Case& c : {Case{{0.5}, 15}, Case{{3.0, 0.5}, 105}, Case{{0.1, 0.1, 0.1}, 9}, Case{{0.0}, 1},
                          Case{{2.0}, 60}}) {
        int fired = 0;
        std::vector<FiniteTimeAction*> steps;
        for (double w : c.waits) steps.push_back(DelayTime::create(w));
        steps.push_back(CallFunc::create([&] { ++fired; }));
        node->runAction(Sequence::create(steps));
        EXPECT_EQ(frameWhen(fired, 200), c.frame) << "first wait " << c.waits[0];
        frames(3);
        EXPECT_EQ(fired, 1);
    }
}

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
    frames(5);
    EXPECT_EQ(later->getPosition(), Vec2(0, 0));
    scene->addChild(later);
    frames(1);
    EXPECT_EQ(later->getPosition(), Vec2(5, 5));
}

TEST_F(ActionTest, LeavingTheSceneStopsTheNodesActions) {
    int fired = 0;
    RefPtr<Node> keep(node);
    node->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { ++fired; })));
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    scene->addChild(node);
    frames(10);
    EXPECT_EQ(fired, 0);
}

TEST_F(ActionTest, IntervalsReachTheirTargetsAndRelativeMovesStack) {
    node->setOpacity(0);
    node->runAction(Spawn::create(MoveBy::create(0.5, Vec2(100, 0)), MoveBy::create(0.25, Vec2(0, 40)),
                                  ScaleTo::create(0.5, 2.f), FadeIn::create(0.5), RotateBy::create(0.5, 90),
                                  TintTo::create(0.5, 10, 20, 30)));
    node->runAction(EaseElasticInOut::create(MoveBy::create(0.5, Vec2(0, 60)), 0.4f));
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
    auto inner = [] { return MoveTo::create(1, Vec2()); };
    struct Case {
        ActionEase* ease;
        float atQuarter;
        float atHalf = 0.5f;  // in-out curves cross the middle
    };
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
    frames(1);  // a loop of zero length runs once a frame, never spins
    EXPECT_EQ(fired, 11);
}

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

}  // namespace
