// The washroom's own rules, in the headless game: the stand-in scene under its hint points, the
// cleaner's picture swap and its silent return to the floor, the floor layers handed from tool to
// tool with the second voice for the brush, the close-up tools that jump to the finger and go home,
// the chain's delays between fixtures, the marked places of the objects, and the decoration
// picker's pages, release and tick.
#include "level_fixture.h"
#include "levels/GamePlaySceneLevel3.h"

using engine::Vec2;

namespace {

constexpr int kTrayInFrame = 1050;      // the tool tray stands in place
constexpr int kDressButtonsFrame = 1450;  // the category buttons stand in place

}  // namespace

class Washroom : public LevelFixture<GamePlaySceneLevel3> {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        closeBanner();
    }
};

// Where the hand pointer and the brush's foam show, the stand-in scene has what they point at; the
// second object, whose home lies where the girls stand, is drawn over them.
TEST_F(Washroom, HintPointsLieOnWhatTheyPointAtAndTheSecondObjectShowsOverTheGirls) {
    LevelFrame::park(level->panelTimeline(5), 225);  // the box has come in
    const struct {
        const char* target;
        Vec2 point;
    } points[] = {
        {"basonClean", {120, 330}},         {"comode", {390, 380}},           {"tub", {730, 360}},
        {"shadow2", {706, 520}},            {"working5/box", {588, 344}},     {"working2/basenFoam", {420, 320}},
        {"working2/basenFoam", {411, 234}}, {"working3/comodeFoam", {440, 300}}, {"working3/comodeFoam", {400, 300}},
        {"working3/comodeFoam", {431, 254}}, {"working4/tubFoam", {500, 250}}, {"working4/tubFoam", {447, 194}},
    };
    for (const auto& hint : points) EXPECT_TRUE(LevelFrame::inside(node(hint.target), hint.point)) << hint.target;
    EXPECT_GT(node("place2")->getLocalZOrder(), level->girl2->getLocalZOrder());
    EXPECT_GT(node("place2")->getLocalZOrder(), level->girl1->getLocalZOrder());
}

TEST_F(Washroom, CleanerOffTheFloorTurnsDryStopsEverySoundAndStaysSilentBackOnIt) {
    park(kTrayInFrame);
    level->gate(3) = 1;
    game.press("btn2");
    game.move("dummy");
    EXPECT_EQ(picture("cleaner"), "level3/clean.png");
    EXPECT_TRUE(game.sawSound("sounds/tool/drop.mp3"));
    game.move(Vec2{600, 420});
    EXPECT_EQ(picture("cleaner"), "level3/clean1.png");
    auto* drops = dynamic_cast<engine::ParticleSystem*>(node("cleaner/dropPart"));
    ASSERT_NE(drops, nullptr);
    EXPECT_FALSE(drops->isActive());
    EXPECT_EQ(level->loopSound, 1);
    game.move("dummy");
    EXPECT_EQ(picture("cleaner"), "level3/clean.png");
    EXPECT_FALSE(game.sawSound("sounds/tool/drop.mp3"));  // the loop-sound flag was never cleared
    game.release();
    game.advance(0.5);
    expectPosition(node("cleaner"), {900, 370});
    EXPECT_FALSE(node("cleaner")->isVisible());
    EXPECT_TRUE(node("btn2/item")->isVisible());
    EXPECT_EQ(level->gate(3), 1);
}

TEST_F(Washroom, FloorLayersPassFromBrushToShowerAndTheBrushPraisesInTheSecondVoice) {
    park(kTrayInFrame);
    level->gate(4) = 1;
    game.rub("btn3", "dummy", 251);
    EXPECT_EQ(node("florDust")->getOpacity(), 0);
    EXPECT_EQ(node("florFoam")->getOpacity(), 255);
    EXPECT_EQ(level->gate(4), 0);
    game.advance(0.5);
    EXPECT_TRUE(game.sawSound("sounds/tool/speaking1/"));
    game.advance(0.5);
    EXPECT_EQ(level->gate(5), 1);
    park(kTrayInFrame);
    game.rub("btn4", "dummy", 251);
    EXPECT_EQ(node("florFoam")->getOpacity(), 0);
    EXPECT_EQ(node("florWater")->getOpacity(), 255);
    game.advance(1);
    EXPECT_TRUE(game.sawSound("sounds/tool/speaking/"));
    EXPECT_EQ(level->gate(6), 1);
}

