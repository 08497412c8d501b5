// The coin counter layer: stored level and total, never-negative counts, the popups and the coin.
#include "overlay_fixture.h"
#include "shell/Coins.h"

namespace overlaytest {
namespace {

// Checks the coin counter layer through its getters, the store and the opacity and position of its
// named nodes. A test first sets the stored values or counts, since the layer reads the store when
// it is built, then starts a popup or the flying coin and moves the clock to look at it during and
// after the animation. Several layers may be created in one test, so nodes are looked up within a
// given layer.
class CoinsTest : public OverlayTest {
protected:
    Coins* addCoins() {
        auto* coins = Coins::createCoins();
        host_->addChild(coins, 40);
        return coins;
    }
    static engine::Node* node(Coins* coins, const std::string& name) { return findDescendantByName(coins, name); }
};

// Negative values count as zero before the step: -7 gives 1, not -6. The read-back default of -99
// is no expected result, so a key that was never written fails the check.
TEST_F(CoinsTest, TheStoredLevelIsTakenOneFurtherAndWrittenBack) {
    const std::pair<int, int> cases[] = {{0, 1}, {3, 4}, {-1, 1}, {-7, 1}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        store()->setIntegerForKey("currentLevel", stored);
        auto* coins = addCoins();
        EXPECT_EQ(coins->getName(), "Coins");
        EXPECT_EQ(coins->getLevel(), expected);
        EXPECT_EQ(store()->getIntegerForKey("currentLevel", -99), expected);
    }
}

TEST_F(CoinsTest, CountsNeverGoBelowZeroAndTheLabelShowsTheTotal) {
    store()->setIntegerForKey("totalCoins", -5);
    auto* coins = addCoins();
    EXPECT_EQ(coins->getTotalCoins(), 0);
    EXPECT_EQ(store()->getIntegerForKey("totalCoins", -1), 0);

    coins->setTotalCoins(12);
    coins->setSceneCoins(3);
    // The change goes to both counts: the scene's 3 - 5 stops at 0, while the total becomes 12 - 5
    // = 7. The total drops by the full 5, not by the 3 the scene had.
    coins->updateCoins1(-5);
    EXPECT_EQ(coins->getSceneCoins(), 0);
    EXPECT_EQ(coins->getTotalCoins(), 7);
    coins->setTotalCoins(-3);
    EXPECT_EQ(store()->getIntegerForKey("totalCoins", -1), 0);
    auto* label = dynamic_cast<engine::Label*>(node(coins, "totalLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "0");
}

TEST_F(CoinsTest, TheLevelPopupComesWithItsSoundHoldsAndGoesAwayRestoringItsLayout) {
    store()->setIntegerForKey("currentLevel", 1);  // shown as level 2
    auto* coins = addCoins();
    engine::Node* levelText = node(coins, "levelText");
    // Read before showLevel, which moves the text at once; the same value then proves that the
    // layout is put back.
    const float restX = levelText->getPositionX();
    coins->showLevel();
    EXPECT_FLOAT_EQ(levelText->getPositionX(), restX + 10) << "a one-digit level moves its text right";
    advance(0.2);
    EXPECT_EQ(effectsPlayed("coins/sounds/2.mp3"), 1);
    advance(0.5);
    EXPECT_EQ(node(coins, "popup")->getOpacity(), 255);
    // The node name holds the digit's place and then its value: digit1_2 is a 2 in the first
    // place.
    EXPECT_GT(node(coins, "digit1_2")->getOpacity(), 0);
    advance(4.0);
    EXPECT_EQ(node(coins, "popup")->getOpacity(), 0);
    EXPECT_EQ(node(coins, "digit1_2")->getOpacity(), 0);
    EXPECT_FLOAT_EQ(levelText->getPositionX(), restX);
}

TEST_F(CoinsTest, TheScorePopupShowsTheSceneCoinsAndNudgesShortCountsRightWhileShown) {
    // One and two digits move by 30 and three digits stay put, as the last row shows.
    const std::pair<int, float> cases[] = {{7, 30.f}, {42, 30.f}, {305, 0.f}};
    for (const auto& [count, shift] : cases) {
        SCOPED_TRACE(count);
        auto* coins = addCoins();
        coins->setSceneCoins(count);
        const std::string digits = std::to_string(count);
        // The score's digits start at place 3, so 305 uses digit3_3, digit4_0 and digit5_5.
        engine::Node* first = node(coins, "digit3_" + digits.substr(0, 1));
        const float restX = first->getPositionX();
        coins->showScore();
        advance(0.7);
        EXPECT_FLOAT_EQ(first->getPositionX(), restX + shift);
        for (size_t i = 0; i < digits.size(); ++i)
            EXPECT_EQ(node(coins, "digit" + std::to_string(3 + i) + "_" + digits[i])->getOpacity(), 255);
        EXPECT_EQ(node(coins, "congratsText")->getOpacity(), 255);
        advance(4.0);
        EXPECT_FLOAT_EQ(first->getPositionX(), restX);
        EXPECT_EQ(first->getOpacity(), 0);
        // Each count gets a fresh layer, and the old one leaves the host so that they do not pile
        // up over the loop.
        coins->removeFromParent();
    }
    EXPECT_EQ(effectsPlayed("coins/sounds/1.mp3"), 0) << "the score popup has no sound";
}

TEST_F(CoinsTest, TheFlyingCoinPlaysItsSoundAndStopsItOnArrival) {
    auto* coins = addCoins();
    coins->updateCoins(5);
    EXPECT_EQ(coins->getTotalCoins(), 5);
    EXPECT_EQ(effectsPlayed("coins/sounds/coins.mp3"), 1);
    advance(2.5);
    int stops = 0;
    // Adds the comparison as 0 or 1 to count the stop calls; exactly one means the coin's sound is
    // neither left running nor stopped twice.
    for (const auto& call : engine::AudioEngine::instance()->calls()) stops += call.op == "stopEffect";
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(node(coins, "coin")->getOpacity(), 0);
}

}  // namespace
}  // namespace overlaytest
