/*
 * Draws text labels, frame animations and progress bars on top of the sprite and action classes. A
 * label turns its text into a texture through a shared table of open fonts and builds that texture
 * anew when its text or colour changes. The interval actions take their starting state in
 * startWithTarget and then turn a progress value t into a sprite frame or a percentage, so
 * startWithTarget has to come before update. A progress bar borrows the texture of its sprite and
 * draws a part of it.
 */
#include "engine/ui.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <map>

#include "../core/file_info.h"
#include "../core/packaged_asset.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/render.h"

namespace engine {
namespace {

// Fonts stay open until the process ends (or the runner resets it): a label is rebuilt each time
// its text changes.
std::map<std::pair<std::string, int>, TTF_Font*>& openFonts() {
    static std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    return fonts;
}

// The fonts are closed before SDL_ttf shuts down, since TTF_CloseFont needs the library running.
// Clearing the table matters on a process reset: a later openFont would otherwise hand out a
// closed font.
void closeFonts() {
    for (auto& [key, font] : openFonts())
        if (font) TTF_CloseFont(font);
    openFonts().clear();
    if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* openFont(const std::string& name, float size) {
    static const bool registered = (Platform::instance().onProcessReset(closeFonts), std::atexit(closeFonts), true);
    (void)registered;
    auto& fonts = openFonts();
    // Sizes are whole points, so 12.4 and 12 share one font; 0 becomes 1.
    const int points = std::clamp(int(std::lround(size)), 1, 512);
    const std::string path = core::findPackaged("font file", name).path;
    if (path.empty()) return nullptr;
    // Keyed by the resolved path, so two names that lead to the same file share a font.
    auto key = std::make_pair(path, points);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        logError("font engine: %s", TTF_GetError());
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), points);
    if (!font) logError("font file \"%s\" cannot be opened: %s", name.c_str(), TTF_GetError());
    // A failed open is stored as null too: the error is logged once for that path and size, and
    // the file is not tried again until the table is cleared.
    fonts[key] = font;
    return font;
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    auto* label = new Label();
    label->autorelease();
    label->text_ = text;
    label->font_ = fontFile;
    // An infinite or NaN size would have no meaningful rounding in openFont, so 12 replaces it.
    label->fontSize_ = std::isfinite(fontSize) ? fontSize : 12.f;
    label->rebuild();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void Label::setTextColor(Color4B c) {
    textColor_ = c;
    rebuild();
}

void Label::rebuild() {
    TTF_Font* font = openFont(font_, fontSize_);
    SDL_Surface* rendered = nullptr;
    if (font && !text_.empty())
        rendered = TTF_RenderUTF8_Blended(font, text_.c_str(), SDL_Color{textColor_.r, textColor_.g, textColor_.b, 255});
    SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);
    // No font, empty text or a failed rendering ends here. The label gets an empty 0 by 0 texture,
    // so that the previous text does not stay on screen.
    if (!rgba) {
        setTexture(Texture2D::createFromPixels("label:" + text_, 0, 0, {}));
        return;
    }
    std::vector<uint8_t> pixels(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one at a time because an SDL surface may pad them: pitch can be larger
        // than w * 4, while the texture data is packed tight.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        std::copy(row, row + size_t(rgba->w) * 4, pixels.begin() + ptrdiff_t(size_t(y) * size_t(rgba->w) * 4));
    }
    SDL_UnlockSurface(rgba);
    // The text was rendered with full alpha, so the colour's own alpha is applied here to the
    // fourth byte of each pixel. With a = 128, a glyph edge of 200 becomes 200 * 128 / 255 = 100.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = uint8_t(pixels[i] * textColor_.a / 255);
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    setTexture(Texture2D::createFromPixels("label:" + text_, w, h, std::move(pixels)));
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, double delayPerUnit) {
    auto* animation = new Animation();
    animation->autorelease();
    // Null frames are dropped, so Animate::update can use its entries without a check.
    for (SpriteFrame* f : frames)
        if (f) animation->frames.emplace_back(f);
    animation->delayPerUnit = delayPerUnit;
    return animation;
}

Animate* Animate::create(Animation* animation) {
    auto* animate = new Animate();
    animate->autorelease();
    animate->animation_ = animation;
    // The duration is fixed here: 4 frames at 0.1 give 0.4 seconds, and frames added to the
    // animation later do not lengthen it.
    animate->initWithDuration(animation ? double(animation->frames.size()) * animation->delayPerUnit : 0);
    return animate;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update sets a frame even when the action is run again.
    lastIndex_ = -1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_ || animation_->frames.empty()) return;
    const int count = int(animation_->frames.size());
    // With 4 frames, t = 0.5 gives frame 2. At t = 1 the product is 4, one past the end, and the
    // clamp keeps the last frame.
    const int index = std::clamp(int(std::floor(t * float(count))), 0, count - 1);
    if (index == lastIndex_) return;
    lastIndex_ = index;
    sprite->setSpriteFrame(animation_->frames[size_t(index)].get());
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    timer->autorelease();
    timer->sprite_ = sprite;
    timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The box takes the sprite's size at this moment; it does not follow the sprite afterwards.
    if (sprite) timer->setContentSize(sprite->getContentSize());
    return timer;
}

void ProgressTimer::setPercentage(float p) { percentage_ = std::clamp(std::isfinite(p) ? p : 0.f, 0.f, 100.f); }

void ProgressTimer::draw(Renderer& renderer, const DrawState& state) {
    Texture2D* texture = sprite_ ? sprite_->getTexture() : nullptr;
    if (!texture || percentage_ <= 0) return;
    Rect src(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    if (SpriteFrame* frame = sprite_->getSpriteFrame(); frame && !frame->rotated) src = frame->rect;
    const float part = percentage_ / 100.f;
    // The bar fills from its left edge: the left part of the picture over the left part of the box.
    src.size.width *= part;
    // Source and box shrink by the same factor, so the picture is cut and not squeezed: at 25
    // percent, an 80 pixel wide source and an 80 wide box both become 20.
    const Size size(getContentSize().width * part, getContentSize().height);
    renderer.drawTexture(texture, src, size, state.world, state.color, state.opacity, false, false, false);
}

ProgressTo* ProgressTo::create(double d, float percent) {
    auto* action = new ProgressTo();
    action->autorelease();
    action->initWithDuration(d);
    action->to_ = percent;
    return action;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    // The start value is read when the action starts, not when it is created, so the bar moves on
    // from wherever it stands by then.
    from_ = timer ? timer->getPercentage() : 0.f;
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.25 gives 35. Targets that are not a ProgressTimer are left alone.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * t);
}

}  // namespace engine
