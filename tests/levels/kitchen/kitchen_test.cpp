// The kitchen's own rules, in the headless game: the rinse tap that leaves its touch unclaimed, the
// first object's two homes, the fridge bin that closes once on its sixth drop in any order, the
// smoothing spoon's progress across drags and its two resting points, the hammer rounds, the
// cloth's gate serving the spray (and only after the gift box), and the wall clock.
#include "level_fixture.h"
#include "levels/GamePlaySceneLevel2.h"

using engine::Vec2;

namespace {

// Allows half a point on each axis and puts the node's name in the failure text. The point is in
// the space of the node's parent.
void expectAt(const engine::Node* node, Vec2 point) {
    EXPECT_NEAR(node->getPositionX(), point.x, 0.5f) << node->getName();
    EXPECT_NEAR(node->getPositionY(), point.y, 0.5f) << node->getName();
}

}  // namespace

// Closes the banner in SetUp, so each test below starts at the level itself. Tests then open
// single gates by hand to enter a later stage directly.
class Kitchen : public LevelFixture<GamePlaySceneLevel2> {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        closeBanner();
    }
    // Hides the base fixture's method of the same name; the path has to name a sprite.
    std::string picture(const std::string& path) { return dynamic_cast<engine::Sprite*>(node(path))->getPictureName(); }
};

TEST_F(Kitchen, RinseWorksOnlyOnceItsPlateIsScrubbedAndLeavesTheTouchUnclaimed) {
    level->showPanel(4);
    game.tap("working4/nulll");
    EXPECT_TRUE(game.lastTouchClaimed());  // no rinse gate: the chain's end claims it
    EXPECT_EQ(picture("working4/plate"), "plate/plate1/1.png");

    // Gates count from 0 while picture names count from 1: rinseGate[0] goes with plate1/1.png,
    // and plateSpongeGate[1] below belongs to the plate shown as plate1/2.png.
    level->rinseGate[0] = 1;
    game.tap("working4/nulll");
    EXPECT_FALSE(game.lastTouchClaimed());
    EXPECT_EQ(level->rinseGate[0], 0);
    EXPECT_EQ(picture("working4/plate"), "plate/1.png");
    game.advance(1.2);
    EXPECT_TRUE(game.sawSound("sounds/tool/shower.mp3"));
    game.advance(9.5);  // plateOut, then the next plate's dirty picture 1.5 s later
    EXPECT_EQ(picture("working4/plate"), "plate/plate1/2.png");
    EXPECT_EQ(level->plateSpongeGate[1], 0);
    // The checks above stand 1.2 + 9.5 = 10.7 s after the tap and this one ends at 13.2 s, so the
    // next sponge has to be armed between the two.
    game.advance(2.5);
    EXPECT_EQ(level->plateSpongeGate[1], 1);
    EXPECT_EQ(node("working4/plate/plateSoap")->getOpacity(), 0);
}

TEST_F(Kitchen, ScrubbedPlateSpongeRestsTwoPointsAboveWhereAReleaseSendsIt) {
    level->showPanel(4);
    level->plateSpongeGate[0] = 1;
    game.rub("working4/sponge", "working4/plate", 10);
    game.advance(0.3);
    expectAt(node("working4/sponge"), {296, 402});
    EXPECT_EQ(node("working4/plate/plateSoap")->getOpacity(), 10);
    // 10 + 241 = 251 moves, so the scrub completes only if the first drag's count was kept. The
    // soap gains one step a move up to here, yet ends at 255 and not 251: completion makes it
    // fully opaque.
    game.rub("working4/sponge", "working4/plate", 241);
    EXPECT_EQ(node("working4/plate/plateSoap")->getOpacity(), 255);
    EXPECT_EQ(level->plateSpongeGate[0], 0);
    game.advance(0.3);
    expectAt(node("working4/sponge"), {296, 400});
    EXPECT_TRUE(game.sawSound("sounds/expressions/"));
    game.advance(2);
    EXPECT_EQ(level->rinseGate[0], 1);
}

