// The level selection behind its entry banner.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "levels/LevelTable.h"
#include "shell_fixture.h"

using namespace shelltest;

namespace {

// One test case: the node to tap and the class of the scene that must be running afterwards.
struct Board {
    std::string node;
    std::string level;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Board.
// Failures then print "select2 -> GamePlaySceneLevel2" instead of raw bytes.
void PrintTo(const Board& board, std::ostream* os) { *os << board.node << " -> " << board.level; }

// Board "select" + n of every row of the level table.
std::vector<Board> tableBoards() {
    std::vector<Board> boards;
    // A row with number 3 and class GamePlaySceneLevel3 becomes {"select3",
    // "GamePlaySceneLevel3"}.
    for (const LevelConfig& row : levelTable()) boards.push_back({"select" + std::to_string(row.number), row.className});
    return boards;
}

// The four places the game's design fixes, in play order.
const Board kFourPlaces[] = {{"select1", "GamePlaySceneLevel1"}, {"select2", "GamePlaySceneLevel2"},
                             {"select3", "GamePlaySceneLevel3"}, {"select4", "GamePlaySceneLevel4"}};

class SelectionBoards : public ::testing::TestWithParam<Board> {};

// A failed ASSERT leaves only this helper, not the calling test, which goes on with its next line.
void openSelection(harness::Game& game) {
    launchToMenu(game);
    playToSelection(game);
    ASSERT_EQ(game.sceneClass(), "GamePlaySceneSelection");
}

}  // namespace

TEST(Selection, RefusesTapsUntilTheBannerIsClosedAndThePollHasSeenIt) {
    // The preset "true" is what an earlier run would leave. Entering the screen has to reset it,
    // or the boards would open before the banner is closed.
    harness::Game game(freshInstall({{"BigBannerCross", "bool", "true"}}));
    openSelection(game);
    game.advance(3.0);  // boards are enabled by now
    game.tap("select1");
    // An accepted tap is unclaimed too, as further down, so the unchanged scene and the log line
    // are what show the refusal.
    EXPECT_FALSE(game.lastTouchClaimed());
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelection");
    EXPECT_TRUE(game.sawLog("D/game:  __ 1  __ e = 1"));

    game.tap("BigBannerland/cross");
    EXPECT_EQ(game.storeValue("BigBannerCross"), "true");
    // The key already reads true, but 0.1 s is too short for the next poll step, so the screen
    // still counts as busy.
    game.advance(0.1);
    game.tap("select1");
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelection") << "still busy until the next poll step";

    // With the 0.1 s above this makes 2.1 s since the banner closed, the same wait as in
    // closeBanner.
    game.advance(2.0);
    game.tap("select2");
    EXPECT_FALSE(game.lastTouchClaimed());
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel2");
}

TEST_P(SelectionBoards, EachBoardLeadsToItsLevel) {
    harness::Game game(freshInstall());
    openSelection(game);
    closeBanner(game);
    game.tap(GetParam().node);
    EXPECT_FALSE(game.lastTouchClaimed());
    EXPECT_TRUE(game.sawSound("sounds/selection.mp3"));
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), GetParam().level);
}

// One test per table row, named after its node. GoogleTest needs unique names, so two rows must
// not share a number.
INSTANTIATE_TEST_SUITE_P(EveryLevel, SelectionBoards, ::testing::ValuesIn(tableBoards()),
                         [](const auto& info) { return info.param.node; });

TEST(Selection, TheFirstFourBoardsLeadToTheFourPlaces) {
    const std::vector<Board> boards = tableBoards();
    // Ends the test before the loop could index past a shorter table; further levels after the
    // fourth are allowed.
    ASSERT_GE(boards.size(), std::size(kFourPlaces));
    for (size_t i = 0; i < std::size(kFourPlaces); ++i) {
        EXPECT_EQ(boards[i].node, kFourPlaces[i].node);
        EXPECT_EQ(boards[i].level, kFourPlaces[i].level);
    }
}

TEST(Selection, HomeLeadsBackToTheMenuAndOtherTapsAreClaimed) {
    harness::Game game(freshInstall());
    openSelection(game);
    closeBanner(game);
    game.tap(engine::Vec2(480, 600));
    EXPECT_TRUE(game.lastTouchClaimed());
    game.tap("homeButton");
    EXPECT_FALSE(game.lastTouchClaimed());
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), "MainMenu");
}

TEST(Selection, MoreGamesKeepsTheScreenBusyUntilItsKeyReadsTrue) {
    harness::Game game(freshInstall());
    openSelection(game);
    closeBanner(game);
    game.tap("apppromotionbtn");
    EXPECT_NE(game.find("GamePlay"), nullptr);
    game.tap("select3");
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelection");
    // Setting the key by hand frees the screen without closing the promotion itself; the 2.1 s
    // give the poll time to read it.
    engine::UserDefault::instance()->setBoolForKey("MoreAppClick", true);
    game.advance(2.1);
    game.tap("select3");
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel3");
}

TEST(Selection, ShowsTheSoundButtonAndTheBannerOnEveryEntry) {
    harness::Game game(freshInstall());
    openSelection(game);
    ASSERT_NE(game.find("soundButtonMenu"), nullptr);
    EXPECT_TRUE(game.find("soundButtonMenu")->isVisible());
    EXPECT_EQ(game.storeValue("BigBannerCross"), "false");
    EXPECT_NE(game.find("BigBannerPromotion"), nullptr);
}

TEST(Selection, ItsIntroStartsOnlyWhenTheHalfSecondFadeIsOver) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    game.tap("playBtn");
    // Three points around the end of the fade: at 1.5 s it is running, at 1.9 s the intro is still
    // silent, at 2.1 s both the fade is over and the intro sound has played. playToSelection waits
    // the same 2.1 s.
    game.advance(1.5);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelection");
    EXPECT_TRUE(engine::Director::instance()->isInTransition());
    game.advance(0.4);
    EXPECT_FALSE(game.sawSound("sounds/game-mode-choose.mp3"));
    game.advance(0.2);
    EXPECT_FALSE(engine::Director::instance()->isInTransition());
    EXPECT_TRUE(game.sawSound("sounds/game-mode-choose.mp3"));
}

TEST(Selection, TheExitPopupsNoReachesNoBoardBeneath) {
    harness::Game game(freshInstall());
    openSelection(game);
    closeBanner(game);
    game.back();
    game.advance(0.6);
    game.tap("exitMenu/no");
    EXPECT_TRUE(game.lastTouchClaimed()) << "the screen beneath hears the tap";
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelection");
    // The promotion node would exist here if the tap on "no" had also reached the button for more
    // games.
    EXPECT_EQ(game.find("GamePlay"), nullptr);
    EXPECT_EQ(game.storeValue("exitVisible"), "false");
}
