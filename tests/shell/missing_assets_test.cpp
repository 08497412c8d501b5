// The real game on a copy of its assets with one packaged file missing, one kind of asset a row: a
// strict run (tests, scripts) stops with a line naming the file; a player's lenient run says so once
// at warn, naming it, and plays on, twice through the menu, the selection and back.
#include <gtest/gtest.h>

#include "shell/Coins.h"
#include "shell_fixture.h"

using namespace shelltest;

namespace {

struct MissingAsset {
    const char* label;
    const char* file;
    const char* kind;  // as the line names it
    std::string line() const { return std::string(kind) + " \"" + file + "\" is not found in the search path"; }
};

// The coin counter is the game's only user of sprite sheets and its own font; no screen shows it,
// so the player's run puts it over the menu.
void showCoins(harness::Game& game) {
    Coins* coins = Coins::createCoins();
    game.screenLayer()->addChild(coins, 40);
    coins->updateCoins(1);
    coins->showLevel();
    game.advance(2.0);
}

// Twice: the menu and its intro, the coin counter, play, the selection and its banner, home.
std::vector<std::string> playTheMenuTwice(harness::Game& game) {
    std::vector<std::string> screens;
    launchToMenu(game);
    for (int lap = 0; lap < 2; ++lap) {
        finishMenuIntro(game);
        if (lap == 0) acknowledgeCookies(game);
        showCoins(game);
        playToSelection(game);
        screens.push_back(game.sceneClass());
        closeBanner(game);
        game.tap("homeButton");
        game.advance(0.6);
        screens.push_back(game.sceneClass());
    }
    return screens;
}

class MissingPackagedAsset : public ::testing::TestWithParam<MissingAsset> {
protected:
    harness::Options runOn(const ResourcesWithout& resources, bool strict) const {
        harness::Options options = freshInstall();
        options.resourceRoot = resources.path();
        options.strictAssets = strict;
        return options;
    }
    static int linesWith(const harness::Game& game, const std::string& start, const std::string& text) {
        int n = 0;
        for (const std::string& line : game.logLines()) n += line.rfind(start, 0) == 0 && line.find(text) != std::string::npos;
        return n;
    }
};

TEST_P(MissingPackagedAsset, StopsAStrictRunWithALineNamingTheFile) {
    const ResourcesWithout resources(GetParam().file);
    harness::Game game(runOn(resources, true));
    try {
        playTheMenuTwice(game);
        FAIL() << "the run went on";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().line());
    }
}

TEST_P(MissingPackagedAsset, ALenientRunSaysItOnceAtWarnAndPlaysOn) {
    const ResourcesWithout resources(GetParam().file);
    harness::Game game(runOn(resources, false));
    EXPECT_EQ(playTheMenuTwice(game),
              (std::vector<std::string>{"GamePlaySceneSelection", "MainMenu", "GamePlaySceneSelection", "MainMenu"}));
    EXPECT_EQ(linesWith(game, "W/engine: ", GetParam().line()), 1);
    EXPECT_EQ(linesWith(game, "E/", std::string("\"") + GetParam().file + "\""), 0);
    EXPECT_FALSE(game.sawSound(GetParam().file, false)) << "a missing sound plays nothing";
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, MissingPackagedAsset,
    ::testing::Values(MissingAsset{"picture", "soundOn.png", "picture"},
                      MissingAsset{"particle_file", "particles/moveParticle.plist", "particle file"},
                      MissingAsset{"scene_file", "Mainrateus.csb", "scene file"},
                      MissingAsset{"sound_effect", "sounds/selection.mp3", "sound"},
                      MissingAsset{"music", "bg.mp3", "music"},
                      MissingAsset{"sprite_sheet", "coins/text/countPlist.plist", "sprite sheet"},
                      MissingAsset{"sheet_picture", "coins/coinPlist.png", "picture"},
                      MissingAsset{"font", "coins/fonts/ARLRDBD_0.TTF", "font file"}),
    [](const ::testing::TestParamInfo<MissingAsset>& info) { return std::string(info.param.label); });

}  // namespace
