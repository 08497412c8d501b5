// The room's tool rules: the scrub count and its progress across drags, the scrub of a move that
// also sends the tool home, the design grid's pages, the hit test of the broken mirror in its
// parent's space and the clamped dirt opacities.
#include "level_fixture.h"

using engine::Vec2;

using Room = LevelFixture<GamePlaySceneLevel1>;

TEST_F(Room, ScrubCompletesOnThe251stOverlappingMoveAndKeepsItsProgressAcrossDrags) {
    closeBanner();
    level->clothGate[0] = 1;
    engine::Node* dust = node("backMirrorDust");
    game.rub("cloth", "backMirrorDust", 100);  // ends with a release: the cloth goes home
    EXPECT_TRUE(level->progressBar->isVisible());
    EXPECT_EQ(dust->getOpacity(), 155);
    EXPECT_EQ(level->clothGate[0], 1);
    EXPECT_EQ(level->loopSound, 0);  // the release stopped the looping sound
    EXPECT_TRUE(game.sawSound("sounds/tool/dust-clean.mp3"));
    game.advance(0.5);
    game.rub("cloth", "backMirrorDust", 150);
    EXPECT_TRUE(game.sawSound("sounds/tool/dust-clean.mp3"));  // restarted by the second drag
    EXPECT_EQ(dust->getOpacity(), 5);
    EXPECT_GE(level->progressInner->getScaleX(), 1.0f);
    EXPECT_EQ(level->clothGate[0], 1);
    game.advance(0.5);
    game.rub("cloth", "backMirrorDust", 1);
    EXPECT_EQ(dust->getOpacity(), 0);
    EXPECT_FALSE(level->progressBar->isVisible());
    EXPECT_EQ(level->progressInner->getScaleX(), 0.0f);
    EXPECT_EQ(level->clothGate[0], 0);
    EXPECT_TRUE(game.sawSound("sounds/completion.mp3"));
    game.advance(2.5);
    EXPECT_EQ(level->clothGate[1], 1);
}

TEST_F(Room, DirtAlreadyGoneStaysAtZeroWhileScrubbed) {
    closeBanner();
    level->clothGate[2] = 1;  // the side window before the cut scene has dirtied it: opacity 0
    game.rub("cloth", "sideWinDust", 10);
    EXPECT_EQ(node("sideWinDust")->getOpacity(), 0);
}

TEST_F(Room, DesignGridKeepsItsPageAndCellsAtScaleZeroCannotBeHit) {
    closeBanner();
    level->grid->open(level->patchCells);
    const Vec2 firstCell = game.centerOf("backgrid/gridItem1");
    game.tap("backgrid/down");
    EXPECT_EQ(node("backgrid/gridItem1")->getScaleX(), 0);
    game.tap(firstCell);  // cell 1 is at scale 0 there; cell 4 shares its place
    EXPECT_EQ(level->patchTickGate, 1);
    EXPECT_EQ(LevelFrame::sprite(node("curtain1"), "patch")->getPictureName(), "level1/patch/4.png");
    game.tap("tickBtn");
    game.advance(3);
    level->grid->loadPictures("level1/lamp/small/");
    level->grid->open(level->lampCells);
    EXPECT_EQ(level->grid->page(), 2);
    EXPECT_EQ(node("backgrid/gridItem4")->getScaleX(), 1);
    game.tap("backgrid/gridItem6");
    EXPECT_EQ(LevelFrame::sprite(level->levelRoot, "place3")->getPictureName(), "level1/lamp/lamp/6.png");
    EXPECT_EQ(level->lampTickGate, 1);
    EXPECT_EQ(level->patchTickGate, 0);
}

TEST_F(Room, TickDoesNothingBeforeACellIsPicked) {
    closeBanner();
    level->grid->open(level->patchCells);
    level->tickButton->setVisible(true);
    game.tap("tickBtn");
    EXPECT_TRUE(node("backgrid")->isVisible());
    EXPECT_EQ(level->patchCells.cellGates[0], 1);
}

