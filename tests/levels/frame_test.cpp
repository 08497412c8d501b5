// The touch frame every level shares: the busy flag, the leaving buttons, the top band, the drag
// return and a pick-up during it, the more-games route under the level-end popup, and the exit
// popup's flags when a leaving button beneath it takes it off the stage.
#include "levels/GamePlaySceneLevel2.h"
#include "levels/GamePlaySceneLevel4.h"
#include "level_fixture.h"
#include "shell/ScreenKit.h"

using engine::Vec2;

using RoomFrame = LevelFixture<GamePlaySceneLevel1>;

TEST_F(RoomFrame, BusyLevelRefusesEveryTouchEvenHome) {
    ASSERT_EQ(level->busy, 1);  // the entry banner is still open
    game.press("homeButton");
    EXPECT_FALSE(game.lastTouchClaimed());
    EXPECT_FALSE(level->fingerTrail->isActive());
    game.release();
    game.advance(1);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel1");
}

TEST_F(RoomFrame, IntroArmsTheFirstWandPieceWhileTheBannerIsOpen) {
    game.advance(9.6);
    EXPECT_EQ(level->busy, 1);
    EXPECT_EQ(level->opening->wand->gates[0], 1);
    closeBanner();
    game.press("working1/stickBtn1");
    EXPECT_TRUE(game.lastTouchClaimed());
}

struct LeavingButton {
    const char* path;
    const char* scene;
};

class RoomLeaving : public RoomFrame, public ::testing::WithParamInterface<LeavingButton> {};

TEST_P(RoomLeaving, EndsTheTouchUnclaimedAndChangesTheScene) {
    closeBanner();
    game.press(GetParam().path);
    EXPECT_FALSE(game.lastTouchClaimed());
    game.release();
    game.advance(1);
    EXPECT_EQ(game.sceneClass(), GetParam().scene);
}

INSTANTIATE_TEST_SUITE_P(HomeAndNext, RoomLeaving,
                         ::testing::Values(LeavingButton{"homeButton", "MainMenu"},
                                           LeavingButton{"nextButton", "GamePlaySceneLevel2"}),
                         [](const ::testing::TestParamInfo<LeavingButton>& info) { return std::string(info.param.path); });

TEST_F(RoomFrame, PiecePushedIntoTheTopBandGoesHomeOnTheNextMove) {
    playIntro();
    engine::Node* piece = node("working1/stickBtn1");
    const Vec2 home = piece->getPosition();
    game.press("working1/stickBtn1");
    game.move(Vec2(300, 560));  // followed: it was below the band before this move
    EXPECT_EQ(piece->getPositionY(), 560);
    game.move(Vec2(300, 500));  // not followed: it is in the band now, so it goes home
    EXPECT_EQ(level->opening->wand->drags[0], 0);
    game.advance(0.3);
    EXPECT_EQ(piece->getPosition(), home);
    game.release();
    EXPECT_EQ(level->opening->wand->gates[0], 1);
}

TEST_F(RoomFrame, ReleaseWithoutAMoveRunsTheDragReturn) {
    playIntro();
    engine::Node* piece = node("working1/stickBtn1");
    const Vec2 home = piece->getPosition();
    game.press("working1/stickBtn1");
    EXPECT_TRUE(node("working1/stickShadow1")->isVisible());
    EXPECT_FALSE(level->panelTimeline(1)->isPlaying());  // parked at the piece's frame
    game.release();
    game.advance(0.3);
    EXPECT_EQ(piece->getPosition(), home);
    EXPECT_EQ(level->panelTimeline(1)->getCurrentAnimationName(), "stick1");
    EXPECT_TRUE(level->panelTimeline(1)->isPlaying());
    EXPECT_EQ(level->opening->wand->gates[0], 1);
}

TEST_F(RoomFrame, WandPieceOnAnotherOutlineIsNotDropped) {
    playIntro();
    game.press("working1/stickBtn1");
    game.move("working1/stickShadow2");
    EXPECT_EQ(level->opening->wand->drags[0], 1);
    game.release();
}

