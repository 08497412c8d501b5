// Pictures: textures (decoded lazily), the texture cache, sprite frames and sprites.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

// A decoded picture: RGBA8, row 0 at the top.
struct DecodedPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string error;  // why nothing was decoded; "" when it was
    bool ok() const { return error.empty(); }
};

struct PictureLimit {
    int width = 0, height = 0;
    bool admits(int w, int h) const { return w > 0 && h > 0 && w <= width && h <= height; }
};

// The largest picture the engine decodes: the setting "pictures.max_size" ("WIDTHxHEIGHT" or one
// number for both), 4096x4096 when unset or unreadable. A header claiming more is a damaged file.
PictureLimit pictureLimit();
// Decodes a picture file's bytes (PNG, JPEG...). The size its header claims is checked against the
// limit before anything is allocated for the pixels.
DecodedPicture decodePicture(const uint8_t* bytes, size_t size);
DecodedPicture decodePictureFile(const std::string& path);

// A picture file. Its size is read when it is loaded; the pixels are decoded the first time a
// renderer asks for them. A missing or unreadable file gives a placeholder texture (isPlaceholder)
// and one log line naming the file; a missing packaged picture stops a strict run.
class Texture2D : public Ref {
public:
    const std::string& getPath() const { return path_; }  // the resolved full path ("" if missing)
    const std::string& getName() const { return name_; }  // the name it was asked for
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    bool isPlaceholder() const { return placeholder_; }
    // RGBA8 pixels, row 0 at the top; decoded on first use (placeholder or damaged data: a checker).
    const std::vector<uint8_t>& pixels();
    // Decodes the pixels if needed: false for a placeholder or a file whose data is damaged.
    bool decodesWhole();
    // Frees the decoded pixels of a file picture, which decodes again when asked (a renderer that
    // uploaded them holds its own copy); pictures made from pixels keep theirs.
    void releasePixels();
    void* rendererHandle = nullptr;  // owned by the renderer that created it
    uint64_t rendererGeneration = 0;

    // A packaged picture through the search path (a file in the writable folder counts as downloaded).
    static Texture2D* createFromFile(const std::string& name);
    // A picture the game downloaded into the writable folder: missing or damaged, it is the
    // placeholder, logged once by name, in strict mode too.
    static Texture2D* createFromDownload(const std::string& path);
    static Texture2D* createFromPixels(const std::string& name, int w, int h, std::vector<uint8_t> rgba);
    ~Texture2D() override;

private:
    Texture2D() = default;
    static Texture2D* load(const std::string& name, bool packaged);
    std::string path_, name_;
    int width_ = 0, height_ = 0;
    bool placeholder_ = false;
    bool decoded_ = false;
    bool damaged_ = false;
    bool fromPixels_ = false;
    std::vector<uint8_t> pixels_;
};

class TextureCache {
public:
    static TextureCache& instance();
    Texture2D* addImage(const std::string& name);  // cached by name; never null
    void addTexture(const std::string& key, Texture2D* texture);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();  // "purge all cached textures": live sprites keep theirs
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, RefPtr<Texture2D>> textures_;
};

struct SpriteFrame : public Ref {
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, bool rotated = false,
                               Vec2 offset = {}, Size originalSize = {});
    RefPtr<Texture2D> texture;
    Rect rect;  // in the texture's pixels, origin at top-left
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::string name;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    // A sheet: a ".plist" of named frames over one picture (implemented with the plist reader).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile = "");
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // nullptr for a name no loaded sheet holds, which is a missing asset (strict mode stops).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();

private:
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
};

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);  // a missing file gives a placeholder
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    std::string getDescription() const override { return "Sprite"; }

    // Swap the picture: the sprite takes the new picture's size.
    void setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    // Swaps to the picture in `file` only when it decodes whole: a missing, damaged or refused file
    // (a download that went wrong) leaves the sprite's picture and size as they were, and is
    // logged once by name. False when the picture was kept.
    bool setTextureIfReadable(const std::string& file);
    Texture2D* getTexture() const { return texture_.get(); }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // The picture's file name as given (for checks and dumps).
    const std::string& getPictureName() const { return pictureName_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    // Additive blending (used by particles and glows).
    void setAdditive(bool a) { additive_ = a; }
    bool isAdditive() const { return additive_; }

    void draw(Renderer& renderer, const DrawState& state) override;

protected:
    Sprite();
    RefPtr<Texture2D> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect texRect_;  // pixels of texture_ that are shown
    std::string pictureName_;
    bool flipX_ = false, flipY_ = false, additive_ = false;
};

// A node whose sprite children share one texture; drawing is the same as a plain node.
class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& file);
    std::string getDescription() const override { return "SpriteBatchNode"; }
    Texture2D* getTexture() const { return texture_.get(); }

private:
    RefPtr<Texture2D> texture_;
};

}  // namespace engine
