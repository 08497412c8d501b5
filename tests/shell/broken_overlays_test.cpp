// A player's (lenient) run with a damaged promotion scene file: the overlay that cannot build its
// close button counts as closed, so the screens beneath it never wait on it.
#include <gtest/gtest.h>

#include <fstream>

#include "shell_fixture.h"

using namespace shelltest;

namespace {

// The game's assets, linked one by one, with one file of the promotion folder replaced by garbage.
class DamagedResources : public ResourcesWithout {
public:
    explicit DamagedResources(const std::string& damagedFile) : ResourcesWithout(damagedFile) {
        std::ofstream(std::filesystem::path(path()) / damagedFile, std::ios::binary) << "not a scene file\n";
    }
};

harness::Options lenientRunOn(const DamagedResources& resources) {
    harness::Options options = freshInstall();
    options.resourceRoot = resources.path();
    options.strictAssets = false;
    return options;
}

bool loggedWarning(const harness::Game& game, const std::string& text) {
    for (const auto& line : game.logLines())
        if (line.rfind("W/game: ", 0) == 0 && line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(DamagedOverlays, ABannerWithoutItsCloseButtonHoldsUpNoScreen) {
    DamagedResources resources("promotion/BigBannerland.csb");
    harness::Game game(lenientRunOn(resources));
    launchToMenu(game);
    playToSelection(game);
    EXPECT_EQ(game.storeValue("BigBannerCross"), "true");
    EXPECT_TRUE(loggedWarning(game, "promotion/BigBannerland.csb"));
    game.advance(3.0);  // the boards' intro
    game.tap("select1");
    EXPECT_FALSE(game.lastTouchClaimed());
    game.advance(0.6);
    ASSERT_EQ(game.sceneClass(), "GamePlaySceneLevel1");
    game.advance(0.5);
    game.tap(engine::Vec2(480, 320));
    EXPECT_TRUE(game.lastTouchClaimed()) << "the level's own banner holds it up neither";
}

TEST(DamagedOverlays, AMoreGamesPageWithoutItsCloseButtonHoldsUpNoScreen) {
    DamagedResources resources("promotion/moreappPromotionland.csb");
    harness::Game game(lenientRunOn(resources));
    launchToMenu(game);
    playToSelection(game);
    closeBanner(game);
    game.tap("apppromotionbtn");
    EXPECT_EQ(game.storeValue("MoreAppClick"), "true");
    EXPECT_TRUE(loggedWarning(game, "promotion/moreappPromotionland.csb"));
    game.advance(2.1);
    game.tap("select3");
    game.advance(0.6);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel3");
}
