// The game in an SDL window (SDL's dummy video driver, which can keep every presented frame as a
// picture): one draw and one present per game frame, and the present path it asks SDL for.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "run.h"

namespace desktop {
// The run's end work (screenshots, tree dumps) belongs to the command line, not to these tests.
bool finishRun(harness::Game&, const Options&) { return true; }
}  // namespace desktop

namespace {

namespace fs = std::filesystem;

struct PresentCase {
    const char* name;
    const char* userHint;  // SDL_FRAMEBUFFER_ACCELERATION in the environment; nullptr: unset
    const char* expectedHint;
};

class WindowTest : public ::testing::TestWithParam<PresentCase> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("window_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
        oldCwd = fs::current_path();
        fs::current_path(dir);  // where the dummy driver writes its frames
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        if (GetParam().userHint) setenv("SDL_FRAMEBUFFER_ACCELERATION", GetParam().userHint, 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }
    int presentedFrames() const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(dir)) n += entry.path().extension() == ".bmp";
        return n;
    }
    fs::path dir, oldCwd;
};

// Ends the window's loop as closing the window would.
void requestQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

TEST_P(WindowTest, EachGameFrameIsDrawnAndPresentedOnceThroughThePathAsked) {
    constexpr int kFrames = 12;
    int frames = 0;
    std::string hint = "(unset)";
    harness::Options options;
    options.resourceRoot = GAME_RESOURCES_DIR;
    options.dataDir = (dir / "data").string();
    options.afterFrame = [&] {
        if (++frames != kFrames) return;
        if (const char* h = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) hint = h;
        requestQuit();
    };
    // Should the loop never see the frames, it still ends.
    const SDL_TimerID guard = SDL_AddTimer(20000, [](Uint32, void*) -> Uint32 { requestQuit(); return 0; }, nullptr);
    EXPECT_EQ(desktop::runWindow(options, std::nullopt, desktop::Options{}), 0);
    SDL_RemoveTimer(guard);

    // The loop plays the frame in which it sees the close; the launch frame comes before it shows.
    EXPECT_EQ(frames, kFrames + 1);
    EXPECT_EQ(presentedFrames(), kFrames);
    EXPECT_EQ(hint, GetParam().expectedHint);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowTest,
                         ::testing::Values(PresentCase{"WithoutOpenGLByDefault", nullptr, "0"},
                                           PresentCase{"AsTheUserSays", "1", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
