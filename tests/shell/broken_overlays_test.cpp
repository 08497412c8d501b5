// A player's (lenient) run with a damaged promotion scene file: the overlay that cannot build its
// close button counts as closed, so the screens beneath it never wait on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell_fixture.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// The game's assets, linked one by one, with one file of the promotion folder replaced by garbage.
class DamagedResources {
public:
    explicit DamagedResources(const std::string& damagedFile) {
        std::string pattern = (fs::temp_directory_path() / "damaged-resources-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        linkEntries(harness::defaultResourceRoot(), root_, fs::path(damagedFile).parent_path());
        fs::remove(root_ / damagedFile);  // the link only: the game's own file stays whole
        std::ofstream(root_ / damagedFile, std::ios::binary) << "not a scene file\n";
    }
    ~DamagedResources() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string path() const { return root_.string(); }

private:
    // Links every entry of `from` into `to`, except the folder `copied`, whose entries are linked.
    static void linkEntries(const fs::path& from, const fs::path& to, const fs::path& copied) {
        for (const auto& entry : fs::directory_iterator(from)) {
            const fs::path name = entry.path().filename();
            if (name == copied) {
                fs::create_directory(to / name);
                linkEntries(entry.path(), to / name, {});
            } else {
                fs::create_symlink(entry.path(), to / name);
            }
        }
    }
    fs::path root_;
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