// One way of sending the object home and the point where it then rests. The name becomes part of
// the test's name, so it must be unique and hold no spaces or punctuation.
struct PlaceCase {
    const char* name;
    bool intoTopBand;
    Vec2 home;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class KitchenPlace : public Kitchen, public ::testing::WithParamInterface<PlaceCase> {};

// The two homes differ by 3 points in y, well beyond the half point expectAt allows, so each case
// can pass only with its own home.
TEST_P(KitchenPlace, FirstObjectGoesHomeWhereItsWayOfReturningSays) {
    level->opening->objectGates[0] = 1;
    game.press("place1");
    // The position is checked before the release here, so the release cannot be what sent the
    // object home. The other branch stays low and has to release first.
    if (GetParam().intoTopBand) {
        game.move(Vec2{300, 600});
        game.move(Vec2{320, 610});  // the band sends it home while the finger stays down
        game.advance(0.3);
        expectAt(node("place1"), GetParam().home);
        game.release();
    } else {
        game.move(Vec2{600, 300}, 4);
        game.release();
        game.advance(0.3);
        expectAt(node("place1"), GetParam().home);
    }
    // Going home without reaching a target leaves the object armed for another try.
    EXPECT_EQ(level->opening->objectGates[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Homes, KitchenPlace,
                         ::testing::Values(PlaceCase{"Released", false, {183, 227}},
                                           PlaceCase{"TopBand", true, {183, 230}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Kitchen, FridgeBinClosesOnceOnItsSixthDropInAnyOrder) {
    level->showPanel(3);
    level->tickButton->setVisible(false);
    level->fridgeBinGate = 1;
    game.tap("working3/itemBtn1");
    game.advance(2.1);
    ASSERT_EQ(level->fridgeItems->gates[0], 1);
    // Item 6 goes first and item 4 last, so closing on the highest item number or on a fixed order
    // would fail here. Only the count of six can end the stage.
    for (int k : {6, 3, 1, 5, 2}) game.drag("working3/fItem" + std::to_string(k), "working3/binBack");
    EXPECT_EQ(level->binCount, 5);
    game.advance(1);
    game.drag("working3/fItem4", "working3/binBack");
    EXPECT_EQ(picture("working3/binBack/itemDrop"), "fDust/4.png");
    // Brackets the opening of the spray's gate between 5.3 and 5.6 s after the sixth drop.
    game.advance(5.3);
    EXPECT_EQ(level->fridgeSprayGate, 0);
    game.advance(0.3);
    EXPECT_EQ(level->fridgeSprayGate, 1);
    EXPECT_EQ(level->binCount, 6);
    // Items count from 1 and gates from 0, so gates[3] is item 4, the one dropped last.
    EXPECT_EQ(level->fridgeItems->gates[3], 0);
}

TEST_F(Kitchen, SmoothingKeepsItsProgressAcrossDragsAndEndsBesideTheWall) {
    level->spoonSmoothGate = 1;
    // One opacity step is lost per move: 255 - 100 = 155. The release then sends the spoon to its
    // ordinary home, not to the place beside the wall it takes after completion.
    game.rub("spoon", "cement", 100);
    EXPECT_EQ(node("paintCrack")->getOpacity(), 155);
    game.advance(0.3);
    expectAt(node("spoon"), {588, 414});
    game.rub("spoon", "cement", 150);
    EXPECT_EQ(level->spoonSmoothGate, 1);  // 250 moves fill the bar, the next one completes
    game.advance(0.5);                     // home, and its hint loop again
    game.rub("spoon", "cement", 1);
    EXPECT_EQ(level->spoonSmoothGate, 0);
    EXPECT_EQ(node("paintCrack")->getOpacity(), 0);
    EXPECT_EQ(node("cement")->getOpacity(), 150);
    game.advance(0.3);
    expectAt(node("spoon"), {511, 532});
    game.advance(2.7);
    EXPECT_TRUE(node("backgrid")->isVisible());
    // cellGates[4] is the gate of the fifth cell, matching gridItem5 and 5.png below.
    EXPECT_EQ(level->wallCells.cellGates[4], 1);
    EXPECT_EQ(picture("backgrid/gridItem5"), "level2/walls/small/5.png");
}

TEST_F(Kitchen, HammerTapsCountOnlyWhenTheirRoundIsArmed) {
    level->showPanel(2);
    level->hammer->gates[0] = 1;
    game.tap("working2/hammer");
    // hammerRound counts from 0: it reads 0 after the first tap and 1, 2 and 3 after the next
    // three. A reading of 0 alone does not tell a counted tap from an ignored one; gates[1]
    // opening later does.
    EXPECT_EQ(level->hammerRound, 0);
    game.advance(2);
    game.tap("working2/hammer");  // inside round 1's sequence: no gate is open
    EXPECT_EQ(level->hammerRound, 0);
    game.advance(2.6);
    EXPECT_EQ(level->hammer->gates[1], 1);
    expectAt(level->handPointer, {291, 297});
    for (int r = 2; r <= 4; ++r) {
        level->hammer->gates[r - 1] = 1;
        game.tap("working2/hammer");
        EXPECT_EQ(level->hammerRound, r - 1);
        game.advance(4.6);
    }
    EXPECT_EQ(picture("cabnet"), "level2/cabnet.png");  // 4 s after the fourth tap
    // Now 4.6 s after the fourth tap: the cabinet's picture has changed, but the tick is not armed
    // until some time in the next second.
    EXPECT_EQ(level->hingeTickGate, 0);
    game.advance(1);
    EXPECT_EQ(level->hingeTickGate, 1);
}

// The cloth and the spray share clothGate, so an open gate alone must not start the spray. The tap
// falls through to the end of the chain, which claims it, and the gate stays open for the cloth.
TEST_F(Kitchen, HiddenSprayIgnoresTheClothsGateWhileTheCabinetIsDusted) {
    level->clothGate = 1;
    game.tap("spray");
    EXPECT_TRUE(game.lastTouchClaimed());
    EXPECT_FALSE(game.sawSound("sounds/tool/spray.mp3"));
    EXPECT_EQ(level->clothGate, 1);
}

TEST_F(Kitchen, GiftTickReArmsTheClothGateForTheSpray) {
    level->clothGate = 1;
    game.rub("cloth", "cabnetDust", 251);
    EXPECT_EQ(level->clothGate, 0);
    game.advance(3.8);
    EXPECT_EQ(level->panel(5)->getScale(), 0);
    game.advance(0.2);  // 0.2 + 0.22 + 0.5 + 3 s after the last rub
    EXPECT_EQ(level->panel(5)->getScale(), 1);
    game.advance(2.1);
    EXPECT_EQ(level->closing->dotGates[0], 1);
    // Skips the dot stage by closing its gate and arming the gift's tick directly.
    level->closing->dotGates[0] = 0;
    level->closing->giftTickGate = 1;
    level->tickButton->setVisible(true);
    game.tap("tickBtn");
    // The two waits place the re-arming between 4.9 and 5.1 s after the tick is tapped.
    game.advance(4.9);
    EXPECT_EQ(level->clothGate, 0);
    game.advance(0.2);
    EXPECT_EQ(level->clothGate, 1);
    EXPECT_EQ(level->closing->sprayGate, 0);  // the closing stages' own flag stays unused
    game.tap("spray");
    EXPECT_TRUE(game.sawSound("sounds/tool/spray.mp3"));
    EXPECT_EQ(level->clothGate, 0);
}

TEST_F(Kitchen, ClockHandsTurnAtTheirOwnPace) {
    engine::Node* fast = node("clock/needle2");
    engine::Node* slow = node("clock/needle1");
    // Only differences from these starting angles are compared, so turning done before the test
    // does not matter. In 8.5 s one hand makes half a turn and the other a quarter.
    const float fastFrom = fast->getRotation(), slowFrom = slow->getRotation();
    game.advance(8.5);
    EXPECT_NEAR(fast->getRotation() - fastFrom, 180, 3);
    EXPECT_NEAR(slow->getRotation() - slowFrom, 90, 3);
}

TEST_F(Kitchen, PickedClothPointsTheHandAtTheDustWhereverItLiesNow) {
    // Moved before the cloth is picked: a hand target fixed in advance would miss the new place.
    node("cabnetDust")->setPosition(Vec2{600, 300});
    level->clothGate = 1;
    game.press("cloth");
    expectAt(level->handPointer, {600, 300});
    game.release();
}
