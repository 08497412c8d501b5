// A level whose scene files, pictures and particles are all missing still builds, takes touches and
// drags, names the missing files in the log and can be left through its home button.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/csb.h"
#include "engine/director.h"
#include "engine/store.h"
#include "harness.h"
#include "level_fixture.h"
#include "levels/LevelFrame.h"
#include "shell/ScreenKit.h"

using engine::Vec2;

class LevelWithoutAssets : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        emptyDir = std::filesystem::temp_directory_path() / ("levels-no-assets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(emptyDir);
        engine::CSLoader::clearCache();
    }
    // The empty stand-ins loaded here must not serve the tests that follow.
    void TearDown() override {
        engine::CSLoader::clearCache();
        std::filesystem::remove_all(emptyDir);
    }
    std::filesystem::path emptyDir;
};

TEST_P(LevelWithoutAssets, BuildsPlaysAndLeaves) {
    const int number = GetParam();
    harness::Options options;
    options.resourceRoot = emptyDir.string();
    options.strictAssets = false;
    harness::Game game(options);
    game.launch();
    engine::Director::instance()->replaceScene(screen::levelScene(number));
    game.advance(1);
    auto* level = dynamic_cast<LevelFrame*>(game.screenLayer());
    ASSERT_NE(level, nullptr) << game.sceneClass();
    // The banner has no close button to tap here: its close is written as the button would.
    engine::UserDefault::instance()->setBoolForKey("BigBannerCross", true);
    game.advance(2.1);
    ASSERT_EQ(level->busy, 0);
    for (int round = 0; round < 2; ++round) {
        for (float x = 0; x <= 960; x += 120)
            for (float y = 0; y <= 640; y += 120) {
                if (x < 80 && y < 200) continue;  // the button column: home and next leave the level
                game.drag(Vec2(x, y), Vec2(960 - x, 640 - y), 3);
            }
        game.advance(15);
    }
    EXPECT_TRUE(game.sawLog("Level" + std::to_string(number), false));
    game.tap(Vec2(31.5f, 99.38f));
    game.advance(1);
    EXPECT_EQ(game.sceneClass(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelWithoutAssets, ::testing::ValuesIn(levelNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); });
