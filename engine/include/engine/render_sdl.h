// The SDL2 renderer: draws the scene graph onto a window or, headless, onto an offscreen surface
// with SDL's software renderer. The 960x640 design space is stretched exactly onto the target.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class SdlRenderer : public Renderer {
public:
    // Draws into `window`; nullptr (with a log line) when SDL gives no renderer for it.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    // Draws onto an offscreen surface of width x height pixels.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    ~SdlRenderer() override = default;

    // A whole frame: the director's current one (with the fade), or the tree of `root`.
    virtual void renderDirectorFrame() = 0;
    virtual void renderFrame(Node* root) = 0;
    virtual void present() = 0;
    // Writes what was drawn last as a PNG; false (with a log line) on failure.
    virtual bool savePNG(const std::string& path) = 0;
    // RGBA8 pixels of the target, row 0 at the top.
    virtual std::vector<uint8_t> readPixels(int& width, int& height) = 0;

    virtual int targetWidth() const = 0;
    virtual int targetHeight() const = 0;
    virtual void setDesignSize(Size design) = 0;
    // For drawing straight through SDL (the benchmarks measure the frame against that floor).
    virtual SDL_Renderer* sdl() const = 0;

    // The texture cache, open to tests and benchmarks that watch its size.
    virtual size_t cachedTextureCount() const = 0;
    virtual size_t cachedTextureBytes() const = 0;
    virtual uint64_t textureUploads() const = 0;  // since creation
    // Bytes of textures held at once (0: no limit). Offscreen renderers have a small one: their frames
    // are screenshots, far apart, and need not hold every picture of a screen at once.
    virtual void setTextureBudget(size_t bytes) = 0;
};

}  // namespace engine