TEST_F(Washroom, BasinOpens242SecondsAfterTheWiperAndTheCommodeFourSecondsAfterTheBasinsTick) {
    park(kTrayInFrame);
    node("florWater")->setOpacity(255);
    level->gate(6) = 1;
    game.rub("btn5", "dummy", 251);
    game.advance(2.3);
    EXPECT_EQ(level->gates[GamePlaySceneLevel3::kBasinGate], 0);
    game.advance(0.2);
    EXPECT_EQ(level->gates[GamePlaySceneLevel3::kBasinGate], 1);
    EXPECT_TRUE(level->handPointer->isVisible());
    expectPosition(level->handPointer, {120, 330});

    level->gates[11] = 1;  // the basin's tick, as the shower's completion leaves it
    level->tickButton->setVisible(true);
    game.tap("tickBtn");
    EXPECT_TRUE(node("basonClean")->isVisible());
    game.advance(3.9);
    EXPECT_EQ(level->gates[GamePlaySceneLevel3::kCommodeGate], 0);
    game.advance(0.2);
    EXPECT_EQ(level->gates[GamePlaySceneLevel3::kCommodeGate], 1);
    EXPECT_EQ(node("working2")->getScaleX(), 0);
}

TEST_F(Washroom, ClosedUpToolJumpsToTheFingerHidesItsIconAndGoesHomeOnRelease) {
    level->gates[GamePlaySceneLevel3::kBasinGate] = 1;
    game.tap("basonClean");  // hidden, yet its box answers
    game.advance(2.9);
    EXPECT_EQ(level->gates[8], 0);
    game.advance(0.2);
    ASSERT_EQ(level->gates[8], 1);
    const Vec2 button = game.centerOf("working2/itemBtn1");
    game.press("working2/itemBtn1");
    EXPECT_TRUE(node("cleaner")->isVisible());
    expectPosition(node("cleaner"), button);
    EXPECT_FALSE(node("working2/itemBtn1/item")->isVisible());
    expectPosition(level->handPointer, {420, 320});
    game.release();
    game.advance(0.25);
    expectPosition(node("cleaner"), {900, 370});
    EXPECT_FALSE(node("cleaner")->isVisible());
    EXPECT_TRUE(node("working2/itemBtn1/item")->isVisible());
    EXPECT_EQ(level->gates[8], 1);
    game.tap("tickBtn");  // the tick's gate opens only with the shower's completion
    EXPECT_EQ(level->gates[11], 0);
    EXPECT_FALSE(node("basonClean")->isVisible());
}

TEST_F(Washroom, SecondObjectPointsAtItsOwnHintPointAndItsPlaceShowsOnlyWhileCarried) {
    level->gate(2) = 1;
    EXPECT_FALSE(node("shadow2")->isVisible());
    game.press("place2");
    EXPECT_TRUE(node("shadow2")->isVisible());
    expectPosition(level->handPointer, {706, 520});
    game.release();
    EXPECT_FALSE(node("shadow2")->isVisible());
    game.advance(0.5);
    expectPosition(node("place2"), {171, 190});
}

TEST_F(Washroom, CategoriesKeepTheGridsPageAndTheirTapsAreNotClaimed) {
    park(kDressButtonsFrame);
    stage::DecorationPicker& picker = *level->decoration;
    game.tap("btnDress1");
    EXPECT_TRUE(game.lastTouchClaimed());  // not armed yet: the chain ends and claims
    EXPECT_FALSE(picker.grid()->isVisible());
    picker.armCategories();
    game.tap("btnDress1");
    EXPECT_FALSE(game.lastTouchClaimed());
    EXPECT_TRUE(picker.thumbnail(0, 0, 0)->isVisible());
    game.tap("dressGrid/up");
    EXPECT_FALSE(game.lastTouchClaimed());
    EXPECT_TRUE(picker.thumbnail(0, 1, 2)->isVisible());
    EXPECT_FALSE(picker.thumbnail(0, 0, 2)->isVisible());
    game.tap("btnDress3");
    EXPECT_EQ(picker.currentPage, 1);
    EXPECT_TRUE(picker.thumbnail(2, 1, 0)->isVisible());
    EXPECT_FALSE(picker.thumbnail(0, 1, 0)->isVisible());
}

