// The game in an SDL window: the mouse is the finger, Escape and Backspace are the back key, F12
// writes a screenshot, and frames are paced at the director's interval.
#include <SDL.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <string>

#include "engine/audio_sdl.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/render_sdl.h"
#include "run.h"
#include "window_input.h"
#include "window_services.h"

namespace desktop {
namespace {

std::atomic<bool> exitRequested{false};
std::atomic<int> exitStatus{0};

struct SdlSession {
    SdlSession() { ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; }
    ~SdlSession() { SDL_Quit(); }
    bool ok;
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// The frame is drawn in software; under X, SDL would by default hand it to the screen through
// OpenGL, which where OpenGL is itself software (Mesa under Xvfb) costs three times the CPU and
// memory of showing it directly. The user's SDL_FRAMEBUFFER_ACCELERATION still decides.
void presentWithoutOpenGL() { SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT); }

engine::GLView* view() { return engine::Director::instance()->getOpenGLView(); }

class WindowLoop {
public:
    WindowLoop(harness::Game& game, SDL_Window* window, engine::SdlRenderer& renderer)
        : game_(game), input_(window), renderer_(renderer) {}

    harness::WindowInput& input() { return input_; }

    // Runs until the window closes or the game ends itself; returns the exit status.
    int run() {
        while (!input_.quitRequested() && !exitRequested && !engine::Director::instance()->isEnded()) {
            const Uint64 start = SDL_GetPerformanceCounter();
            for (SDL_Event e; SDL_PollEvent(&e);) input_.handle(e);
            if (input_.takeScreenshotRequest()) screenshot();
            game_.frames(1);
            draw();
            pace(start);
        }
        return exitRequested ? exitStatus.load() : 0;
    }

    void draw() {
        harness::Game::renderFrame(renderer_);
        renderer_.present();
    }

private:
    // What the window shows now, at the window's size.
    void screenshot() {
        const std::string name =
            "screenshot-" + std::to_string(engine::Director::instance()->getTotalFrames()) + ".png";
        if (renderer_.savePNG(name)) sayScreenshotWritten(name);
    }

    void pace(Uint64 start) {
        const double interval = harness::Game::frameInterval();
        const double spent = double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
        if (spent < interval) SDL_Delay(Uint32((interval - spent) * 1000.0));
    }

    harness::Game& game_;
    harness::WindowInput input_;
    engine::SdlRenderer& renderer_;
};

}  // namespace

bool WindowServices::openURL(const std::string& url) {
    if (open_(url.c_str()) == 0) return true;
    engine::logWarn("engine", "could not open the link \"%s\": %s", engine::printable(url).c_str(),
                    engine::printable(SDL_GetError()).c_str());
    return false;
}

void WindowServices::exitProcess(int status) {
    exitStatus = status;
    exitRequested = true;
}

int runWindow(harness::Options harnessOptions, const std::optional<harness::Script>& script, const Options& options) {
    SdlSession sdl;
    if (!sdl.ok) {
        std::cerr << "game: no display available (" << SDL_GetError() << "); run with --headless\n";
        return 2;
    }
    std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow(
        "Cleaning game", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 640, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
    if (!window) {
        std::cerr << "game: cannot open a window (" << SDL_GetError() << "); run with --headless\n";
        return 2;
    }
    presentWithoutOpenGL();
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createForWindow(window.get());
    if (!renderer) return 2;

    int status = 0;
    try {
        std::unique_ptr<WindowLoop> loop;
        harnessOptions.services = [] { return std::make_unique<WindowServices>(); };
        harnessOptions.atLaunch = [] { engine::AudioEngine::instance()->setBackend(engine::createSdlAudioBackend()); };
        // A script in a window is played at full speed, each frame shown; without one the loop
        // draws each frame itself.
        if (script)
            harnessOptions.afterFrame = [&] {
                if (!loop) return;
                SDL_PumpEvents();
                loop->draw();
            };
        harness::Game game(std::move(harnessOptions));
        loop = std::make_unique<WindowLoop>(game, window.get(), *renderer);
        game.launch();
        if (engine::GLView* v = view()) {
            const engine::Size frame = v->getFrameSize();
            SDL_SetWindowSize(window.get(), int(frame.width), int(frame.height));
        }
        SDL_ShowWindow(window.get());
        loop->input().noteWindowSize();
        if (script) {
            script->run(game, std::cout);
            status = finishRun(game, options) ? 0 : 1;
        } else {
            status = loop->run();
            if (!finishRun(game, options)) status = status ? status : 1;
        }
    } catch (const harness::ScriptError& e) {
        std::cerr << options.script << ':' << e.line << ": " << e.reason << '\n';
        status = 1;
    } catch (const std::exception& e) {
        std::cerr << "game: " << e.what() << '\n';
        status = 1;
    }
    renderer.reset();
    return status;
}

}  // namespace desktop