TEST_F(Room, BrokenMirrorIsHitInItsParentsSpace) {
    closeBanner();
    engine::Node* bg2 = node("bg2");
    bg2->setPosition(200, 150);
    bg2->setScale(2);
    level->brokenMirrorGate = 1;
    game.tap(Vec2(740, 380));  // where the mirror was: a miss now
    EXPECT_EQ(level->brokenMirrorGate, 1);
    game.tap(Vec2(260, 190));  // inside the mirror, which now spans 100..300 x 30..270
    EXPECT_EQ(level->brokenMirrorGate, 0);
    EXPECT_TRUE(level->panel(4)->isVisible());
}

TEST_F(Room, HammerMissReturnsHomeWithTheSameHitArmed) {
    closeBanner();
    level->panel(2)->setVisible(true);
    level->hammerHits[0]->arm(0);
    level->pickedPiece = 0;
    game.drag(game.centerOf("working2/hammer"), Vec2(700, 200), 2);  // released away from the ice
    game.advance(0.3);
    EXPECT_EQ(node("working2/hammer")->getPosition(), Vec2(486, 285));
    EXPECT_EQ(level->hammerHits[0]->gates[0], 1);
    game.drag("working2/hammer", "working2/ice1", 4);
    game.advance(2.1);
    EXPECT_EQ(LevelFrame::sprite(level->panel(2), "ice1")->getPictureName(), "ice/1.png");
    EXPECT_EQ(level->hammerHits[0]->gates[1], 1);
}

TEST_F(Room, SecondItemPickedWithinTheDropDelayKeepsTheFirstItemsPictures) {
    closeBanner();
    level->playMain("binIn", false);
    game.advance(1);
    level->opening->items->armAll();
    game.drag("item3", "binBack", 4);
    game.drag("item7", "binBack", 4);
    game.advance(0.5);
    EXPECT_EQ(LevelFrame::sprite(node("binBack"), "itemDrop")->getPictureName(), "binItems/7.png");
    game.advance(1.5);
    EXPECT_TRUE(node("binBack/binItem3")->isVisible());
    EXPECT_TRUE(node("binBack/binItem7")->isVisible());
    EXPECT_EQ(level->binCount, 2);
}

// The cut scene stops the idle loop alone: a more-games layer opened at the tap still unblocks the
// level when it is closed after the stop; the loop runs again from 7.8 s and btn1 is armed at 22.8 s.
TEST_F(Room, CutSceneStopsOnlyTheIdleLoopFrom2_5To7_8Seconds) {
    playIntro();
    level->opening->fullStickGate = 1;
    game.tap("working1/fullStick");
    const double tapped = game.time();
    auto at = [&](double seconds) { game.advance(tapped + seconds - game.time()); };
    auto idleLoopRuns = [this] { return level->getActionByTag(LevelFrame::kIdleLoopTag) != nullptr; };
    game.tap("apppromotionbtn");
    ASSERT_EQ(level->busy, 1);
    at(2.4);
    EXPECT_TRUE(idleLoopRuns());
    at(2.6);
    EXPECT_FALSE(idleLoopRuns());
    game.tap("GamePlay/crossbtn");
    at(4.8);
    EXPECT_EQ(level->busy, 0);
    at(7.7);
    EXPECT_FALSE(idleLoopRuns());
    at(7.9);
    EXPECT_TRUE(idleLoopRuns());
    at(22.7);
    EXPECT_EQ(level->trayGate[1], 0);
    at(22.9);
    EXPECT_EQ(level->trayGate[1], 1);
}

// The spray's timed steps: the praise cuts the looping spray sound at 7 s, LevelEnd comes at 16 s.
TEST_F(Room, LevelEndComes16SecondsAfterTheSprayTap) {
    closeBanner();
    level->closing->sprayGate = 1;
    game.tap("spray");
    const double tapped = game.time();
    auto at = [&](double seconds) { game.advance(tapped + seconds - game.time()); };
    EXPECT_EQ(level->closing->sprayGate, 0);
    EXPECT_TRUE(game.sawSound("sounds/tool/spray.mp3"));
    at(6.9);
    EXPECT_FALSE(game.sawSound("sounds/tool/speaking/"));
    at(7.1);
    EXPECT_TRUE(game.sawSound("sounds/tool/speaking/"));
    at(15.9);
    EXPECT_EQ(game.find("LevelUp"), nullptr);
    EXPECT_EQ(level->homeButton->getScale(), 1);
    at(16.1);
    EXPECT_NE(game.find("LevelUp"), nullptr);
    EXPECT_EQ(level->homeButton->getScale(), 0);
}

