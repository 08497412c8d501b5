/*
 * Checks that timelines put the right values on a node tree, whether parked at a frame, played
 * once, looped or replaced. The fixture loads a panel and its timeline separately and ties them
 * together by running the timeline on the panel's root; tests then move the timeline and read the
 * nodes. Timelines count 60 frames a second and the game steps 30, so one game frame moves a
 * timeline by two. Expected frames and positions follow from that ratio.
 */
#include "scene_fixture.h"

#include <climits>

using namespace engine;
using scenetest::SceneTest;

namespace {

class TimelineTest : public SceneTest {
protected:
    // The base must run first, since putting the panel on stage needs its scene. The node pointers
    // are looked up once and point into the tree under root.
    void SetUp() override {
        SceneTest::SetUp();
        root = onStage("panel.csb");
        a = root->getChildByName("a");
        b = a->getChildByName("b");
        swap = dynamic_cast<Sprite*>(root->getChildByName("swap"));
        timeline = CSLoader::createTimeline("panel.csb");
        // Running the timeline on the root is what binds its tracks to this tree's nodes; without
        // it, parking or playing would change nothing here.
        root->runAction(timeline);
    }
    Node *root = nullptr, *a = nullptr, *b = nullptr;
    Sprite* swap = nullptr;
    ActionTimeline* timeline = nullptr;
};

}  // namespace

TEST_F(TimelineTest, ParkingAppliesTheFrameAndPauses) {
    // Expected state at each frame. Frame 15 is half way to 30: the position is half of (30, 60),
    // the opacity 127.5 rounds to 128, and the colour still has its first value because it changes
    // in a step at 30. Frame 500 must equal frame 30.
    const struct {
        int frame;
        Vec2 aPos;
        int aOpacity;
        float rootScale;
        Color3B rootColor;
        bool bVisible;
        int bZ;
        const char* picture;
    } cases[] = {
        {0, {0, 0}, 0, 1.f, {0, 0, 0}, false, 1, "pics/red.png"},
        {15, {15, 30}, 128, 1.25f, {0, 0, 0}, true, 1, "pics/blue.png"},  // "in": 1 + 0.5^2
        {30, {30, 60}, 255, 2.f, {255, 255, 255}, true, 5, "pics/blue.png"},
        {500, {30, 60}, 255, 2.f, {255, 255, 255}, true, 5, "pics/blue.png"},  // clamped to the last frame
    };
    // The element type is an unnamed const struct, so const and reference are stripped to get a
    // type a vector can hold.
    std::vector<std::remove_cvref_t<decltype(cases[0])>> order(std::begin(cases), std::end(cases));
    // Gives the order 0, 15, 30, 500, 500, 30, 15, 0. Each state must depend on the frame alone,
    // not on the frame parked before it.
    order.insert(order.end(), std::rbegin(cases), std::rend(cases));  // and back again
    for (const auto& c : order) {
        SCOPED_TRACE(c.frame);
        timeline->gotoFrameAndPause(c.frame);
        EXPECT_EQ(a->getPosition(), c.aPos);
        EXPECT_EQ(a->getOpacity(), c.aOpacity);
        EXPECT_FLOAT_EQ(root->getScaleX(), c.rootScale);
        EXPECT_EQ(root->getColor(), c.rootColor);  // "step" holds until the next key
        EXPECT_EQ(b->isVisible(), c.bVisible);
        EXPECT_EQ(b->getLocalZOrder(), c.bZ);
        EXPECT_EQ(swap->getPictureName(), c.picture);
    }
    // The walk above ended at frame 0, so the sprite shows the red picture again, at that
    // picture's size.
    EXPECT_EQ(swap->getContentSize(), Size(20, 10));  // each picture brings its size
    timeline->gotoFrameAndPause(30);
    EXPECT_EQ(swap->getContentSize(), Size(30, 12));
    EXPECT_FALSE(timeline->isPlaying());
    const Vec2 parked = a->getPosition();
    frames(10);
    EXPECT_EQ(a->getPosition(), parked);
}

