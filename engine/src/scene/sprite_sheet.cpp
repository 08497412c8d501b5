// Sprite sheets: a ".plist" of named frames over one picture (the common frames/metadata layout,
// formats 0 to 3).
#include "engine/files.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "plist.h"
#include "../core/packaged_asset.h"

namespace engine {
namespace {

// The slash stays on, so a file name can be appended directly: "ui/hero.plist" gives "ui/", while
// a bare "hero.plist" gives an empty string.
std::string folderOf(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

// Chooses the picture when the caller names none. A textureFileName in the metadata wins; without
// one the sheet's extension is swapped, so "ui/hero.plist" gives "ui/hero.png".
std::string textureFor(const plist::Value& root, const std::string& plistFile) {
    std::string name;
    if (const plist::Value* meta = root.find("metadata")) name = meta->stringAt("textureFileName");
    if (name.empty()) {
        name = plistFile;
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        name += ".png";
        return name;
    }
    // A name from the metadata is tried beside the sheet first. If no such file exists, the bare
    // name is returned for the usual lookup.
    const std::string sibling = folderOf(plistFile) + name;
    return FileUtils::instance()->isFileExist(sibling) ? sibling : name;
}

// One frame in pixels, whichever layout it was read from. w and h are the upright size even when
// rotated is set; the area taken up in the picture then has them swapped.
struct FrameGeometry {
    float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, sw = 0, sh = 0;
    bool rotated = false;
};

// A "frame" or "textureRect" string selects the string layout, anything else the plain numbers. On
// false, g may be partly filled and must be dropped.
bool readFrame(const plist::Value& d, FrameGeometry& g) {
    std::string rect = d.stringAt("frame", d.stringAt("textureRect"));
    if (!rect.empty()) {
        if (!plist::parseRect(rect, g.x, g.y, g.w, g.h)) return false;
        std::string offset = d.stringAt("offset", d.stringAt("spriteOffset", "{0,0}"));
        std::string source = d.stringAt("sourceSize", d.stringAt("spriteSourceSize"));
        if (!plist::parsePoint(offset, g.ox, g.oy)) return false;
        // A missing or malformed source size is no error: the frame then counts as untrimmed, with
        // its own size as the full size.
        if (source.empty() || !plist::parsePoint(source, g.sw, g.sh)) {
            g.sw = g.w;
            g.sh = g.h;
        }
        g.rotated = d.boolAt("rotated", d.boolAt("textureRotated", false));
        return true;
    }
    // Format 0: plain numbers.
    g.x = float(d.numberAt("x", -1));
    // The -1 defaults mark a missing member: leaving out x, y, width or height makes the final
    // check fail.
    g.y = float(d.numberAt("y", -1));
    g.w = float(d.numberAt("width", -1));
    g.h = float(d.numberAt("height", -1));
    g.ox = float(d.numberAt("offsetX", 0));
    g.oy = float(d.numberAt("offsetY", 0));
    // The fallbacks use w and h, so those must be read first.
    g.sw = float(d.numberAt("originalWidth", g.w));
    g.sh = float(d.numberAt("originalHeight", g.h));
    return g.x >= 0 && g.y >= 0 && g.w >= 0 && g.h >= 0;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile, const std::string& textureFile) {
    const core::ResolvedFile file = core::findPackaged("sprite sheet", plistFile);
    if (file.path.empty()) return false;
    auto bytes = FileUtils::instance()->getDataFromFile(file.path);
    if (!bytes) {
        logError("sprite sheet \"%s\" cannot be read", plistFile.c_str());
        return false;
    }
    std::string error;
    auto root = plist::parse(bytes->data(), bytes->size(), error);
    // Points into root, which therefore has to outlive the loop below.
    const plist::Value* frames = root ? root->find("frames") : nullptr;
    if (!frames || !frames->isDict()) {
        logError("sprite sheet \"%s\" is malformed: %s", plistFile.c_str(),
                 error.empty() ? "no \"frames\" dict" : error.c_str());
        return false;
    }
    Texture2D* texture = TextureCache::instance().addImage(textureFile.empty() ? textureFor(*root, plistFile) : textureFile);
    const float texW = float(texture->getPixelsWide()), texH = float(texture->getPixelsHigh());
    bool allGood = true;
    for (size_t i = 0; i < frames->keys.size(); ++i) {
        const std::string& name = frames->keys[i];
        const plist::Value& d = frames->items[i];
        FrameGeometry g;
        if (!d.isDict() || !readFrame(d, g)) {
            logError("sprite sheet \"%s\": frame \"%s\" is malformed", plistFile.c_str(), name.c_str());
            allGood = false;
            continue;
        }
        // A rotated frame lies on its side in the picture.
        const float spanW = g.rotated ? g.h : g.w, spanH = g.rotated ? g.w : g.h;
        // A rotated 30 by 50 frame at x 100 needs the picture to reach x 150, not 130. A
        // placeholder has no real size to check against, so its frames are let through.
        if (!texture->isPlaceholder() && (g.x < 0 || g.y < 0 || g.x + spanW > texW || g.y + spanH > texH)) {
            logError("sprite sheet \"%s\": frame \"%s\" lies outside its picture", plistFile.c_str(), name.c_str());
            allGood = false;
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, Rect(g.x, g.y, g.w, g.h), g.rotated, Vec2(g.ox, g.oy),
                                                 Size(g.sw, g.sh));
        frame->name = name;
        addSpriteFrame(frame, name);
    }
    // False does not mean nothing was added: bad frames are skipped one by one and the good ones
    // stay in the cache.
    return allGood;
}

}  // namespace engine