TEST_F(RoomFrame, MoreGamesUnderThePopupOpensTwoLayersThatOneCloseTapCloses) {
    closeBanner();
    level->levelEnd();
    game.advance(2);
    game.tap("LevelUp/apppromotionbtn");
    EXPECT_EQ(level->busy, 1);
    int layers = 0;
    for (engine::Node* child : level->getChildren()) layers += child->getName() == "GamePlay";
    for (engine::Node* child : node("LevelUp")->getChildren()) layers += child->getName() == "GamePlay";
    EXPECT_EQ(layers, 2);
    const size_t linesBefore = game.logLines().size();
    game.tap(Vec2(920, 610));  // the close button, clear of the popup's more-games button
    EXPECT_EQ(game.storeValue("MoreAppClick"), "true");
    const std::vector<std::string> lines = game.logLines();
    int closed = 0;  // each layer logs its close
    for (size_t i = linesBefore; i < lines.size(); ++i) closed += lines[i].find("31.3") != std::string::npos;
    EXPECT_EQ(closed, 2);
    game.advance(2.1);
    EXPECT_EQ(level->busy, 0);
}

TEST_F(RoomFrame, MoreGamesTapAlsoReachesTheStageGateBeneathIt) {
    closeBanner();
    engine::Node* wand = node("working1/fullStick");
    wand->setPosition(node("apppromotionbtn")->getPosition());
    level->opening->fullStickGate = 1;
    game.tap("apppromotionbtn");
    EXPECT_EQ(level->busy, 1);
    EXPECT_EQ(level->opening->fullStickGate, 0);  // the cut scene has started too
}

TEST_F(RoomFrame, LevelEndHandsOverToThePopup) {
    closeBanner();
    level->levelEnd();
    EXPECT_EQ(level->homeButton->getScale(), 0);
    EXPECT_EQ(level->nextButton->getScale(), 0);
    EXPECT_FALSE(node("soundButtonMenu")->isVisible());
    EXPECT_EQ(level->moreGamesButton, game.find("LevelUp/apppromotionbtn"));
}

// A piece index left past a smaller set by a larger one (hammer hit 5, mirror piece 5) names no
// piece of the smaller sets.
TEST_F(RoomFrame, SharedPieceIndexPastASetCarriesNothingOfIt) {
    playIntro();
    level->pickedPiece = 4;
    level->mirror->arm(4);
    level->mirror->drags[4] = 1;
    const Vec2 wandPiece = node("working1/stickBtn4")->getPosition();
    game.press(Vec2(800, 100));
    game.move(Vec2(820, 110));
    EXPECT_EQ(node("working4/lampBtn5")->getPosition(), Vec2(820, 110));
    EXPECT_EQ(node("working1/stickBtn4")->getPosition(), wandPiece);
    game.release();
}

using GardenFrame = LevelFixture<GamePlaySceneLevel4>;

TEST_F(GardenFrame, NextButtonAndCameraNeverReact) {
    closeBanner();
    EXPECT_EQ(level->nextButton->getScale(), 0);
    EXPECT_EQ(level->cameraSprite->getScale(), 0);
    game.tap(Vec2(31.5f, 165.96f));
    EXPECT_TRUE(game.lastTouchClaimed());  // the chain's end claims it
    game.advance(1);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel4");
}

using KitchenFrame = LevelFixture<GamePlaySceneLevel2>;

TEST_F(KitchenFrame, IntroShowsPanelOneByScaleAndArmsTheWand) {
    EXPECT_EQ(level->panel(1)->getScale(), 0);
    playIntro(6.5);
    EXPECT_EQ(level->panel(1)->getScale(), 1);
    EXPECT_TRUE(level->panel(1)->isVisible());
    EXPECT_EQ(level->opening->wand->gates[0], 1);
    game.drag("working1/stickBtn1", "working1/stickShadow1");
    game.advance(1.6);
    EXPECT_TRUE(game.sawSound("sounds/tool/speaking1/"));
    EXPECT_EQ(level->opening->wand->gates[1], 1);
}

