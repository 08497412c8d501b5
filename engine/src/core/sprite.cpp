/*
 * Turns picture files and raw pixels into textures, sheet frames and sprites, and draws the
 * sprites. Loading a file reads just the size in its header, so that nodes can be laid out at
 * once; the pixels are decoded when pixels() is first called, and may be dropped and decoded
 * again. A picture that cannot be used becomes a checkerboard rather than a null pointer. Two
 * process-wide caches hold textures and frames by name; sprites take theirs from them or are
 * handed one directly.
 */
#include "engine/sprite.h"

#include <cstdio>
#include <memory>
#include <set>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/render.h"
#include "file_info.h"
#include "packaged_asset.h"
#include "picture_codec.h"
#include "sprite_internal.h"

namespace engine {

namespace {

constexpr int kPlaceholderSize = 64;
constexpr int kCheckerCell = 8;
constexpr PictureLimit kDefaultPictureLimit{4096, 4096};
constexpr const char* kDamaged = "the picture's data is damaged";
constexpr const char* kNotAPicture = "not a readable picture";
constexpr const char* kMissing = "no such file";

// Names already reported missing: one line per picture, however often it is asked for.
std::set<std::string>& reportedNames() {
    static std::set<std::string> names;
    return names;
}

void reportUnreadable(const std::string& name, const char* why) {
    // insert() tells whether the name is new, so a later failure under the same name stays silent
    // even when its reason differs.
    if (reportedNames().insert(name).second) logError("cannot load picture \"%s\": %s", name.c_str(), why);
}

std::vector<uint8_t> checkerPixels(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Cells alternate along both axes: x = 7, y = 0 gives 0 + 0, even and magenta; x = 8,
            // y = 0 gives 1 + 0, odd and black.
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

std::string refusal(int w, int h, PictureLimit limit) {
    return std::string(kDamaged) + " (its header claims " + std::to_string(w) + "x" + std::to_string(h) +
           " pixels, over the limit of " + std::to_string(limit.width) + "x" + std::to_string(limit.height) + ")";
}

DecodedPicture decodedOrWhyNot(core::PictureRead read, PictureLimit limit) {
    using Outcome = core::PictureRead::Outcome;
    switch (read.outcome) {
        case Outcome::Unreadable: return DecodedPicture{0, 0, {}, kNotAPicture};
        case Outcome::OverLimit: return DecodedPicture{0, 0, {}, refusal(read.width, read.height, limit)};
        case Outcome::Damaged: return DecodedPicture{0, 0, {}, kDamaged};
        case Outcome::Decoded: break;
    }
    return DecodedPicture{read.width, read.height, std::move(read.rgba), ""};
}

DecodedPicture decodeWithinLimit(const core::PictureBytes& bytes) {
    // Read once for both uses, so that a refusal quotes the very limit that was applied.
    const PictureLimit limit = pictureLimit();
    return decodedOrWhyNot(core::readPicture(bytes, limit), limit);
}

bool parseLimit(const std::string& text, PictureLimit& limit) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The last field catches trailing text. "2048" fills one field and means a square, "2048x1024"
    // fills three, while "2048x" fills two and "2048x1024px" four, and both are turned down.
    // `limit` is written only on success.
    const int fields = std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest);
    if (fields == 1) h = w;
    else if (fields != 3 || x != 'x') return false;
    if (w <= 0 || h <= 0) return false;
    limit = PictureLimit{w, h};
    return true;
}

}  // namespace

// An empty, malformed or non-positive setting gives the default of 4096 x 4096.
PictureLimit pictureLimit() {
    PictureLimit limit = kDefaultPictureLimit;
    const std::string text = Platform::instance().setting("pictures.max_size", "");
    if (!text.empty() && !parseLimit(text, limit)) limit = kDefaultPictureLimit;
    return limit;
}

DecodedPicture decodePicture(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0) return DecodedPicture{0, 0, {}, kNotAPicture};
    return decodeWithinLimit(core::PictureBytes{bytes, size, nullptr});
}

DecodedPicture decodePictureFile(const std::string& path) {
    // The handle stays open for the whole decode and is closed on return; unique_ptr does not call
    // fclose for a null one.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return DecodedPicture{0, 0, {}, kMissing};
    return decodeWithinLimit(core::PictureBytes{nullptr, 0, file.get()});
}

void core::forgetReportedTextures() { reportedNames().clear(); }

