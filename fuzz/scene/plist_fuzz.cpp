// A plist of arbitrary bytes: the reader, a particle system made from it and run, a sprite sheet.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "plist.h"

namespace {

// Empty overrides let draw() run all its own work on the particles without a window or graphics
// context.
struct NullRenderer : engine::Renderer {
    void drawTexture(engine::Texture2D*, const engine::Rect&, const engine::Size&, const engine::AffineTransform&,
                     engine::Color3B, uint8_t, bool, bool, bool) override {}
    void drawRect(const engine::Rect&, const engine::AffineTransform&, engine::Color4B, bool) override {}
    void drawText(const std::string&, engine::Vec2, float, const engine::AffineTransform&, engine::Color4B) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::instance().setEcho(false), true);
    (void)quiet;
    std::string error;
    auto value = engine::plist::parse(data, size, error);
    // Only bytes that parse to a dictionary are written to disk and given to the engine.
    if (!value || !value->isDict()) return 0;

    // The process id keeps parallel fuzzer processes from overwriting each other's file, and each
    // input reuses the one name.
    static const std::string path = "/tmp/fuzz_plist_" + std::to_string(getpid()) + ".plist";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    engine::ParticleSystem* ps = engine::ParticleSystem::create(path);
    NullRenderer renderer;
    // Five steps of 0.1 make half a second of simulated time, each drawn from a fresh DrawState.
    for (int i = 0; i < 5; ++i) {
        ps->update(0.1);
        ps->draw(renderer, engine::DrawState{});
    }
    // The update after the reset covers a restarted system too, not only a fresh one.
    ps->resetSystem();
    ps->update(0.05);
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(path, "fuzz.png");
    // The frame cache is a singleton, so frames left in it would carry over into the next input.
    engine::SpriteFrameCache::instance().removeSpriteFrames();
    engine::Log::instance().clear();
    engine::Director::instance()->mainLoop(0);
    return 0;
}
