// The touch frame every level shares: the busy flag, the leaving buttons, the top band, the drag
// return and the more-games route under the level-end popup.
#include "levels/GamePlaySceneLevel2.h"
#include "levels/GamePlaySceneLevel4.h"
#include "level_fixture.h"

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
    game.tap("GamePlay/crossbtn");
    EXPECT_EQ(game.storeValue("MoreAppClick"), "true");
    game.advance(2.1);
    EXPECT_EQ(level->busy, 0);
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
