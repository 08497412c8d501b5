// The garden's own rules, in the headless game: the cut scene's shorter timing, the sparkling loose
// items and their drag returns, the pots' two resting points, the seed-planting taps in turn, the
// chair piece taken (and placed) at once, the cloth pieces' stacked homes, the fisher's six steps
// before the pipe, the chair decoration on two nodes with the picture's two resting points, and the
// spray without a shine burst ending in a popup without a next button; and that the stand-in scene
// puts what the hand pointer points at under it and no loose item under a pot.
#include "level_fixture.h"
#include "levels/GamePlaySceneLevel4.h"

using engine::Vec2;

namespace {

constexpr int kTrayInFrame = 1050;      // the tool tray stands in place
constexpr int kSeedToolsInFrame = 1245;  // the digger and the seed bag stand by the bed
constexpr int kDressButtonsFrame = 2250;  // the category buttons stand in place
constexpr int kSprayShownFrame = 2541;

}  // namespace

class Garden : public LevelFixture<GamePlaySceneLevel4> {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        closeBanner();
    }
    bool emitting(const std::string& path) {
        auto* particle = dynamic_cast<engine::ParticleSystem*>(node(path));
        return particle && particle->isActive();
    }
    void showPanel(int k) {
        level->panel(k)->setScale(1);
        level->panel(k)->setOpacity(255);
    }
};

// Where the stages show the hand pointer, the scene must have the thing it points at.
struct HandPoint {
    const char* target;
    Vec2 point;
};

TEST_F(Garden, HandPointerPointsLieOnWhatTheyPointAt) {
    park(kSeedToolsInFrame);
    LevelFrame::park(level->panelTimeline(4), 385);  // the pipe has come in
    LevelFrame::park(level->panelTimeline(5), 225);  // the box has come in
    const HandPoint points[] = {
        {"digger", {325, 330}},           {"chairBroken", {555, 390}},      {"working4/pipe", {875, 240}},
        {"working5/box", {588, 344}},     {"working2/lampShadow", {450, 312}}, {"working2/lampShadow", {500, 430}},
        {"working2/lampShadow", {416, 352}},
    };
    for (const HandPoint& hand : points)
        EXPECT_TRUE(LevelFrame::inside(node(hand.target), hand.point)) << hand.target;
}

TEST_F(Garden, LooseItemsLieClearOfThePots) {
    for (int k = 1; k <= 10; ++k)
        for (const char* pot : {"place1", "place2"})
            EXPECT_FALSE(LevelFrame::overlaps(node("item" + std::to_string(k)), node(pot))) << k << " " << pot;
}

TEST_F(Garden, CutSceneArmsTheBinButtonAfterTwentyOnePointOneSeconds) {
    level->panel(1)->setScale(1);
    level->opening->fullStickGate = 1;
    game.tap("working1/fullStick");
    game.advance(5.9);
    EXPECT_FALSE(node("bgClean")->isVisible());
    game.advance(21.0 - 5.9);
    EXPECT_EQ(level->trayGate[1], 0);
    game.advance(0.15);
    EXPECT_EQ(level->trayGate[1], 1);
}

TEST_F(Garden, LooseItemsSparkleWithoutPulsingUntilReleasedAndTheTenthDropClosesTheBin) {
    park(kTrayInFrame);
    level->trayGate[1] = 1;
    game.tap("btn1");
    game.advance(2.1);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(level->opening->items->gates[k], 1);
    EXPECT_TRUE(emitting("itemPart1"));
    EXPECT_EQ(node("item1")->getNumberOfRunningActions(), 0u);

    game.press("item1");
    EXPECT_FALSE(emitting("itemPart1"));
    game.release();
    game.advance(0.5);
    EXPECT_TRUE(emitting("itemPart1"));
    EXPECT_GT(node("item1")->getNumberOfRunningActions(), 0u);  // pulsing from now on

    for (int k : {3, 1, 10, 2, 5, 7, 9, 4, 6}) game.drag("item" + std::to_string(k), "binBack");
    EXPECT_EQ(level->binCount, 9);
    game.drag("item8", "binBack");
    game.advance(0.9);
    EXPECT_FALSE(game.sawSound("sounds/completion.mp3"));
    game.advance(0.2);  // the garden praises as soon as the item lies in the bin
    EXPECT_TRUE(game.sawSound("sounds/completion.mp3"));
    EXPECT_EQ(picture("binBack/itemDrop"), "bin/8.png");
    game.advance(4.0);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(level->opening->items->gates[k], 0);
    EXPECT_FALSE(node("btn1")->isVisible());
    EXPECT_EQ(level->opening->objectGates[0], 1);
}

struct ItemReturn {
    const char* name;
    bool intoTopBand;
};

class GardenItemReturn : public Garden, public ::testing::WithParamInterface<ItemReturn> {};