TEST_F(Washroom, HiddenGridStillFlipsItsPageButOffersNoThumbnail) {
    stage::DecorationPicker& picker = *level->decoration;
    game.tap("dressGrid/up");
    EXPECT_EQ(picker.currentPage, 1);
    EXPECT_FALSE(game.lastTouchClaimed());
    game.tap("dressGrid/down");
    EXPECT_EQ(picker.currentPage, 0);
    game.tap("dressGrid/thumb0_1");
    EXPECT_EQ(picker.picked, 0);
}

TEST_F(Washroom, PictureLetGoOutsideItsFrameGlidesAwayAndIsDropped) {
    park(kDressButtonsFrame);
    stage::DecorationPicker& picker = *level->decoration;
    picker.armCategories();
    game.tap("btnDress2");
    game.press("dressGrid/thumb1_3");
    EXPECT_EQ(picker.dragging, 1);
    EXPECT_TRUE(node("handP2")->isVisible());
    EXPECT_FALSE(picker.grid()->isVisible());
    game.move(Vec2{700, 300});
    game.release();
    EXPECT_EQ(picker.dragging, 0);
    EXPECT_FALSE(node("handP2")->isVisible());
    game.advance(0.3);
    EXPECT_FALSE(picker.dragged()->isVisible());
    expectPosition(picker.dragged(), {485, 40});
    EXPECT_EQ(picker.pending[1], 1);
    EXPECT_FALSE(node("deco1/deco2")->isVisible());
}

TEST_F(Washroom, TickComesWithTheThirdCategoryWhateverTheOrderAndACategoryOnePictureWaitsForDecoOne) {
    park(kDressButtonsFrame);
    stage::DecorationPicker& picker = *level->decoration;
    picker.armCategories();
    const struct {
        const char* button;
        const char* thumbnail;
        const char* frame;
    } applies[] = {{"btnDress2", "dressGrid/thumb1_1", "rect2"},
                   {"btnDress2", "dressGrid/thumb1_2", "rect2"},  // again: replaces the first
                   {"btnDress3", "dressGrid/thumb2_3", "rect3"},
                   {"btnDress1", "dressGrid/thumb0_1", "rect1"}};
    for (const auto& apply : applies) {
        EXPECT_FALSE(level->tickButton->isVisible()) << apply.thumbnail;
        game.tap(apply.button);
        game.drag(apply.thumbnail, apply.frame);
        game.advance(0.5);
        if (std::string(apply.frame) != "rect1") {
            EXPECT_FALSE(node("deco1")->isVisible());
        }
    }
    EXPECT_TRUE(level->tickButton->isVisible());
    EXPECT_EQ(level->gates[GamePlaySceneLevel3::kDecorationTickGate], 1);
    EXPECT_TRUE(node("deco1")->isVisible());
    EXPECT_EQ(picture("deco1/deco2"), "DecoItemTruck/item_1/2.png");
    EXPECT_EQ(picture("deco3"), "DecoItemTruck/item_2/3.png");
    expectPosition(picker.dragged(), {480, 40});
    game.tap("tickBtn");
    EXPECT_EQ(level->gates[GamePlaySceneLevel3::kDecorationTickGate], 0);
    game.advance(6.6);
    EXPECT_EQ(level->closing->dotGates[0], 1);
    EXPECT_EQ(picker.armed[0], 1);  // the buttons stay armed; the scene takes them out of reach
}

TEST_F(Washroom, CutSceneOpensTheBinButton21Point8SecondsAfterTheTapOnTheWand) {
    level->opening->fullStickGate = 1;
    game.tap(Vec2{435, 320});  // the assembled wand, in its panel's space
    EXPECT_EQ(level->opening->fullStickGate, 0);
    game.advance(21.7);
    EXPECT_EQ(level->gate(0), 0);
    game.advance(0.2);
    EXPECT_EQ(level->gate(0), 1);
    EXPECT_FALSE(node("bgClean")->isVisible());
}
