// The level-end popup, opened over a real level the way a level's last stage opens it.
#include <gtest/gtest.h>

#include "shell/LevelUp.h"
#include "shell_fixture.h"

using namespace shelltest;

namespace {

// Enters level n from the selection, closes its banner and ends it at once, as its closing stage
// would.
LevelUp* endLevel(harness::Game& game, int n) {
    // There are two banners on the way, one over the selection and one over the level. Each must
    // be closed before the taps that follow can reach what lies beneath.
    launchToMenu(game);
    playToSelection(game);
    closeBanner(game);
    game.tap("select" + std::to_string(n));
    game.advance(0.6);
    closeBanner(game);
    auto* level = dynamic_cast<engine::Layer*>(game.screenLayer());
    // Callers assert that the result is not null before they use the popup.
    if (!level) return nullptr;
    LevelUp* popup = LevelUp::createLevelUp(nullptr, level, n);
    engine::Node* moreGames = popup->returnAppppromotion();
    // Only level 4 asks for the capture node, once before and once after the popup is shown. The
    // last level's test then checks that it is still hidden, with zero opacity and zero scale.
    if (n == 4) popup->returncapture();
    // As a child of the level, the popup can be found by paths that start with "LevelUp/". It is
    // attached before showLevel() runs.
    level->addChild(popup, 31);
    popup->showLevel();
    if (n == 4) popup->returncapture();
    EXPECT_TRUE(moreGames->isVisible());
    return popup;
}

// One way out of the popup: the level that ended, the button's node name below "LevelUp/", and the
// scene class expected afterwards.
struct Leave {
    int level;
    const char* button;
    const char* next;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Leave. Without it a failing row would be printed as raw bytes.
void PrintTo(const Leave& leave, std::ostream* os) {
    *os << "level " << leave.level << " " << leave.button << " -> " << leave.next;
}

class LevelUpButtons : public ::testing::TestWithParam<Leave> {};

}  // namespace

TEST(LevelUp, IgnoresTapsDuringTheRewardThenPlaysTheSelectionSoundOnEveryTap) {
    harness::Game game(freshInstall());
    ASSERT_NE(endLevel(game, 1), nullptr);
    game.frames(1);
    EXPECT_TRUE(game.sawSound("sounds/when-sparkles-drop.mp3"));
    // The reward still runs after 1.3 seconds and is over 0.1 seconds later. The two advances
    // bracket that moment, so a change to the reward's length shows up here.
    game.advance(1.3);
    // The way to the popup may have played this sound already, so the test compares counts and
    // does not ask whether it was heard at all.
    const int before = countSound(game, "sounds/selection.mp3");
    game.tap("LevelUp/home");
    EXPECT_EQ(countSound(game, "sounds/selection.mp3"), before);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel1");

    game.advance(0.1);
    EXPECT_TRUE(game.sawSound("sounds/congratulation.mp3"));
    // This point is near the screen's corner, away from the buttons: the sound belongs to the tap
    // itself, not to a button.
    game.tap(engine::Vec2(5, 620));
    EXPECT_EQ(countSound(game, "sounds/selection.mp3"), before + 1);
}

TEST_P(LevelUpButtons, LeadWhereTheySay) {
    harness::Game game(freshInstall());
    ASSERT_NE(endLevel(game, GetParam().level), nullptr);
    // 1.6 seconds outlasts the reward, during which taps are ignored.
    game.advance(1.6);
    game.tap(std::string("LevelUp/") + GetParam().button);
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), GetParam().next);
}

// The last argument builds test names such as "level3_next_btn". GoogleTest requires them to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    HomeReplayNext, LevelUpButtons,
    ::testing::Values(Leave{1, "home", "MainMenu"}, Leave{3, "replay", "GamePlaySceneLevel3"},
                      Leave{3, "next_btn", "GamePlaySceneLevel4"}, Leave{1, "next_btn", "GamePlaySceneLevel2"}),
    [](const auto& info) { return "level" + std::to_string(info.param.level) + "_" + info.param.button; });

TEST(LevelUp, TheLastLevelOffersNoNextAndShowsItsClosingText) {
    harness::Game game(freshInstall());
    LevelUp* popup = endLevel(game, 4);
    ASSERT_NE(popup, nullptr);
    game.advance(1.6);
    EXPECT_FALSE(game.find("LevelUp/next_btn")->isVisible());
    EXPECT_EQ(pictureOf(game.find("LevelUp/popup/Text")), "LevelUpReward/text2.png");
    engine::Node* capture = game.find("LevelUp/capture");
    EXPECT_FALSE(capture->isVisible());
    EXPECT_EQ(capture->getOpacity(), 0);
    EXPECT_EQ(capture->getScale(), 0.0f);

    // The hidden button is tapped where it stands, to show that it does not react either.
    game.tap("LevelUp/next_btn");
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel4");
    popup->runSceneNumber(5);  // there is no level 5: nothing happens
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel4");
}

TEST(LevelUp, MoreGamesLeavesTheButtonsLive) {
    harness::Game game(freshInstall());
    ASSERT_NE(endLevel(game, 2), nullptr);
    game.advance(1.6);
    game.tap("LevelUp/apppromotionbtn");
    EXPECT_EQ(game.storeValue("MoreAppClick"), "false");
    EXPECT_NE(game.find("LevelUp/GamePlay"), nullptr);
    // Replay is tapped with the more-games layer still open, so opening that layer must not
    // disable the popup's own buttons.
    game.tap("LevelUp/replay");
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel2");
}

TEST(LevelUp, EachMoreGamesTapOpensAnotherLayerAndStartsTheSoundAgain) {
    harness::Game game(freshInstall());
    LevelUp* popup = endLevel(game, 1);
    ASSERT_NE(popup, nullptr);
    popup->hideSoundBtn();  // the popup has no sound button: nothing happens
    game.advance(1.6);
    // Remembers where the record of sound calls stands, so the loop below looks only at those made
    // by the two taps.
    const auto stopsBefore = game.sounds().size();
    game.tap("LevelUp/apppromotionbtn");
    game.tap("LevelUp/apppromotionbtn");
    int layers = 0;
    for (engine::Node* child : popup->getChildren()) layers += child->getName() == "GamePlay";
    EXPECT_EQ(layers, 2);

    // Each tap: the selection sound, all effects stopped, the selection sound again.
    std::vector<std::string> ops;
    const auto calls = game.sounds();
    // Other calls are skipped, so an unrelated sound cannot disturb the order. Three entries
    // remain for each tap, six in all.
    for (size_t i = stopsBefore; i < calls.size(); ++i)
        if (calls[i].op == "stopAllEffects" || calls[i].file == "sounds/selection.mp3") ops.push_back(calls[i].op);
    EXPECT_EQ(ops, (std::vector<std::string>{"playEffect", "stopAllEffects", "playEffect", "playEffect",
                                             "stopAllEffects", "playEffect"}));
}
