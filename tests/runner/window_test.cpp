// The game in an SDL window (SDL's dummy video driver, which can keep every presented frame as a
// picture): one draw and one present per game frame, the present path it asks SDL for, what F12
// says, and a link the system cannot open.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "run.h"
#include "window_services.h"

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

// A fresh working folder for one test: where the dummy driver writes its frames and F12 its
// screenshots; "data" is the game's writable folder.
struct ScratchFolder {
    ScratchFolder()
        : dir(fs::temp_directory_path() / ("window_test_" + std::to_string(::getpid()))), oldCwd(fs::current_path()) {
        fs::create_directories(dir / "data");
        fs::current_path(dir);
    }
    ~ScratchFolder() {
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }
    harness::Options gameOptions() const {
        harness::Options options;
        options.resourceRoot = GAME_RESOURCES_DIR;
        options.dataDir = (dir / "data").string();
        return options;
    }
    const fs::path dir, oldCwd;
};

class WindowTest : public ::testing::TestWithParam<PresentCase> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        if (GetParam().userHint) setenv("SDL_FRAMEBUFFER_ACCELERATION", GetParam().userHint, 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
    int presentedFrames() const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder.dir)) n += entry.path().extension() == ".bmp";
        return n;
    }
    ScratchFolder folder;
};

// Ends the window's loop as closing the window would.
void requestQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// Should the loop never see what ends a test, it still ends.
int runWindowForAWhile(const harness::Options& options) {
    const SDL_TimerID guard = SDL_AddTimer(20000, [](Uint32, void*) -> Uint32 { requestQuit(); return 0; }, nullptr);
    const int status = desktop::runWindow(options, std::nullopt, desktop::Options{});
    SDL_RemoveTimer(guard);
    return status;
}

TEST_P(WindowTest, EachGameFrameIsDrawnAndPresentedOnceThroughThePathAsked) {
    constexpr int kFrames = 12;
    int frames = 0;
    std::string hint = "(unset)";
    harness::Options options = folder.gameOptions();
    options.afterFrame = [&] {
        if (++frames != kFrames) return;
        if (const char* h = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) hint = h;
        requestQuit();
    };
    EXPECT_EQ(runWindowForAWhile(options), 0);

    // The loop plays the frame in which it sees the close; the launch frame comes before it shows.
    EXPECT_EQ(frames, kFrames + 1);
    EXPECT_EQ(presentedFrames(), kFrames);
    EXPECT_EQ(hint, GetParam().expectedHint);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowTest,
                         ::testing::Values(PresentCase{"WithoutOpenGLByDefault", nullptr, "0"},
                                           PresentCase{"AsTheUserSays", "1", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard output as a redirected console has it: only what was flushed has reached the file.
class ConsoleHeldUntilFlushed : public std::stringbuf {
public:
    ConsoleHeldUntilFlushed() : old_(std::cout.rdbuf(this)) {}
    ~ConsoleHeldUntilFlushed() override { std::cout.rdbuf(old_); }
    std::string flushed;

private:
    int sync() override {
        flushed = str();
        return 0;
    }
    std::streambuf* old_;
};

TEST(WindowScreenshot, F12SaysWhereItWroteWhileTheGameRuns) {
    ScratchFolder folder;
    ConsoleHeldUntilFlushed console;
    std::string shownWhileRunning;
    int frames = 0;
    harness::Options options = folder.gameOptions();
    options.afterFrame = [&] {
        ++frames;
        if (frames == 3) {
            SDL_Event f12{};
            f12.type = SDL_KEYDOWN;
            f12.key.state = SDL_PRESSED;
            f12.key.keysym.sym = SDLK_F12;
            SDL_PushEvent(&f12);
        }
        if (frames == 6) {
            shownWhileRunning = console.flushed;
            requestQuit();
        }
    };
    EXPECT_EQ(runWindowForAWhile(options), 0);
    EXPECT_NE(shownWhileRunning.find("screenshot written to screenshot-"), std::string::npos) << console.str();
}

// A link the system cannot open (no browser) is not dropped without a word.
TEST(WindowServices, ALinkTheSystemCannotOpenIsSaidWithTheReason) {
    desktop::WindowServices services([](const char*) {
        SDL_SetError("no browser at hand");
        return -1;
    });
    const size_t before = engine::Log::instance().lines().size();
    EXPECT_FALSE(services.openURL("https://example.com/more-games"));
    const std::vector<std::string> lines = engine::Log::instance().lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), "W/engine: could not open the link \"https://example.com/more-games\": no browser at hand");
}

}  // namespace
