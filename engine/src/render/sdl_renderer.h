// The SDL2 renderer: draws the scene graph onto a window or, headless, onto an offscreen surface
// with SDL's software renderer. The 960x640 design space is stretched exactly onto the target.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render.h"
#include "engine/ref.h"
#include "engine/sprite.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class SdlRenderer : public Renderer {
public:
    // Draws into `window` (nullptr: an offscreen surface of width x height pixels).
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // A whole frame: the director's current one (with the fade), or the tree of `root`.
    void renderDirectorFrame();
    void renderFrame(Node* root);
    void present();
    // Writes what was drawn last as a PNG; false (with a log line) on failure.
    bool savePNG(const std::string& path);
    // RGBA8 pixels of the target, row 0 at the top.
    std::vector<uint8_t> readPixels(int& width, int& height);

    int targetWidth() const;
    int targetHeight() const;
    void setDesignSize(Size design) { design_ = design; }
    SDL_Renderer* sdl() const { return renderer_; }
    uint64_t generation() const { return generation_; }
    size_t cachedTextureCount() const { return textures_.size(); }
    size_t cachedTextureBytes() const { return textureBytes_; }
    uint64_t textureUploads() const { return uploads_; }  // since creation
    // Bytes of textures held at once (0: no limit). Offscreen renderers have a small one: their frames
    // are screenshots, far apart, and need not hold every picture of a screen at once.
    void setTextureBudget(size_t bytes) { textureBudget_ = bytes; }

    void drawTexture(Texture2D* texture, const Rect& src, const Size& size, const AffineTransform& world,
                     Color3B color, uint8_t opacity, bool flipX, bool flipY, bool additive) override;
    void drawRect(const Rect& rect, const AffineTransform& world, Color4B color, bool filled) override;
    void drawText(const std::string& text, Vec2 nodePos, float size, const AffineTransform& world,
                  Color4B color) override;

private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    SDL_Texture* textureFor(Texture2D* texture);
    static void upload(SDL_Texture* t, const uint8_t* rgba, int w, int h);
    SDL_Texture* textTexture(const std::string& text, int pointSize, Color4B color, int& w, int& h);
    TTF_Font* font(int pointSize);
    void beginFrame();
    void endFrame();
    void releaseUnusedTextures();
    void markDrawn(Texture2D* texture);
    void makeRoomFor(size_t bytes);
    template <typename Pred>
    void releaseTexturesIf(Pred pred);
    SDL_FPoint toTarget(const AffineTransform& world, Vec2 nodePoint) const;
    bool coversTarget(const SDL_FPoint corners[4]) const;
    void drawUpright(SDL_Texture* t, const Rect& src, const SDL_FPoint corners[4], Color3B color, uint8_t opacity,
                     bool flipX, bool flipY);
    void fillQuad(SDL_Texture* texture, const SDL_FPoint corners[4], const SDL_FPoint uv[4], SDL_Color color);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen target, owned
    uint64_t generation_ = 0;
    Size design_{960, 640};
    float scaleX_ = 1, scaleY_ = 1;
    int targetW_ = 960, targetH_ = 640;
    uint64_t frames_ = 0;
    // A window draws every frame: a picture hidden for a moment keeps its texture. Offscreen frames
    // are drawn far apart (screenshots), each of its own screen: only the last frame's stay.
    uint64_t keepUndrawnFrames_ = 1;
    size_t textureBudget_ = 0;  // bytes of textures held at once; 0: no limit
    size_t textureBytes_ = 0;
    uint64_t uses_ = 0;
    uint64_t uploads_ = 0;

    struct CachedTexture {
        RefPtr<Texture2D> owner;
        SDL_Texture* texture;
        uint64_t lastDrawn;  // frame number
        uint64_t lastUse;    // draw call number
        size_t bytes;
    };
    std::vector<CachedTexture> textures_;
    std::map<int, TTF_Font*> fonts_;
    struct CachedText {
        SDL_Texture* texture;
        int w, h;
        uint64_t lastUsed;
    };
    std::map<std::tuple<std::string, int, uint32_t>, CachedText> texts_;
};

}  // namespace engine
