// A headless frame of 300 sprites drawn for a screenshot (the only time headless frames are drawn).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/src/render/sdl_renderer.h"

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

}  // namespace