// ---------------------------------------------------------------- textures

Texture2D::~Texture2D() = default;

Texture2D* Texture2D::createFromFile(const std::string& name) { return load(name, core::isPackaged(name)); }

// Skips the packaged lookup whatever the path looks like, so a failure is reported from here as a
// plain missing or unreadable file.
Texture2D* Texture2D::createFromDownload(const std::string& path) { return load(path, false); }

// Gives back a texture in every case: one of the header's size, or a placeholder. Damage behind a
// good header goes unnoticed here and shows up in pixels().
Texture2D* Texture2D::load(const std::string& name, bool packaged) {
    const core::ResolvedFile file = packaged ? core::findPackaged("picture", name) : core::resolveFile(name);
    auto* t = new Texture2D();
    t->name_ = name;
    t->autorelease();
    if (file.path.empty()) {
        if (!packaged) reportUnreadable(name, kMissing);  // a packaged one was reported as it was looked for
    } else if (const core::PictureSize size = core::pictureSize(file); size.width <= 0 || size.height <= 0) {
        t->path_ = file.path;
        reportUnreadable(name, kNotAPicture);
    } else if (const PictureLimit limit = pictureLimit(); !limit.admits(size.width, size.height)) {
        t->path_ = file.path;
        reportUnreadable(name, refusal(size.width, size.height, limit).c_str());
    } else {
        t->path_ = file.path;
        t->width_ = size.width;
        t->height_ = size.height;
        return t;
    }
    // Just the failing branches get here; a usable picture has returned above.
    t->placeholder_ = true;
    t->width_ = t->height_ = kPlaceholderSize;
    return t;
}

Texture2D* Texture2D::createFromPixels(const std::string& name, int w, int h, std::vector<uint8_t> rgba) {
    auto* t = new Texture2D();
    t->name_ = name;
    t->width_ = std::max(0, w);
    t->height_ = std::max(0, h);
    // Cuts the buffer or pads it with zeros, so that it holds exactly width * height * 4 bytes
    // whatever was passed in; a negative side has become 0 and leaves it empty.
    rgba.resize(size_t(t->width_) * size_t(t->height_) * 4);
    t->pixels_ = std::move(rgba);
    t->decoded_ = true;
    t->fromPixels_ = true;
    t->autorelease();
    return t;
}

// The reference is to the member itself: a later releasePixels() can empty it under a caller that
// still holds it.
const std::vector<uint8_t>& Texture2D::pixels() {
    if (decoded_) return pixels_;
    // Set before the attempt, so a file that fails is not decoded again at each call.
    decoded_ = true;
    if (!placeholder_) {
        DecodedPicture picture = decodePictureFile(path_);
        // The header read at load vouched for the size the nodes took; a file that changed since
        // is as damaged as one that fails to decode.
        if (picture.ok() && picture.width == width_ && picture.height == height_) {
            pixels_ = std::move(picture.rgba);
            return pixels_;
        }
        damaged_ = true;
        reportUnreadable(name_, picture.ok() ? kDamaged : picture.error.c_str());
    }
    // Takes the size given out at load, not the placeholder's: a damaged picture whose header said
    // 300 x 200 yields a 300 x 200 checkerboard, and the layout built on that size still holds.
    pixels_ = checkerPixels(width_, height_);
    return pixels_;
}

// Forces the decode, since the header alone cannot show whether the rest of the file is intact.
bool Texture2D::decodesWhole() {
    pixels();
    return !placeholder_ && !damaged_;
}

void Texture2D::releasePixels() {
    // Drops only what the file can supply again. Pixels passed to createFromPixels() have no file
    // behind them, and a placeholder or damaged texture keeps its checkerboard.
    if (fromPixels_ || placeholder_ || damaged_ || !decoded_) return;
    // clear() would keep the capacity; swapping with an empty vector gives the memory back.
    std::vector<uint8_t>().swap(pixels_);
    decoded_ = false;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.get();
    Texture2D* t = Texture2D::createFromFile(name);
    // Placeholders are kept too, so a missing picture is not looked for again until its key is
    // removed.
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

void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(key); }

void TextureCache::removeAllTextures() { textures_.clear(); }