// The tenth item: completion and praise 1.5 s after the drop, "binOut" at 3.5 s, and at 5.5 s the
// tray is hidden, every item disarmed and the first object armed.
TEST_F(Room, TenthItemInTheBinEndsTheStageOnItsTimes) {
    closeBanner();
    level->playMain("binIn", false);
    game.advance(1);
    level->opening->items->armAll();
    level->binCount = 9;
    game.drag("item10", "binBack", 4);
    const double dropped = game.time();
    auto at = [&](double seconds) { game.advance(dropped + seconds - game.time()); };
    at(1.4);
    EXPECT_FALSE(game.sawSound("sounds/completion.mp3"));
    at(1.6);
    EXPECT_TRUE(game.sawSound("sounds/tool/speaking/", false));  // no earlier drop praised
    EXPECT_TRUE(game.sawSound("sounds/completion.mp3"));
    at(3.4);
    EXPECT_NE(level->mainTimeline->getCurrentAnimationName(), "binOut");
    at(3.6);
    EXPECT_EQ(level->mainTimeline->getCurrentAnimationName(), "binOut");
    at(5.4);
    EXPECT_TRUE(node("btn1")->isVisible());
    EXPECT_EQ(level->opening->items->gates[0], 1);
    at(5.6);
    EXPECT_FALSE(node("btn1")->isVisible());
    EXPECT_EQ(level->opening->items->gates[0], 0);
    EXPECT_EQ(level->opening->objectGates[0], 1);
    EXPECT_EQ(level->mainTimeline->getCurrentAnimationName(), "place1");
}

namespace {

// Whether the last looping play of `file` is still sounding: neither stopped by its id nor by a stop
// of every effect since.
bool stillLooping(const std::vector<engine::AudioCall>& calls, const std::string& file) {
    unsigned playing = 0;
    for (const auto& call : calls) {
        if (call.op == "playEffect" && call.file == file && call.loop) playing = call.id;
        if (call.op == "stopAllEffects" || (call.op == "stopEffect" && call.id == playing)) playing = 0;
    }
    return playing != 0;
}

}  // namespace

// The top band sends the cloth home, and the scrub test of that same move still counts (its dust
// stands just below the band); what that test started stops once the cloth is home.
TEST_F(Room, ClothSentHomeByTheTopBandStopsTheScrubItRestartedOnArrival) {
    closeBanner();
    level->clothGate[0] = 1;
    engine::Node* dust = node("backMirrorDust");
    auto* particle = dynamic_cast<engine::ParticleSystem*>(node("dustPart1"));
    ASSERT_NE(particle, nullptr);
    game.press("cloth");
    game.move(Vec2(130, 480));
    game.move(Vec2(130, 545));  // followed into the band, still over the dust
    EXPECT_EQ(dust->getOpacity(), 253);
    game.move(Vec2(130, 500));  // the band sends it home; the scrub test of this move counts
    EXPECT_EQ(dust->getOpacity(), 252);
    EXPECT_EQ(level->clothGate[0], 1);
    EXPECT_TRUE(stillLooping(game.sounds(), "sounds/tool/dust-clean.mp3"));  // restarted by that test
    EXPECT_TRUE(particle->isActive());
    game.advance(0.25);
    EXPECT_FALSE(stillLooping(game.sounds(), "sounds/tool/dust-clean.mp3"));
    EXPECT_FALSE(particle->isActive());
    EXPECT_EQ(level->loopSound, 0);
    game.release();
    game.advance(0.5);
    game.press("cloth");
    game.move(Vec2(130, 480));  // a later scrub starts the loop again
    EXPECT_TRUE(stillLooping(game.sounds(), "sounds/tool/dust-clean.mp3"));
    EXPECT_TRUE(particle->isActive());
    game.release();
}