// A loose item sent home sparkles again at once, then glides home and pulses.
TEST_P(GardenItemReturn, SparklesAtOnceAndPulsesAfterTheGlide) {
    park(kTrayInFrame);
    level->trayGate[1] = 1;
    game.tap("btn1");
    game.advance(2.1);
    engine::Node* item = node("item1");
    const Vec2 home = item->getPosition();
    game.press("item1");
    if (GetParam().intoTopBand) {
        game.move(Vec2(300, 560));
        game.move(Vec2(300, 600));  // the band sends it home while the finger stays down
    } else {
        game.move(Vec2(400, 300));
        game.release();
    }
    EXPECT_TRUE(emitting("itemPart1"));
    game.advance(0.3);
    expectPosition(item, home);
    EXPECT_GT(item->getNumberOfRunningActions(), 0u);  // the glide is over: this is the pulse
    EXPECT_TRUE(emitting("itemPart1"));
    if (GetParam().intoTopBand) game.release();
}

INSTANTIATE_TEST_SUITE_P(Returns, GardenItemReturn,
                         ::testing::Values(ItemReturn{"Released", false}, ItemReturn{"TopBand", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PotReturn {
    const char* how;
    bool topBand;
    Vec2 rest;
};

class GardenPots : public Garden, public ::testing::WithParamInterface<PotReturn> {};

TEST_P(GardenPots, SecondPotRestsWhereItsWayBackLeadsIt) {
    level->opening->objectGates[1] = 1;
    game.press("place2");
    if (GetParam().topBand) {
        game.move(Vec2{400, 600});
        game.move(Vec2{410, 610});  // the move that finds it in the band sends it home
    } else {
        game.move(Vec2{400, 300});
    }
    game.release();
    game.advance(0.5);
    expectPosition(node("place2"), GetParam().rest);
    EXPECT_EQ(level->opening->objectGates[1], 1);
}

INSTANTIATE_TEST_SUITE_P(Garden, GardenPots,
                         ::testing::Values(PotReturn{"LetGo", false, {328, 130}}, PotReturn{"TopBand", true, {328, 127}}),
                         [](const auto& info) { return std::string(info.param.how); });

TEST_F(Garden, SeedToolsAreTappedInTurnAndATapDuringAStepDoesNothing) {
    park(kSeedToolsInFrame);
    level->digging->gates[0] = 1;
    game.tap("digger");
    EXPECT_TRUE(game.sawSound("sounds/tool/digging.mp3"));
    EXPECT_FALSE(level->handPointer->isVisible());
    game.advance(1);
    game.tap("digger");
    game.tap("seedBag");
    EXPECT_FALSE(game.sawSound("sounds/tool/suger.mp3"));
    EXPECT_EQ(level->tapStep, 0);
    game.advance(2.1);  // the praise at 3 s ends the digging sound
    EXPECT_TRUE(game.sawSound("sounds/tool/speaking1/"));
    EXPECT_EQ(level->digging->gates[1], 0);
    game.advance(1.0);
    EXPECT_EQ(level->digging->gates[1], 1);
    EXPECT_TRUE(level->handPointer->isVisible());
    expectPosition(level->handPointer, {325, 330});

    // The third hole leads to the seed bag, shown by its own hint loop, 4.5 s after the tap.
    level->digging->gates[1] = 0;
    level->digging->gates[2] = 1;
    game.tap("digger");
    EXPECT_EQ(level->tapStep, 2);
    game.advance(4.4);
    EXPECT_EQ(level->seeding->gates[0], 0);
    game.advance(0.2);
    EXPECT_EQ(level->seeding->gates[0], 1);
    EXPECT_EQ(level->tapStep, 0);
    EXPECT_FALSE(level->handPointer->isVisible());
}

TEST_F(Garden, TheLastWateringArmsTheBrokenChairAndItsFirstPieceCanBeTakenAtOnce) {
    park(1765);  // the watering tool stands by the bed
    level->watering->gates[2] = 1;
    game.tap("waterTool");
    game.advance(5.9);
    EXPECT_EQ(level->brokenChairGate, 0);
    game.advance(0.2);
    EXPECT_EQ(level->brokenChairGate, 1);
    expectPosition(level->handPointer, {555, 390});

    game.tap("chairBroken");
    EXPECT_EQ(level->chair->gates[0], 1);
    game.press("working2/lampBtn1");
    EXPECT_TRUE(game.lastTouchClaimed());
    EXPECT_EQ(level->chair->drags[0], 1);
    expectPosition(level->handPointer, {450, 312});
    game.release();
}

// Placed before the panel's hint step 2.5 s after the tap, the first piece stays placed: the step
// neither plays its hint over the second piece's nor arms it again.
TEST_F(Garden, ChairPieceOnePlacedBeforeThePanelsHintStepIsNotArmedAgain) {
    level->brokenChairGate = 1;
    game.tap("chairBroken");
    const double tapped = game.time();
    game.drag("working2/lampBtn1", "working2/lampShadow", 4);
    ASSERT_TRUE(level->chair->placed(0));
    game.advance(tapped + 2.6 - game.time());
    EXPECT_EQ(level->chair->gates[0], 0);
    EXPECT_EQ(level->chair->gates[1], 1);
    EXPECT_EQ(level->panelTimeline(2)->getCurrentAnimationName(), "stick2");
}

TEST_F(Garden, AChairPieceKeepsItsZOrderWhileCarriedAndAClothPieceComesToTheFront) {
    showPanel(2);
    level->chair->arm(0);
    const int chairZ = node("working2/lampBtn1")->getLocalZOrder();
    ASSERT_NE(chairZ, 1);
    game.press("working2/lampBtn1");
    game.move(Vec2{300, 300});
    EXPECT_EQ(node("working2/lampBtn1")->getLocalZOrder(), chairZ);
    game.release();
    game.advance(0.5);

    showPanel(3);
    level->cloth->arm(0);
    game.press("working3/lampBtn1");
    game.move(Vec2{300, 460});
    EXPECT_EQ(node("working3/lampBtn1")->getLocalZOrder(), 1);
    game.release();
}

class GardenCloth : public Garden, public ::testing::WithParamInterface<bool> {};

TEST_P(GardenCloth, TheTenthPieceGoesBackToTheLowestStack) {
    showPanel(3);
    level->cloth->arm(9);
    game.press("working3/lampBtn10");
    if (GetParam()) {
        game.move(Vec2{400, 600});
        game.move(Vec2{410, 610});
    } else {
        game.move(Vec2{300, 460});
    }
    game.release();
    game.advance(0.5);
    expectPosition(node("working3/lampBtn10"), {177, 214});
    EXPECT_EQ(level->cloth->gates[9], 1);
}

INSTANTIATE_TEST_SUITE_P(Garden, GardenCloth, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TopBand" : "LetGo"; });

TEST_F(Garden, FisherTakesSixStepsOneAtATimeAndTheSixthBringsThePipe) {
    showPanel(4);
    node("working4/fisher")->setScale(1);
    level->fisherTaps->gates[0] = 1;
    game.tap("working4/fisher");
    EXPECT_FALSE(node("working4/fisher/handd")->isVisible());
    game.advance(1);
    game.tap("working4/fisher");
    EXPECT_EQ(level->tapStep, 0);
    game.advance(2.1);
    EXPECT_EQ(level->fisherTaps->gates[1], 1);
    EXPECT_TRUE(node("working4/fisher/handd")->isVisible());

    level->fisherTaps->gates[1] = 0;
    level->fisherTaps->gates[5] = 1;
    game.tap("working4/fisher");
    EXPECT_EQ(level->tapStep, 5);
    game.advance(4.9);
    EXPECT_EQ(level->pipeGate, 0);
    game.advance(0.2);
    EXPECT_EQ(level->pipeGate, 1);
    for (stage::Gate gate : level->fisherTaps->gates) EXPECT_EQ(gate, 0);
    expectPosition(level->handPointer, {875, 240});
}

TEST_F(Garden, ChairDecorationShowsOnTheChairAndTheShelfSpotAndThePictureRestsWhereItWasLeft) {
    park(kDressButtonsFrame);
    level->decoration->armCategories();
    LevelFrame::setPicture(node("chairBroken"), "level3/six.png");
    game.tap("btnDress1");
    game.drag("dressGrid/thumb0_3", "rect1");
    game.advance(0.5);
    EXPECT_EQ(picture("chairBroken"), "gardenDeco/item_0/3.png");
    EXPECT_EQ(picture("replace1"), "gardenDeco/item_0/3.png");
    EXPECT_FALSE(node("replace1")->isVisible());
    EXPECT_FALSE(node("selecItem")->isVisible());
    expectPosition(node("selecItem"), {480, 50});

    game.tap("btnDress2");
    game.press("dressGrid/thumb1_1");
    game.move(Vec2{300, 300});
    game.release();
    game.advance(0.6);
    EXPECT_FALSE(node("selecItem")->isVisible());
    expectPosition(node("selecItem"), {485, 40});
    EXPECT_EQ(level->decoration->pending[1], 1);
}

TEST_F(Garden, SprayPraisesAfterSevenSecondsWithoutShineAndEndsInAPopupWithoutNextButton) {
    EXPECT_EQ(game.find("shinePart"), nullptr);
    park(kSprayShownFrame);
    level->closing->sprayGateUsed() = 1;
    game.tap("spray");
    EXPECT_TRUE(game.sawSound("sounds/tool/spray.mp3"));
    game.advance(6.9);
    EXPECT_FALSE(game.sawSound("sounds/tool/speaking1/"));
    game.advance(0.2);
    EXPECT_TRUE(game.sawSound("sounds/tool/speaking1/"));
    game.advance(16.1 - 7.1);
    ASSERT_NE(game.find("LevelUp"), nullptr);
    EXPECT_FALSE(node("LevelUp/next_btn")->isVisible());
    EXPECT_EQ(level->nextButton->getScale(), 0);
}
