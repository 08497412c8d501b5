// The SDL renderer of the window and of headless screenshots (software either way), in file order:
//   constants, packColor                  texture format, text cache size, offscreen texture budget
//   SdlRendererImpl                       the class: its SDL renderer and target, texture and text caches
//   createForWindow, createOffscreen      making one (window: keeps undrawn textures 120 frames;
//                                         offscreen: a 4 MiB texture budget); constructor, destructor
//   targetWidth ... present               a frame: target size, the director's scene or one tree,
//                                         exact-fit scale, begin, end, present
//   readPixels, savePNG                   the frame read back (screenshots, golden pictures)
//   toTarget, fillQuad                    design space (y up) to target pixels; a textured quad
//   textureFor ... releaseTexturesIf      the texture cache: upload in bands, last drawn, the budget
//   drawTexture ... drawRect              pictures (upright ones blitted, turned ones as quads, those out
//                                         of view skipped), boxes filled or outlined
//   font, textTexture, drawText           labels: fonts by size, cached text textures
#include "engine/render_sdl.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/sprite.h"

namespace engine {
namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The software renderer blits fastest between surfaces of its own format.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;
constexpr size_t kMaxCachedTexts = 256;
constexpr uint64_t kWindowKeepsUndrawnFrames = 120;
// Offscreen frames are few (screenshots), so their pictures need not all be textures at once.
constexpr size_t kOffscreenTextureBudget = 4u << 20;
// Pictures are converted to the texture's format a band of rows at a time, so an upload never
// needs a second full-size buffer.
constexpr int kUploadBandBytes = 256 * 1024;

// Textures remember which renderer uploaded them; a new renderer never trusts an older handle.
std::atomic<uint64_t> nextGeneration{1};

uint32_t packColor(Color4B c) {
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
}

}  // namespace

class SdlRendererImpl final : public SdlRenderer {
public:
    // A window draws every frame: a picture hidden for a moment keeps its texture. Offscreen frames
    // are drawn far apart (screenshots), each of its own screen: only the last frame's stay.
    SdlRendererImpl(SDL_Renderer* renderer, SDL_Surface* surface, uint64_t keepUndrawnFrames, size_t textureBudget);
    ~SdlRendererImpl() override;
    SdlRendererImpl(const SdlRendererImpl&) = delete;
    SdlRendererImpl& operator=(const SdlRendererImpl&) = delete;

    void renderDirectorFrame() override;
    void renderFrame(Node* root) override;
    void present() override;
    bool savePNG(const std::string& path) override;
    std::vector<uint8_t> readPixels(int& width, int& height) override;

    int targetWidth() const override;
    int targetHeight() const override;
    void setDesignSize(Size design) override { design_ = design; }
    SDL_Renderer* sdl() const override { return renderer_; }

    size_t cachedTextureCount() const override { return textures_.size(); }
    size_t cachedTextureBytes() const override { return textureBytes_; }
    uint64_t textureUploads() const override { return uploads_; }
    void setTextureBudget(size_t bytes) override { textureBudget_ = bytes; }

