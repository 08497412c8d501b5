#include "engine/sprite.h"

#include <set>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/render.h"
#include "file_info.h"
#include "internal.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace engine {

namespace {

constexpr int kPlaceholderSize = 64;
constexpr int kCheckerCell = 8;

// Names already reported missing: one line per picture, however often it is asked for.
std::set<std::string>& reportedNames() {
    static std::set<std::string> names;
    return names;
}

void reportUnreadable(const std::string& name, const char* why) {
    if (reportedNames().insert(name).second) logError("cannot load picture \"%s\": %s", name.c_str(), why);
}

std::vector<uint8_t> checkerPixels(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool magenta = ((x / kCheckerCell) + (y / kCheckerCell)) % 2 == 0;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    }
    return px;
}

}  // namespace

void core::forgetReportedTextures() { reportedNames().clear(); }

// ---------------------------------------------------------------- textures

Texture2D::~Texture2D() = default;

Texture2D* Texture2D::createFromFile(const std::string& name) {
    auto* t = new Texture2D();
    t->name_ = name;
    t->autorelease();
    const core::ResolvedFile file = core::resolveFile(name);
    if (file.path.empty()) {
        reportUnreadable(name, "no such file");
    } else if (const core::PictureSize size = core::pictureSize(file); size.width <= 0 || size.height <= 0) {
        t->path_ = file.path;
        reportUnreadable(name, "not a readable picture");
    } else {
        t->path_ = file.path;
        t->width_ = size.width;
        t->height_ = size.height;
        return t;
    }
    t->placeholder_ = true;
    t->width_ = t->height_ = kPlaceholderSize;
    return t;
}

Texture2D* Texture2D::createFromPixels(const std::string& name, int w, int h, std::vector<uint8_t> rgba) {
    auto* t = new Texture2D();
    t->name_ = name;
    t->width_ = std::max(0, w);
    t->height_ = std::max(0, h);
    rgba.resize(size_t(t->width_) * size_t(t->height_) * 4);
    t->pixels_ = std::move(rgba);
    t->decoded_ = true;
    t->autorelease();
    return t;
}

const std::vector<uint8_t>& Texture2D::pixels() {
    if (decoded_) return pixels_;
    decoded_ = true;
    if (!placeholder_) {
        int w = 0, h = 0, channels = 0;
        stbi_uc* data = stbi_load(path_.c_str(), &w, &h, &channels, 4);
        if (data && w == width_ && h == height_) {
            pixels_.assign(data, data + size_t(w) * size_t(h) * 4);
            stbi_image_free(data);
            return pixels_;
        }
        if (data) stbi_image_free(data);
        reportUnreadable(name_, "the picture's data is damaged");
    }
    pixels_ = checkerPixels(width_, height_);
    return pixels_;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.get();
    Texture2D* t = Texture2D::createFromFile(name);
    textures_[name] = t;
    return t;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (texture) textures_[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() { textures_.clear(); }

// ---------------------------------------------------------------- frames

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated, Vec2 offset,
                                 Size originalSize) {
    auto* f = new SpriteFrame();
    f->texture = texture;
    f->rect = rectInPixels;
    f->rotated = rotated;
    f->offset = offset;
    f->originalSize = originalSize.width > 0 && originalSize.height > 0 ? originalSize : rectInPixels.size;
    if (texture) f->name = texture->getName();
    f->autorelease();
    return f;
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    if (frame->name.empty() || (frame->texture && frame->name == frame->texture->getName())) frame->name = name;
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrames() { frames_.clear(); }

// ---------------------------------------------------------------- sprites

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->init();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = create();
    s->setTexture(file);
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* s = create();
    s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    Sprite* s = create();
    s->setSpriteFrame(name);
    return s;
}

void Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::instance().addImage(file));
    pictureName_ = file;
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) return;
    texture_ = texture;
    frame_.reset();
    pictureName_ = texture->getName();
    texRect_ = Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    setContentSize(texture->getContentSize());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = frame;
    texture_ = frame->texture;
    texRect_ = frame->rect;
    pictureName_ = frame->name;
    setContentSize(frame->originalSize);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName)) {
        setSpriteFrame(frame);
        return;
    }
    logError("no sprite frame named \"%s\"", frameName.c_str());
    // Show the placeholder so the gap is visible, under the name that was asked for.
    setTexture(Texture2D::createFromPixels(frameName, kPlaceholderSize, kPlaceholderSize,
                                           checkerPixels(kPlaceholderSize, kPlaceholderSize)));
}

void Sprite::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_) return;
    const Size content = getContentSize();
    const bool trimmedOrRotated = frame_ && (frame_->rotated || frame_->offset != Vec2() || texRect_.size != content);
    if (!trimmedOrRotated) {
        renderer.drawTexture(texture_.get(), texRect_, content, state.world, state.color, state.opacity, flipX_,
                             flipY_, additive_);
        return;
    }
    // A sheet frame: flips act on the whole picture, the trimmed rect sits centred in it (plus the
    // frame's offset), and a rotated frame lies on its side in the sheet (turned clockwise).
    AffineTransform flip;
    flip.a = flipX_ ? -1.f : 1.f;
    flip.d = flipY_ ? -1.f : 1.f;
    flip.tx = flipX_ ? content.width : 0.f;
    flip.ty = flipY_ ? content.height : 0.f;
    const float w = texRect_.size.width, h = texRect_.size.height;
    AffineTransform place;
    place.tx = (content.width - w) * 0.5f + frame_->offset.x;
    place.ty = (content.height - h) * 0.5f + frame_->offset.y;
    AffineTransform world = state.world.concat(flip).concat(place);
    Rect src = texRect_;
    Size quad(w, h);
    if (frame_->rotated) {
        const AffineTransform upright{0.f, 1.f, -1.f, 0.f, w, 0.f};
        world = world.concat(upright);
        src.size = Size(h, w);
        quad = Size(h, w);
    }
    renderer.drawTexture(texture_.get(), src, quad, world, state.color, state.opacity, false, false, additive_);
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& file) {
    auto* b = new SpriteBatchNode();
    b->init();
    b->texture_ = TextureCache::instance().addImage(file);
    b->autorelease();
    return b;
}

}  // namespace engine