// Each level's row of the table: how panel 1 hides and shows, its start sound, and the intro's
// times (panel 1 at 2 s + the level's wait, its hint 2 s later, the first wand piece armed).
class LevelIntro : public ::testing::TestWithParam<int> {};

TEST_P(LevelIntro, ShowsPanelOneAndArmsTheWandOnTheLevelsTimes) {
    const LevelConfig& row = levelConfig(GetParam());
    const bool hiddenByScale = row.panelHiding == PanelHiding::ScaleZero;
    harness::Game game;
    game.launch();
    engine::Director::instance()->replaceScene(screen::levelScene(row.number));
    const double entered = game.time();
    auto at = [&](double seconds) { game.advance(entered + seconds - game.time()); };
    game.advance(0.1);
    auto* level = dynamic_cast<LevelFrame*>(game.screenLayer());
    ASSERT_NE(level, nullptr);
    engine::Node* panel1 = level->panel(1);
    const bool shown = hiddenByScale ? panel1->getScale() > 0 : panel1->isVisible();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(game.sawSound(row.startSound));
    at(1.1);
    EXPECT_TRUE(game.sawSound(row.startSound));
    game.tap("BigBannerPromotion/cross");
    at(1.9 + row.introWait);
    EXPECT_TRUE(hiddenByScale ? panel1->getScale() == 0 : !panel1->isVisible());
    at(2.1 + row.introWait);
    EXPECT_TRUE(panel1->isVisible());
    EXPECT_EQ(panel1->getScale(), 1);
    at(3.9 + row.introWait);
    engine::Node* piece = game.find("working1/stickBtn1");
    const Vec2 home = piece->getPosition();
    game.press("working1/stickBtn1");  // not armed yet: the piece stays put
    game.move(Vec2(400, 300));
    EXPECT_EQ(piece->getPosition(), home);
    game.release();
    at(4.1 + row.introWait);
    EXPECT_EQ(level->panelTimeline(1)->getCurrentAnimationName(), "stick1");
    game.press("working1/stickBtn1");
    game.move(Vec2(400, 300));
    EXPECT_EQ(piece->getPosition(), Vec2(400, 300));
    game.release();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelIntro, ::testing::ValuesIn(levelNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); });

// The four places' intro values, as the game's design fixes them.
struct IntroRow {
    int number;
    const char* startSound;
    double introWait;
    bool hiddenByScale;
};

TEST(LevelTableRows, HoldTheFourPlacesIntroValues) {
    ASSERT_GE(levelTable().size(), 4u);
    for (const IntroRow& expected : {IntroRow{1, "sounds/tool/startRoom.mp3", 5.5, false},
                                     IntroRow{2, "sounds/tool/startKitchen.mp3", 2.5, true},
                                     IntroRow{3, "sounds/tool/startWash.mp3", 2.5, true},
                                     IntroRow{4, "sounds/tool/startKihh.mp3", 2.5, true}}) {
        const LevelConfig& row = levelConfig(expected.number);
        EXPECT_STREQ(row.startSound, expected.startSound) << expected.number;
        EXPECT_EQ(row.introWait, expected.introWait) << expected.number;
        EXPECT_EQ(row.panelHiding == PanelHiding::ScaleZero, expected.hiddenByScale) << expected.number;
    }
}

