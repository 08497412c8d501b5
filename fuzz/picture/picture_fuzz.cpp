// A downloaded picture of arbitrary bytes through the engine's picture path: the file is saved
// where a download lands, a sprite is made from it and its pixels are decoded, as drawing does.
// No crash, no allocation past the fuzzer's limit, and the pixels always fill the texture's size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace {

// Never destroyed, so the removal at exit can still name it.
const std::string& downloadedFile() {
    static const std::string* path = [] {
        auto* p = new std::string("/tmp/fuzz_picture_" + std::to_string(getpid()) + ".png");
        std::atexit([] { std::remove(downloadedFile().c_str()); });
        return p;
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::instance().setEcho(false), true);
    (void)quiet;
    FILE* f = std::fopen(downloadedFile().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    engine::TextureCache::instance().removeAllTextures();

    engine::Sprite* sprite = engine::Sprite::create(downloadedFile());
    if (engine::Texture2D* texture = sprite ? sprite->getTexture() : nullptr) {
        const size_t expected = size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * 4;
        if (texture->pixels().size() != expected) std::abort();
    }
    engine::TextureCache::instance().removeAllTextures();
    engine::Log::instance().clear();
    engine::Director::instance()->mainLoop(0);  // drains what the load made
    return 0;
}