// Frame after frame while playing, a tree looks as one that a new timeline parks at that frame.
TEST_F(TimelineTest, PlayingPassesThroughTheParkedStates) {
    Node* other = onStage("panel.csb");
    // Fifty game frames are 100 timeline frames for each animation. That is beyond the 31 frames
    // of "show" (0 to 30) and the 60 of "spin" (31 to 90), so both wrap at least once.
    for (int k = 0; k < 100; ++k) {  // each animation past its loop's wrap
        if (k % 50 == 0) timeline->play(k == 0 ? "show" : "spin", true);
        SCOPED_TRACE(timeline->getCurrentFrame());
        // Takes the previous round's timeline off, so that only the new one acts on this tree.
        // Being new, it has no earlier frame to build on.
        other->stopAllActions();
        ActionTimeline* parked = CSLoader::createTimeline("panel.csb");
        other->runAction(parked);
        parked->gotoFrameAndPause(timeline->getCurrentFrame());
        Node* otherA = other->getChildByName("a");
        const std::pair<Node*, Node*> pairs[] = {
            {root, other}, {a, otherA}, {b, otherA->getChildByName("b")}, {swap, other->getChildByName("swap")}};
        for (const auto& [mine, theirs] : pairs) {
            SCOPED_TRACE(mine->getName());
            EXPECT_EQ(mine->getPosition(), theirs->getPosition());
            EXPECT_EQ(mine->getScaleX(), theirs->getScaleX());
            EXPECT_EQ(mine->getRotation(), theirs->getRotation());
            EXPECT_EQ(mine->getOpacity(), theirs->getOpacity());
            EXPECT_EQ(mine->isVisible(), theirs->isVisible());
            EXPECT_EQ(mine->getColor(), theirs->getColor());
            EXPECT_EQ(mine->getLocalZOrder(), theirs->getLocalZOrder());
        }
        EXPECT_EQ(swap->getPictureName(), dynamic_cast<Sprite*>(other->getChildByName("swap"))->getPictureName());
        // Steps after the comparison, so the first frame of each animation, as set by play itself,
        // is checked too.
        frames(1);
    }
}

TEST_F(TimelineTest, NodesWithoutATrackKeepTheirState) {
    Node* untouched = root->getChildByName("untouched");
    // Differs from the position in the file, so a timeline that wrote the loaded value back would
    // be noticed.
    untouched->setPosition(77, 66);
    timeline->gotoFrameAndPause(30);
    timeline->play("spin", true);
    frames(5);
    EXPECT_EQ(untouched->getPosition(), Vec2(77, 66));
    EXPECT_EQ(untouched->getOpacity(), 100);
}

TEST_F(TimelineTest, PlaysOnceInGameTimeAndRestsOnTheLastFrame) {
    timeline->play("show", false);
    // The first frame applies at the call, before any game frame: the file itself places this node
    // at (10, 20).
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    frames(10);  // 1/3 s at 60 fps: frame 20
    EXPECT_EQ(timeline->getCurrentFrame(), 20);
    EXPECT_EQ(a->getPosition(), Vec2(20, 40));
    EXPECT_TRUE(timeline->isPlaying());
    // Sixteen game frames would reach frame 32, past the end, so the timeline stops at 30 instead
    // of overshooting.
    frames(6);
    EXPECT_EQ(timeline->getCurrentFrame(), 30);
    EXPECT_FALSE(timeline->isPlaying());
    frames(30);
    EXPECT_EQ(timeline->getCurrentFrame(), 30);
    EXPECT_EQ(a->getPosition(), Vec2(30, 60));
    EXPECT_EQ(timeline->getCurrentAnimationName(), "show");
}

TEST_F(TimelineTest, LoopsAndAnotherAnimationReplacesIt) {
    timeline->play("spin", true);  // frames 31..90: 60 frames, one second
    frames(45);                    // 1.5 s: frame 61
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 61);
    // Frame 61 is 30 frames after the first, and from 31 to 90 there are 59 steps, so the angle is
    // 30/59 of a full turn, about 183 degrees. The loop itself lasts 60 frames, as the last frame
    // is shown too.
    EXPECT_NEAR(b->getRotation(), 30.f / 59.f * 360.f, 0.01f);
    // 120 timeline frames are exactly two rounds of 60, which leads back to frame 31.
    frames(15);  // 2 s: back at the first frame
    EXPECT_EQ(timeline->getCurrentFrame(), 31);

    timeline->play("show", false);
    EXPECT_EQ(timeline->getCurrentAnimationName(), "show");
    // Worth 60 timeline frames, twice the length of "show", so a loop flag left over from "spin"
    // would show as still playing.
    frames(30);
    EXPECT_EQ(timeline->getCurrentFrame(), 30);
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, StoppingTheNodesActionsStopsIt) {
    timeline->play("show", false);
    frames(5);
    const Vec2 at = a->getPosition();
    // The timeline is an action of the root, so removing the root's actions ends it. The nodes
    // keep the values of the last frame that was applied.
    root->stopAllActions();
    frames(10);
    EXPECT_EQ(a->getPosition(), at);
    EXPECT_EQ(root->getNumberOfRunningActions(), 0u);
}