    void drawTexture(Texture2D* texture, const Rect& src, const Size& size, const AffineTransform& world,
                     Color3B color, uint8_t opacity, bool flipX, bool flipY, bool additive) override;
    void drawRect(const Rect& rect, const AffineTransform& world, Color4B color, bool filled) override;
    void drawText(const std::string& text, Vec2 nodePos, float size, const AffineTransform& world,
                  Color4B color) override;

private:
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
    uint64_t keepUndrawnFrames_;
    size_t textureBudget_;  // bytes of textures held at once; 0: no limit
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

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        logError("renderer: no software renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlRendererImpl>(r, nullptr, kWindowKeepsUndrawnFrames, 0);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTextureFormat);
    if (!surface) {
        logError("renderer: no offscreen surface %dx%d: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        logError("renderer: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SdlRendererImpl>(r, surface, 1, kOffscreenTextureBudget);
}

SdlRendererImpl::SdlRendererImpl(SDL_Renderer* renderer, SDL_Surface* surface, uint64_t keepUndrawnFrames,
                                 size_t textureBudget)
    : renderer_(renderer),
      surface_(surface),
      generation_(nextGeneration++),
      keepUndrawnFrames_(keepUndrawnFrames),
      textureBudget_(textureBudget) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (TTF_Init() != 0) logError("renderer: fonts unavailable: %s", TTF_GetError());
}

SdlRendererImpl::~SdlRendererImpl() {
    for (auto& cached : textures_) {
        if (cached.owner->rendererGeneration == generation_) cached.owner->rendererHandle = nullptr;
        SDL_DestroyTexture(cached.texture);
    }
    textures_.clear();
    for (auto& [key, text] : texts_) SDL_DestroyTexture(text.texture);
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    TTF_Quit();
}

int SdlRendererImpl::targetWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRendererImpl::targetHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlRendererImpl::renderDirectorFrame() {
    beginFrame();
    engine::renderFrame(*this);
    endFrame();
}

void SdlRendererImpl::renderFrame(Node* root) {
    beginFrame();
    if (root) renderTree(root, *this);
    endFrame();
}

void SdlRendererImpl::beginFrame() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // Exact fit: x and y stretch independently, whatever the window's shape.
    scaleX_ = design_.width > 0 ? float(w) / design_.width : 1.f;
    scaleY_ = design_.height > 0 ? float(h) / design_.height : 1.f;
    targetW_ = w;
    targetH_ = h;
    // Pictures that went since the last frame make room before this frame uploads its own; a
    // headless run draws only its screenshot frames, each after a screen of its own.
    releaseUnusedTextures();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

void SdlRendererImpl::endFrame() {
    SDL_RenderFlush(renderer_);
    ++frames_;
    // Every frame: a headless run draws only its screenshot frames, and each may follow a purge.
    releaseUnusedTextures();
}

void SdlRendererImpl::present() { SDL_RenderPresent(renderer_); }

std::vector<uint8_t> SdlRendererImpl::readPixels(int& width, int& height) {
    SDL_RenderFlush(renderer_);
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        logError("renderer: reading pixels failed: %s", SDL_GetError());
        rgba.clear();
    }
    return rgba;
}

bool SdlRendererImpl::savePNG(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba = readPixels(w, h);
    if (rgba.empty()) return false;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        logError("renderer: screenshot surface failed: %s", SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) logError("renderer: cannot write screenshot %s: %s", path.c_str(), IMG_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

SDL_FPoint SdlRendererImpl::toTarget(const AffineTransform& world, Vec2 nodePoint) const {
    const Vec2 d = world.apply(nodePoint);
    // Design space has y up; the target has y down.
    return SDL_FPoint{d.x * scaleX_, float(targetH_) - d.y * scaleY_};
}

void SdlRendererImpl::fillQuad(SDL_Texture* texture, const SDL_FPoint corners[4], const SDL_FPoint uv[4],
                           SDL_Color color) {
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{corners[i], color, uv[i]};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

SDL_Texture* SdlRendererImpl::textureFor(Texture2D* texture) {
    if (texture->rendererHandle && texture->rendererGeneration == generation_) {
        markDrawn(texture);
        return static_cast<SDL_Texture*>(texture->rendererHandle);
    }
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const std::vector<uint8_t>& rgba = texture->pixels();
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) return nullptr;
    const size_t bytes = rgba.size();
    makeRoomFor(bytes);
    SDL_Texture* t = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        logError("renderer: cannot upload %s: %s", texture->getName().c_str(), SDL_GetError());
        return nullptr;
    }
    upload(t, rgba.data(), w, h);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    texture->rendererHandle = t;
    texture->rendererGeneration = generation_;
    ++uploads_;
    textures_.push_back({RefPtr<Texture2D>(texture), t, frames_, ++uses_, bytes});
    textureBytes_ += bytes;
    // The texture now holds the pixels; the picture decodes them again should another renderer ask.
    texture->releasePixels();
    return t;
}

void SdlRendererImpl::upload(SDL_Texture* t, const uint8_t* rgba, int w, int h) {
    const int pitch = w * 4;
    const int bandRows = std::clamp(kUploadBandBytes / pitch, 1, h);
    std::vector<uint8_t> band(size_t(bandRows) * size_t(pitch));
    for (int y = 0; y < h; y += bandRows) {
        const int rows = std::min(bandRows, h - y);
        SDL_ConvertPixels(w, rows, SDL_PIXELFORMAT_RGBA32, rgba + size_t(y) * size_t(pitch), pitch, kTextureFormat,
                          band.data(), pitch);
        const SDL_Rect area{0, y, w, rows};
        SDL_UpdateTexture(t, &area, band.data(), pitch);
    }
}

void SdlRendererImpl::markDrawn(Texture2D* texture) {
    // Most pictures of a frame were drawn in the frame before as well: look from the newest.
    for (auto it = textures_.rbegin(); it != textures_.rend(); ++it)
        if (it->owner.get() == texture) {
            it->lastDrawn = frames_;
            it->lastUse = ++uses_;
            return;
        }
}

// Pictures nobody but this cache holds any more are dropped, so a long session does not keep every
// label and downloaded image it ever showed; so are pictures not drawn for a while, whose pixels the
// texture cache can decode again.
void SdlRendererImpl::releaseUnusedTextures() {
    releaseTexturesIf([this](const CachedTexture& c) {
        return c.owner->getReferenceCount() == 1 || frames_ - c.lastDrawn > keepUndrawnFrames_;
    });
}

// Over the budget, what was drawn so far goes onto the target and the oldest textures make room;
// a picture drawn again later is uploaded again.
void SdlRendererImpl::makeRoomFor(size_t bytes) {
    if (textureBudget_ == 0 || textureBytes_ + bytes <= textureBudget_) return;
    SDL_RenderFlush(renderer_);
    std::vector<const CachedTexture*> byUse;
    for (const CachedTexture& c : textures_) byUse.push_back(&c);
    std::sort(byUse.begin(), byUse.end(), [](auto* a, auto* b) { return a->lastUse < b->lastUse; });
    // The least recently drawn go first, until the new one fits.
    uint64_t lastEvicted = 0;
    size_t left = textureBytes_ + bytes;
    for (const CachedTexture* c : byUse) {
        if (left <= textureBudget_) break;
        left -= c->bytes;
        lastEvicted = c->lastUse;
    }
    releaseTexturesIf([&](const CachedTexture& c) { return c.lastUse <= lastEvicted; });
}

template <typename Pred>
void SdlRendererImpl::releaseTexturesIf(Pred pred) {
    auto release = [&](CachedTexture& c) {
        if (!pred(c)) return false;
        if (c.owner->rendererGeneration == generation_) c.owner->rendererHandle = nullptr;
        SDL_DestroyTexture(c.texture);
        textureBytes_ -= c.bytes;
        return true;
    };
    textures_.erase(std::remove_if(textures_.begin(), textures_.end(), release), textures_.end());
}

void SdlRendererImpl::drawTexture(Texture2D* texture, const Rect& src, const Size& size, const AffineTransform& world,
                              Color3B color, uint8_t opacity, bool flipX, bool flipY, bool additive) {
    if (!texture || opacity == 0 || size.width <= 0 || size.height <= 0) return;
    const SDL_FPoint corners[4] = {toTarget(world, {0, 0}), toTarget(world, {size.width, 0}),
                                   toTarget(world, {size.width, size.height}), toTarget(world, {0, size.height})};
    // A picture parked out of view (an overlay's leaving animation ends there) costs no texture.
    if (!coversTarget(corners)) return;
    SDL_Texture* t = textureFor(texture);
    if (!t) return;
    SDL_SetTextureBlendMode(t, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    float u0 = src.getMinX() / tw, u1 = src.getMaxX() / tw;
    float v0 = src.getMinY() / th, v1 = src.getMaxY() / th;  // v0: the picture's top row
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    if (world.b == 0 && world.c == 0) {
        drawUpright(t, src, corners, color, opacity, (world.a < 0) != flipX, (world.d < 0) != flipY);
        return;
    }
    const SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    fillQuad(t, corners, uv, SDL_Color{color.r, color.g, color.b, opacity});
}

bool SdlRendererImpl::coversTarget(const SDL_FPoint corners[4]) const {
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, corners[i].x), x1 = std::max(x1, corners[i].x);
        y0 = std::min(y0, corners[i].y), y1 = std::max(y1, corners[i].y);
    }
    return x1 > 0 && y1 > 0 && x0 < float(targetW_) && y0 < float(targetH_) && x1 > x0 && y1 > y0;
}

// Unrotated pictures take SDL's blitter, about twice as fast as triangles in software.
void SdlRendererImpl::drawUpright(SDL_Texture* t, const Rect& src, const SDL_FPoint corners[4], Color3B color,
                              uint8_t opacity, bool flipX, bool flipY) {
    const float x0 = std::min(corners[0].x, corners[2].x), x1 = std::max(corners[0].x, corners[2].x);
    const float y0 = std::min(corners[0].y, corners[2].y), y1 = std::max(corners[0].y, corners[2].y);
    const SDL_Rect from{int(std::lround(src.getMinX())), int(std::lround(src.getMinY())),
                        int(std::lround(src.size.width)), int(std::lround(src.size.height))};
    const SDL_FRect to{x0, y0, x1 - x0, y1 - y0};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(t, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t, opacity);
    SDL_RenderCopyExF(renderer_, t, &from, &to, 0, nullptr, SDL_RendererFlip(flip));
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
}

void SdlRendererImpl::drawRect(const Rect& rect, const AffineTransform& world, Color4B color, bool filled) {
    if (color.a == 0) return;
    const SDL_FPoint corners[4] = {toTarget(world, {rect.getMinX(), rect.getMinY()}),
                                   toTarget(world, {rect.getMaxX(), rect.getMinY()}),
                                   toTarget(world, {rect.getMaxX(), rect.getMaxY()}),
                                   toTarget(world, {rect.getMinX(), rect.getMaxY()})};
    if (filled) {
        const SDL_FPoint uv[4] = {};
        fillQuad(nullptr, corners, uv, SDL_Color{color.r, color.g, color.b, color.a});
        return;
    }
    const SDL_FPoint outline[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderDrawLinesF(renderer_, outline, 5);
}

TTF_Font* SdlRendererImpl::font(int pointSize) {
    auto it = fonts_.find(pointSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(kFontPath, pointSize);
    if (!f) logError("renderer: cannot open font %s: %s", kFontPath, TTF_GetError());
    fonts_[pointSize] = f;  // a failure is remembered too: one log line, not one a frame
    return f;
}

SDL_Texture* SdlRendererImpl::textTexture(const std::string& text, int pointSize, Color4B color, int& w, int& h) {
    const auto key = std::make_tuple(text, pointSize, packColor(color));
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frames_;
        w = it->second.w;
        h = it->second.h;
        return it->second.texture;
    }
    TTF_Font* f = font(pointSize);
    if (!f) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{color.r, color.g, color.b, 255});
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    w = s->w;
    h = s->h;
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    if (texts_.size() >= kMaxCachedTexts) {
        auto oldest = std::min_element(texts_.begin(), texts_.end(),
                                       [](auto& a, auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        SDL_DestroyTexture(oldest->second.texture);
        texts_.erase(oldest);
    }
    texts_[key] = CachedText{t, w, h, frames_};
    return t;
}

void SdlRendererImpl::drawText(const std::string& text, Vec2 nodePos, float size, const AffineTransform& world,
                           Color4B color) {
    if (text.empty() || color.a == 0) return;
    int w = 0, h = 0;
    SDL_Texture* t = textTexture(text, std::max(1, int(std::lround(size))), color, w, h);
    if (!t) return;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // The text box sits with its bottom-left corner at nodePos, one design unit per glyph pixel.
    const float x0 = nodePos.x, y0 = nodePos.y, x1 = x0 + float(w), y1 = y0 + float(h);
    const SDL_FPoint corners[4] = {toTarget(world, {x0, y0}), toTarget(world, {x1, y0}), toTarget(world, {x1, y1}),
                                   toTarget(world, {x0, y1})};
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    fillQuad(t, corners, uv, SDL_Color{255, 255, 255, color.a});
}

}  // namespace engine