// ---------------------------------------------------------------- frames

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated, Vec2 offset,
                                 Size originalSize) {
    auto* f = new SpriteFrame();
    f->texture = texture;
    f->rect = rectInPixels;
    f->rotated = rotated;
    f->offset = offset;
    // A missing or non-positive original size means the frame is untrimmed, and the rect's own
    // size stands in.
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
    // A frame with no name, or with the one create() copied from its texture, takes the cache's
    // name. One named otherwise keeps its name, though it is found under the new key.
    if (frame->name.empty() || (frame->texture && frame->name == frame->texture->getName())) frame->name = name;
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    core::reportMissingAsset("sprite frame", name, "is in no loaded sprite sheet");
    return nullptr;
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
    // Comes after the call above, which stores the texture's own name: a texture cached under
    // another key is then still known by the name asked for.
    pictureName_ = file;
}

// On false the sprite keeps the picture it had, as nothing is set before the whole file has
// decoded.
bool Sprite::setTextureIfReadable(const std::string& file) {
    TextureCache& cache = TextureCache::instance();
    Texture2D* texture = cache.getTextureForKey(file);
    if (!texture) {
        texture = Texture2D::createFromDownload(file);
        cache.addTexture(file, texture);
    }
    if (!texture->decodesWhole()) {
        // Not kept either: the file may yet arrive whole, and the next look should see it.
        cache.removeTextureForKey(file);
        return false;
    }
    // Finds the texture just checked in the cache, so the file is not loaded a second time.
    setTexture(file);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) return;
    texture_ = texture;
    // With the old frame left in place, draw() would apply its offset and rotation to the new
    // texture.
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
    // The size before trimming, so that frames trimmed by different amounts take the same room in
    // the layout.
    setContentSize(frame->originalSize);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName)) {
        setSpriteFrame(frame);
        return;
    }
    // Show the placeholder so the gap is visible, under the name that was asked for.
    setTexture(Texture2D::createFromPixels(frameName, kPlaceholderSize, kPlaceholderSize,
                                           checkerPixels(kPlaceholderSize, kPlaceholderSize)));
}

void Sprite::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_) return;
    const Size content = getContentSize();
    // Without a frame this is false, and the texture rect is simply stretched to the content size.
    const bool trimmedOrRotated = frame_ && (frame_->rotated || frame_->offset != Vec2() || texRect_.size != content);
    if (!trimmedOrRotated) {
        renderer.drawTexture(texture_.get(), texRect_, content, state.world, state.color, state.opacity, flipX_,
                             flipY_, additive_);
        return;
    }
    // A sheet frame: flips act on the whole picture, the trimmed rect sits centred in it (plus the
    // frame's offset), and a rotated frame lies on its side in the sheet (turned clockwise).
    AffineTransform flip;
    // Mirrors within the content box: at a width of 100, x = 10 becomes -10 + 100 = 90.
    flip.a = flipX_ ? -1.f : 1.f;
    flip.d = flipY_ ? -1.f : 1.f;
    flip.tx = flipX_ ? content.width : 0.f;
    flip.ty = flipY_ ? content.height : 0.f;
    const float w = texRect_.size.width, h = texRect_.size.height;
    AffineTransform place;
    // A rect 60 wide in content 100 wide starts at (100 - 60) / 2 = 20, before the offset is
    // added.
    place.tx = (content.width - w) * 0.5f + frame_->offset.x;
    place.ty = (content.height - h) * 0.5f + frame_->offset.y;
    // The rightmost transform acts first: the rect is placed, then flipped, then taken to the
    // world. The flip therefore mirrors the trimmed margins and the offset as well.
    AffineTransform world = state.world.concat(flip).concat(place);
    Rect src = texRect_;
    Size quad(w, h);
    if (frame_->rotated) {
        // Maps (x, y) to (w - y, x). With w = 60 and h = 40 the sheet holds a 40 x 60 quad, whose
        // corner (0, 0) goes to (60, 0) and (40, 60) to (0, 40), filling the upright 60 x 40 rect.
        const AffineTransform upright{0.f, 1.f, -1.f, 0.f, w, 0.f};
        world = world.concat(upright);
        src.size = Size(h, w);
        quad = Size(h, w);
    }
    // The flips are already part of `world`; passing them on again would undo them.
    renderer.drawTexture(texture_.get(), src, quad, world, state.color, state.opacity, false, false, additive_);
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& file) {
    auto* b = new SpriteBatchNode();
    b->init();
    b->autorelease();  // before the picture: a strict run stops at a missing one
    b->texture_ = TextureCache::instance().addImage(file);
    return b;
}

}  // namespace engine