// The idle loop, started 1 s into the intro: ani1, ani2 4 s later, Breathing 4 s after that, and
// again from the start 11.7 s after each start.
TEST_F(RoomFrame, IdleLoopCyclesEvery11_7Seconds) {
    const double started = game.time() - 0.7 + 1.0;
    auto at = [&](double seconds) { game.advance(started + seconds - game.time()); };
    struct Step {
        double at;
        const char* girl1;
        const char* girl2;
    };
    for (const Step& step : {Step{0.3, "ani1", "ani1"}, Step{4.3, "ani2", "ani1"}, Step{8.3, "Breathing", "Breathing"},
                             Step{11.8, "Breathing", "Breathing"}, Step{12.0, "ani1", "ani1"},
                             Step{16.0, "ani2", "ani1"}}) {
        at(step.at);
        EXPECT_EQ(level->girl1Timeline->getCurrentAnimationName(), step.girl1) << step.at;
        EXPECT_EQ(level->girl2Timeline->getCurrentAnimationName(), step.girl2) << step.at;
    }
}

// Taken again while its drag return is still under way, a target stays with the finger: the
// return's move home, a tray tool's hide and the restarted hint are cancelled by the new pick-up.
TEST_F(RoomFrame, FloorToolTakenAgainDuringItsReturnStaysShownAndParked) {
    closeBanner();
    park(1050);  // the tray stands in place
    level->trayGate[2] = 1;
    game.press("btn2");
    game.move(Vec2(600, 300));
    game.release();
    game.advance(0.1);
    game.press("btn2");
    EXPECT_EQ(game.storeValue("touchState"), "true");  // as the cancelled return would have left it
    game.move(Vec2(500, 250));
    game.advance(0.4);
    engine::Node* brush = node("brush");
    EXPECT_TRUE(brush->isVisible());
    EXPECT_FALSE(node("btn2/item")->isVisible());
    EXPECT_EQ(brush->getPosition(), Vec2(500, 250));
    EXPECT_FALSE(level->mainTimeline->isPlaying());  // no "btn2" hint over the carried brush
    game.release();
    game.advance(0.5);
    EXPECT_FALSE(brush->isVisible());
    EXPECT_EQ(level->mainTimeline->getCurrentAnimationName(), "btn2");
}

TEST_F(RoomFrame, WandPieceTakenAgainDuringItsReturnIsNotPinnedByItsHint) {
    playIntro();
    engine::Node* piece = node("working1/stickBtn1");
    const Vec2 home = piece->getPosition();
    game.press("working1/stickBtn1");
    game.move(Vec2(400, 300));
    game.release();
    game.advance(0.1);
    game.press("working1/stickBtn1");
    game.move(Vec2(420, 310));
    game.advance(0.4);
    EXPECT_EQ(piece->getPosition(), Vec2(420, 310));
    EXPECT_FALSE(level->panelTimeline(1)->isPlaying());  // parked at the piece's frame
    game.release();
    game.advance(0.5);
    EXPECT_EQ(piece->getPosition(), home);
    EXPECT_EQ(level->panelTimeline(1)->getCurrentAnimationName(), "stick1");
}

TEST_F(KitchenFrame, ObjectTakenAgainDuringItsReturnIsNotPinnedByItsHint) {
    closeBanner();
    level->opening->objectGates[0] = 1;
    game.press("place1");
    game.move(Vec2(600, 300));
    game.release();
    game.advance(0.3);
    game.press("place1");
    game.move(Vec2(500, 250));
    game.advance(0.4);
    engine::Node* object = node("place1");
    EXPECT_EQ(object->getPosition(), Vec2(500, 250));
    EXPECT_FALSE(level->mainTimeline->isPlaying());  // no "place1" hint over the carried object
    game.release();
}

// The exit popup never claims a touch, so the home button beneath it leaves the level while it is
// shown; the next screen starts with the popup's flags as a hide leaves them.
TEST_F(RoomFrame, HomeTappedUnderTheShownExitPopupLeavesItsFlagsAsAHideWould) {
    closeBanner();
    game.back();
    ASSERT_EQ(game.storeValue("exitVisible"), "true");
    ASSERT_EQ(game.storeValue("touchState"), "false");
    game.tap("homeButton");
    game.advance(1);
    ASSERT_EQ(game.sceneClass(), "MainMenu");
    EXPECT_EQ(game.storeValue("exitVisible"), "false");
    EXPECT_EQ(game.storeValue("touchState"), "true");
}
