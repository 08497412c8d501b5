// A headless frame of 300 sprites drawn for a screenshot (the only time headless frames are drawn),
// and the game's busiest frame in a window against the floor of filling its boxes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/render_sdl.h"
#include "engine/sprite.h"
#include "harness.h"
#include "levels/GamePlaySceneLevel1.h"

namespace {

using namespace engine;

constexpr int kSprites = 300;

Texture2D* blob(int size) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    const float r = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 4), p[2] = 160, p[3] = d < 1 ? 255 : 0;
        }
    return Texture2D::createFromPixels("blob", size, size, std::move(px));
}

// Sprites of 48 to 80 px across the design space, alpha-blended; `rotated` turns every one.
RefPtr<Scene> spriteField(bool rotated) {
    RefPtr<Scene> scene(Scene::create());
    Texture2D* small = blob(48);
    Texture2D* large = blob(80);
    for (int i = 0; i < kSprites; ++i) {
        Sprite* s = Sprite::create();
        s->setTexture(i % 2 ? small : large);
        s->setAnchorPoint(Vec2(0.5f, 0.5f));
        s->setPosition(Vec2(float((i * 97) % 960), float((i * 61) % 640)));
        s->setOpacity(uint8_t(128 + i % 128));
        if (rotated) s->setRotation(float(i * 7 % 360));
        scene->addChild(s);
    }
    AutoreleasePool::instance().drain();
    return scene;
}

void frameWithScreenshot(benchmark::State& state) {
    RefPtr<Scene> scene = spriteField(state.range(0) != 0);
    auto renderer = SdlRenderer::createOffscreen(960, 640);
    int w = 0, h = 0;
    for (auto _ : state) {
        renderer->renderFrame(scene.get());
        benchmark::DoNotOptimize(renderer->readPixels(w, h));
    }
    state.SetLabel(state.range(0) ? "300 sprites, rotated" : "300 sprites, upright");
}

BENCHMARK(frameWithScreenshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the busiest frame in a window

namespace windowed {

// The target boxes a frame fills, as the renderer places them (design space = the 960x640 window).
class BoxRecorder : public Renderer {
public:
    struct Box {
        SDL_FPoint corners[4];
        bool upright;
    };
    std::vector<Box> boxes;

    void drawTexture(Texture2D*, const Rect&, const Size& size, const AffineTransform& world, Color3B, uint8_t opacity,
                     bool, bool, bool) override {
        if (opacity > 0) add(world, Rect(0, 0, size.width, size.height));
    }
    void drawRect(const Rect& rect, const AffineTransform& world, Color4B color, bool filled) override {
        if (filled && color.a > 0) add(world, rect);
    }
    void drawText(const std::string&, Vec2, float, const AffineTransform&, Color4B) override {}

private:
    void add(const AffineTransform& world, const Rect& r) {
        const Vec2 p[4] = {world.apply({r.getMinX(), r.getMinY()}), world.apply({r.getMaxX(), r.getMinY()}),
                           world.apply({r.getMaxX(), r.getMaxY()}), world.apply({r.getMinX(), r.getMaxY()})};
        Box box{{}, world.b == 0 && world.c == 0};
        for (int i = 0; i < 4; ++i) box.corners[i] = SDL_FPoint{p[i].x, 640.f - p[i].y};
        boxes.push_back(box);
    }
};

// The floor: the same boxes, filled with a blended colour, then presented.
void fillBoxes(SDL_Renderer* r, const std::vector<BoxRecorder::Box>& boxes) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 200, 120, 60, 160);
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    for (const auto& box : boxes) {
        if (box.upright) {
            const float x0 = std::min(box.corners[0].x, box.corners[2].x), x1 = std::max(box.corners[0].x, box.corners[2].x);
            const float y0 = std::min(box.corners[0].y, box.corners[2].y), y1 = std::max(box.corners[0].y, box.corners[2].y);
            const SDL_FRect rect{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderFillRectF(r, &rect);
            continue;
        }
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{box.corners[i], SDL_Color{200, 120, 60, 160}, SDL_FPoint{0, 0}};
        SDL_RenderGeometry(r, nullptr, v, 4, indices, 6);
    }
    SDL_RenderPresent(r);
}

// The video driver for a real window: the user's SDL_VIDEODRIVER, else the display's own. With no
// display SDL would fall back to its offscreen driver (after libwayland's complaints on stderr) and
// this case would time that instead.
std::string windowDriver() {
    if (const char* chosen = SDL_getenv("SDL_VIDEODRIVER"); chosen && *chosen) return chosen;
    if (const char* x = SDL_getenv("DISPLAY"); x && *x) return "x11";
    if (const char* wayland = SDL_getenv("WAYLAND_DISPLAY"); wayland && *wayland) return "wayland";
    return "";
}

bool isWindowless(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

struct Window {
    Window() {
        const std::string driver = windowDriver();
        if (driver.empty()) {
            whyNot = "no display (DISPLAY and WAYLAND_DISPLAY unset); run it under xvfb-run";
            return;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            whyNot = std::string("no video driver for a window: ") + SDL_GetError();
            return;
        }
        initialised = true;
        if (isWindowless(SDL_GetCurrentVideoDriver())) {
            whyNot = std::string("SDL's video driver \"") + SDL_GetCurrentVideoDriver() + "\" shows no window";
            return;
        }
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);  // as the game's window
        window = SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 960, 640, 0);
        if (!window) whyNot = std::string("no window: ") + SDL_GetError();
    }
    ~Window() {
        if (window) SDL_DestroyWindow(window);
        if (initialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
    std::string whyNot;  // when there is no window
    bool initialised = false;
};

double secondsSince(Uint64 start) {
    return double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
}

// Goal: the room behind its entry banner (the busiest frame a player sees), drawn and presented in a
// window, within 1.2x of a blended fill of the same boxes presented in the same window.
void roomBehindBannerAgainstFill(benchmark::State& state) {
    Window win;
    if (!win.window) {
        state.SkipWithError(("skipped, no window: " + win.whyNot).c_str());
        return;
    }
    harness::Game game;
    game.launch();
    Director::instance()->replaceScene(GamePlaySceneLevel1::createScene());
    game.advance(1.5);  // in, with the banner come down over it
    if (!game.find("BigBannerPromotion")) {
        state.SkipWithError("the room's banner is not up");
        return;
    }
    auto renderer = SdlRenderer::createForWindow(win.window);
    BoxRecorder recorder;
    engine::renderFrame(recorder);
    harness::Game::renderFrame(*renderer);  // textures uploaded once, as in play
    renderer->present();

    double frameSeconds = 0, fillSeconds = 0;
    for (auto _ : state) {
        Uint64 start = SDL_GetPerformanceCounter();
        harness::Game::renderFrame(*renderer);
        renderer->present();
        frameSeconds += secondsSince(start);
        state.PauseTiming();
        start = SDL_GetPerformanceCounter();
        fillBoxes(renderer->sdl(), recorder.boxes);
        fillSeconds += secondsSince(start);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["frame_ms"] = 1000 * frameSeconds / n;
    state.counters["fill_ms"] = 1000 * fillSeconds / n;
    state.counters["ratio"] = frameSeconds / fillSeconds;
    state.counters["boxes"] = double(recorder.boxes.size());
    state.SetLabel(std::string("video driver ") + SDL_GetCurrentVideoDriver());
}

BENCHMARK(roomBehindBannerAgainstFill)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace windowed

}  // namespace