TEST_F(TimelineTest, ATimelineFromAnotherFileBindsByPathFromTheRunningNode) {
    ActionTimeline* moves = CSLoader::createTimeline("panelMoves.csb");
    // The timeline runs on a node inside the panel, not on the root of a tree loaded from its own
    // file.
    a->runAction(moves);
    // The running node itself takes the root track, and b is found by its path below that node.
    EXPECT_EQ(moves->getBoundNodes(), (std::vector<Node*>{a, b}));
    moves->gotoFrameAndPause(10);
    EXPECT_FLOAT_EQ(a->getRotation(), 90.f);  // the file's root track drives the running node
    EXPECT_EQ(b->getPosition(), Vec2(11, 1));
    moves->play("move", false);
    // Three game frames are six timeline frames. The x of b rises by one a frame here: 7 at frame
    // 6, against 11 at frame 10.
    frames(3);  // frame 6
    EXPECT_EQ(b->getPosition(), Vec2(7, 1));
}

TEST_F(TimelineTest, ParkedBeforeRunningAppliesOnceRun) {
    Node* other = onStage("panel.csb");
    ActionTimeline* tl = CSLoader::createTimeline("panel.csb");
    // With no node to act on yet, the timeline only remembers the frame. The tree keeps the file's
    // position until the timeline is run, and frame 30 then applies at once.
    tl->gotoFrameAndPause(30);
    EXPECT_EQ(other->getChildByName("a")->getPosition(), Vec2(10, 20));
    other->runAction(tl);
    EXPECT_EQ(other->getChildByName("a")->getPosition(), Vec2(30, 60));
}

TEST_F(TimelineTest, AMissingTrackNodeIsLoggedAndSkipped) {
    root->getChildByName("a")->removeChild(b);
    // A new timeline is run after the removal, so that its binding meets the gap. The log names
    // the full path of the lost node, and the other tracks still work, as the position of a at
    // frame 30 shows.
    ActionTimeline* tl = CSLoader::createTimeline("panel.csb");
    root->runAction(tl);
    EXPECT_TRUE(logHas("E/", "\"a/b\""));
    tl->gotoFrameAndPause(30);
    EXPECT_EQ(a->getPosition(), Vec2(30, 60));
}

// A scene file may claim a timeline of the longest length; looping over it keeps to its frames.
TEST_F(TimelineTest, ALoopOverTheLongestTimelineStaysInsideIt) {
    const std::string path = writeFile("longest.csb", {
        0x14, 0x00, 0x00, 0x00, 0x43, 0x53, 0x42, 0x31, 0x00, 0x00, 0x0a, 0x00, 0x0c, 0x00, 0x00, 0x00,
        0x04, 0x00, 0x08, 0x00, 0x0a, 0x00, 0x00, 0x00, 0xb4, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,
        0x0c, 0x00, 0x10, 0x00, 0x08, 0x00, 0x04, 0x00, 0x08, 0x00, 0x0c, 0x00, 0x0c, 0x00, 0x00, 0x00,
        0xff, 0xff, 0xff, 0x7f, 0x10, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x18, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0a, 0x00,
        0x10, 0x00, 0x08, 0x00, 0x07, 0x00, 0x0c, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
        0x48, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x7f, 0x43, 0x00, 0x00, 0x00, 0x6e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x78, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x04, 0x00, 0x00, 0x00, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7f, 0x43, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0a, 0x00,
        0x0c, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
        0xf2, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x6e, 0x69, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00,
    });
    Node* longest = CSLoader::createNode(path);
    ActionTimeline* endless = CSLoader::createTimeline(path);
    // This tree is never put on the scene, so the test keeps it alive with its own reference and
    // steps the timeline by hand.
    longest->retain();
    longest->runAction(endless);
    ASSERT_EQ(endless->getDuration(), INT_MAX);
    // A loop spans last minus first plus one frames, as 31 to 90 spans 60. From 0 to INT_MAX that
    // count doesn't fit an int, and a negative current frame would be the sign of an overflow.
    endless->gotoFrameAndPlay(0, true);
    for (int i = 0; i < 4; ++i) endless->step(scenetest::kFrame);
    EXPECT_GE(endless->getCurrentFrame(), 0);
    // The action is taken off before the test gives back its reference to the node.
    longest->stopAllActions();
    longest->release();
}
