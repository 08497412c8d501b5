/*
 * Turns JSON picture descriptions into RGBA pixels, PNG bytes and sprite sheets with a plist.
 * parseManifest checks entries and fills PictureDesc and SheetSpec values; PictureRenderer then
 * paints a description by signed distance, blends its label on top and passes the pixels to
 * encodePng. Sizes are checked while a description is read, and the renderer relies on that: it
 * allocates and indexes from w and h without a check of its own. Opened fonts stay in a static map
 * between pictures, and the renderer's destructor closes them before it shuts SDL_ttf down.
 */
#include "pictures.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8 0
#include <stb/stb_image_write.h>

namespace assetc {
namespace {

// Largest width and height readPicture accepts. At this limit one picture's pixel buffer takes
// 4096 * 4096 * 4 bytes, which is 64 MiB.
constexpr int kMaxSide = 4096;
// Transparent columns left after a frame in a sheet, the last frame included, so neighbours never
// touch.
constexpr int kSheetGap = 2;

// Gives -1 for a character that is no hex digit. parseColor tests for that before it casts the
// result to unsigned.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Colour with channels in 0..1 and alpha kept separate, not multiplied into r, g and b.
struct Rgba {
    float r, g, b, a;
};

// Red sits in the top byte and alpha in the lowest: 0xFF000080 gives r 1, g 0, b 0 and a about
// 0.5.
Rgba unpack(uint32_t c) {
    return {float(c >> 24) / 255.f, float((c >> 16) & 255) / 255.f, float((c >> 8) & 255) / 255.f, float(c & 255) / 255.f};
}

// Signed distance in pixels from the shape's edge (negative inside).
float distance(const std::string& shape, float px, float py, float w, float h, float inset) {
    const float cx = w * 0.5f, cy = h * 0.5f;
    if (shape == "circle") {
        // The circle touches the shorter side, so a picture that is not square leaves its longer
        // side partly empty.
        const float r = std::min(w, h) * 0.5f - inset;
        return std::hypot(px - cx, py - cy) - r;
    }
    if (shape == "ellipse") {
        const float rx = w * 0.5f - inset, ry = h * 0.5f - inset;
        // The inset has used up the whole ellipse. A distance of 1 gives zero coverage, so nothing
        // is drawn, and the division below never sees a zero radius.
        if (rx <= 0 || ry <= 0) return 1.f;
        // k is 1 on the edge, and scaling by the shorter radius turns it into an estimate in
        // pixels. It is exact along the shorter axis and too small along the longer one: with
        // radii 20 and 10, a point 22 to the right has k = 1.1 and gets 1, not 2.
        const float k = std::hypot((px - cx) / rx, (py - cy) / ry);
        return (k - 1.f) * std::min(rx, ry);
    }
    // The corner radius shrinks with the inset so that the rim keeps an even width round the
    // corners: 100x50 has radius 10 at inset 0 and 8 at inset 2. Any other shape name that gets
    // here has radius 0 and is a sharp rectangle.
    const float radius = shape == "roundrect" ? std::max(0.f, std::min(w, h) * 0.2f - inset) : 0.f;
    const float hx = w * 0.5f - inset - radius, hy = h * 0.5f - inset - radius;
    // qx and qy measure from a box already reduced by the radius. Outside that box the hypot gives
    // the distance, inside it the larger (less negative) of the two does, and subtracting the
    // radius grows the box back with rounded corners.
    const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    return outside + std::min(std::max(qx, qy), 0.f) - radius;
}

// Antialiases over one pixel centred on the edge: distance -0.5 or less gives 1, 0 gives 0.5, and
// 0.5 or more gives 0.
float coverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

// Source-over blending of c, weakened by alpha, onto one RGBA pixel whose colour is not
// premultiplied.
void blend(uint8_t* px, Rgba c, float alpha) {
    const float sa = c.a * alpha;
    const float da = float(px[3]) / 255.f;
    const float oa = sa + da * (1.f - sa);
    // Source and destination are both fully transparent; leaving here avoids dividing by zero
    // below.
    if (oa <= 0) return;
    auto mixc = [&](float s, uint8_t d) {
        // Colours are weighted by their alpha and divided by the resulting alpha. On an empty
        // pixel (da = 0) this gives back the source colour unchanged, so soft edges are not
        // darkened by the black the buffer starts with.
        return uint8_t(std::lround(std::clamp((s * sa + float(d) / 255.f * da * (1.f - sa)) / oa, 0.f, 1.f) * 255.f));
    };
    px[0] = mixc(c.r, px[0]);
    px[1] = mixc(c.g, px[1]);
    px[2] = mixc(c.b, px[2]);
    px[3] = uint8_t(std::lround(oa * 255.f));
}

// Callback for stb_image_write, with the output vector passed as context. It appends, so the
// result is right however many pieces the data comes in.
void writeToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Open fonts by point size. A size that failed to open leaves a null entry, which drawLabel tries
// to open again next time and the destructor skips.
std::map<int, TTF_Font*>& fonts() {
    static std::map<int, TTF_Font*> open;
    return open;
}

}  // namespace

uint32_t parseColor(const Json& v, const std::string& where) {
    if (v.isArray() && (v.items.size() == 3 || v.items.size() == 4)) {
        uint32_t c = 0;
        for (size_t i = 0; i < 4; ++i) {
            // A missing fourth channel counts as 255, so [255, 128, 0] becomes 0xFF8000FF.
            // Fractions are cut off, not rounded.
            double ch = i < v.items.size() ? v.items[i].number : 255;
            if ((i < v.items.size() && !v.items[i].isNumber()) || ch < 0 || ch > 255)
                throw SourceError(where + ": colour channels are 0..255");
            c = (c << 8) | uint32_t(ch);
        }
        return c;
    }
    if (!v.isString() || v.string.empty() || v.string[0] != '#')
        throw SourceError(where + ": a colour is \"#rgb\", \"#rrggbb\", \"#rrggbbaa\" or [r, g, b]");
    std::string hex = v.string.substr(1);
    for (char c : hex)
        if (hexDigit(c) < 0) throw SourceError(where + ": bad colour \"" + v.string + "\"");
    // Short forms are widened step by step: "#f80" becomes "ff8800", then gets "ff" as its alpha.
    // Four digits match neither step and are refused by the length check.
    if (hex.size() == 3) hex = std::string{hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    if (hex.size() == 6) hex += "ff";
    if (hex.size() != 8) throw SourceError(where + ": bad colour \"" + v.string + "\"");
    uint32_t c = 0;
    // Eight digits fill the 32 bits exactly, and the loop above has already ruled out -1.
    for (char ch : hex) c = (c << 4) | uint32_t(hexDigit(ch));
    return c;
}

// The last part of the path without its extension: "privecypolicy/okbtn.png" gives "okbtn".
std::string defaultLabel(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // A dot in first place is part of the name, not the start of an extension, so ".png" stays
    // whole.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    // A bare number says little on its own: keep its folder ("binItems/3").
    const bool numeric = !base.empty() && std::all_of(base.begin(), base.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (numeric && slash != std::string::npos) {
        const size_t before = name.find_last_of('/', slash - 1);
        // For "a/binItems/3.png" the slashes are at 1 and 10, so the folder is the 8 characters
        // from 2 and the result is "binItems/3".
        return name.substr(before == std::string::npos ? 0 : before + 1, slash - (before == std::string::npos ? 0 : before + 1)) +
               "/" + base;
    }
    return base;
}

// desc.name must be set before the call, because the default label is made from it. Fields absent
// from the entry keep the values desc came with. colorKey names the colour's key: "color" in
// manifests, "fill" for sprites in scenes.
void readPictureFields(const Json& entry, PictureDesc& desc, const std::string& colorKey) {
    const std::string where = desc.where.empty() ? "picture" : desc.where;
    if (const Json* size = entry.find("size")) {
        if (!size->isArray() || size->items.size() != 2 || !size->items[0].isNumber() || !size->items[1].isNumber())
            throw SourceError(where + ": \"size\" must be [w, h]");
        // Rounded to whole pixels but not checked for range here; that is left to the callers.
        desc.w = int(std::lround(size->items[0].number));
        desc.h = int(std::lround(size->items[1].number));
    }
    if (const Json* color = entry.find(colorKey)) desc.rgba = parseColor(*color, where);
    if (const Json* shape = entry.find("shape")) {
        static const char* shapes[] = {"rect", "roundrect", "ellipse", "circle", "glow"};
        if (!shape->isString() || std::none_of(std::begin(shapes), std::end(shapes), [&](const char* s) { return shape->string == s; }))
            throw SourceError(where + ": \"shape\" is rect, roundrect, ellipse, circle or glow");
        desc.shape = shape->string;
    }
    desc.label = desc.shape == "glow" ? "" : defaultLabel(desc.name);
    if (const Json* label = entry.find("label")) {
        // false removes the label, while true keeps the default one set above.
        if (label->isBool() && !label->boolean) desc.label.clear();
        else if (label->isString()) desc.label = label->string;
        else if (!label->isBool()) throw SourceError(where + ": \"label\" is a string or false");
    }
}

namespace {
// Reads one manifest picture or sheet frame. Unknown keys throw, so a misspelt key is reported
// instead of silently ignored; keys starting with "//" pass as notes. needsPng is false for
// frames, whose names need no extension.
PictureDesc readPicture(const Json& entry, const std::string& where, bool needsPng) {
    PictureDesc desc;
    desc.where = where;
    for (const auto& [key, v] : entry.members)
        if (key.rfind("//", 0) != 0 && key != "name" && key != "size" && key != "color" && key != "shape" && key != "label")
            throw SourceError(where + ": unknown picture key \"" + key + "\" (name, size, color, shape, label)");
    const Json* name = entry.find("name");
    if (!name || !name->isString() || name->string.empty()) throw SourceError(where + ": a picture needs its \"name\"");
    desc.name = name->string;
    if (needsPng && (desc.name.size() < 4 || desc.name.substr(desc.name.size() - 4) != ".png"))
        throw SourceError(where + ": picture \"" + desc.name + "\" must end in \".png\"");
    readPictureFields(entry, desc, "color");
    // A missing "size" also ends here, since w and h start at 0.
    if (desc.w <= 0 || desc.h <= 0 || desc.w > kMaxSide || desc.h > kMaxSide)
        throw SourceError(where + ": picture \"" + desc.name + "\" needs a \"size\" of 1.." + std::to_string(kMaxSide));
    return desc;
}
}  // namespace

// Appends to both vectors as it goes, so after a throw they still hold the entries read before the
// bad one.
void parseManifest(const Json& doc, const std::string& source, std::vector<PictureDesc>& pictures,
                   std::vector<SheetSpec>& sheets) {
    if (!doc.isArray()) throw SourceError(source + ":1: a picture manifest is a JSON array of entries");
    for (const Json& entry : doc.items) {
        const std::string where = source + ":" + std::to_string(entry.line);
        if (!entry.isObject()) throw SourceError(where + ": an entry is an object");
        if (const Json* sheet = entry.find("sheet")) {
            SheetSpec desc;
            desc.where = where;
            if (!sheet->isString() || sheet->string.empty()) throw SourceError(where + ": \"sheet\" is the sheet's name");
            desc.sheet = sheet->string;
            const Json* frames = entry.find("frames");
            if (!frames || !frames->isArray() || frames->items.empty())
                throw SourceError(where + ": a sheet needs its \"frames\"");
            for (const Json& f : frames->items) {
                if (!f.isObject()) throw SourceError(source + ":" + std::to_string(f.line) + ": a frame is an object");
                // A frame's messages point at the frame's own line, not at the start of its sheet.
                desc.frames.push_back(readPicture(f, source + ":" + std::to_string(f.line), false));
            }
            sheets.push_back(std::move(desc));
            continue;
        }
        pictures.push_back(readPicture(entry, where, true));
    }
}

PictureRenderer::PictureRenderer(const std::string& fontPath) : fontPath_(fontPath) {
    // If SDL_ttf cannot start, the path is cleared: hasFont() then reports false and pictures are
    // drawn without labels.
    if (!fontPath_.empty() && !TTF_WasInit() && TTF_Init() != 0) fontPath_.clear();
}

// Fonts have to be closed while SDL_ttf is still running, so TTF_Quit comes last.
PictureRenderer::~PictureRenderer() {
    for (auto& [size, font] : fonts())
        if (font) TTF_CloseFont(font);
    fonts().clear();
    if (TTF_WasInit()) TTF_Quit();
}

// Rows run from the top, with four bytes R, G, B, A per pixel, starting fully transparent.
std::vector<uint8_t> PictureRenderer::rgba(const PictureDesc& desc) {
    const int w = desc.w, h = desc.h;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 0);
    const Rgba fill = unpack(desc.rgba);
    if (desc.shape == "glow") {
        const float r = std::min(w, h) * 0.5f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float d = std::hypot(float(x) + 0.5f - w * 0.5f, float(y) + 0.5f - h * 0.5f) / r;
                // Falls off as a square: full at the centre, 0.25 halfway out and 0 from the
                // radius on. A glow returns before the rim and the label are drawn.
                const float a = d >= 1.f ? 0.f : (1.f - d) * (1.f - d);
                blend(&pixels[(size_t(y) * size_t(w) + size_t(x)) * 4], fill, a);
            }
        return pixels;
    }
    // A darker rim keeps neighbouring stand-ins of similar colours apart.
    const float rim = std::clamp(std::min(w, h) / 30.f, 1.f, 3.f);
    const Rgba edge{fill.r * 0.55f, fill.g * 0.55f, fill.b * 0.55f, fill.a};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const float outer = coverage(distance(desc.shape, px, py, float(w), float(h), 0.f));
            if (outer <= 0) continue;
            // The dark colour covers the whole shape first; the fill then goes over the inset
            // shape and leaves the rim showing.
            blend(p, edge, outer);
            const float inner = coverage(distance(desc.shape, px, py, float(w), float(h), rim));
            if (inner > 0) blend(p, fill, inner);
        }
    drawLabel(pixels, desc);
    return pixels;
}

void PictureRenderer::drawLabel(std::vector<uint8_t>& pixels, const PictureDesc& desc) {
    if (desc.label.empty() || fontPath_.empty() || desc.w < 8 || desc.h < 6) return;
    const Rgba fill = unpack(desc.rgba);
    const float luminance = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
    // Light fills, and nearly transparent ones, get dark ink; the rest get white.
    const bool dark = luminance > 0.55f || fill.a < 0.3f;
    const SDL_Color ink = dark ? SDL_Color{20, 20, 20, 255} : SDL_Color{255, 255, 255, 255};
    // Starts at 35% of the height, within 6..32 points: a height of 40 starts at 14.
    int points = std::clamp(int(float(desc.h) * 0.35f), 6, 32);
    SDL_Surface* text = nullptr;
    // Steps down until the text fits. At 6 points it is taken whether it fits or not, and the
    // overhang is clipped below.
    for (; points >= 6; --points) {
        // A reference into the map, so a font opened on the next line stays there for later
        // labels.
        TTF_Font*& font = fonts()[points];
        if (!font) font = TTF_OpenFont(fontPath_.c_str(), points);
        if (!font) return;
        int tw = 0, th = 0;
        TTF_SizeUTF8(font, desc.label.c_str(), &tw, &th);
        if ((tw <= desc.w - 4 && th <= desc.h) || points == 6) {
            text = TTF_RenderUTF8_Blended(font, desc.label.c_str(), ink);
            break;
        }
    }
    if (!text) return;
    // RGBA32 means byte order R, G, B, A in memory on any platform, which the copy loop depends
    // on.
    SDL_Surface* rgbaText = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(text);
    if (!rgbaText) return;
    // Negative when the text is larger than the picture; the loop skips the pixels that fall
    // outside.
    const int ox = (desc.w - rgbaText->w) / 2, oy = (desc.h - rgbaText->h) / 2;
    SDL_LockSurface(rgbaText);
    for (int y = 0; y < rgbaText->h; ++y)
        for (int x = 0; x < rgbaText->w; ++x) {
            const int tx = ox + x, ty = oy + y;
            if (tx < 0 || ty < 0 || tx >= desc.w || ty >= desc.h) continue;
            // Rows are stepped by pitch, which may be larger than w * 4.
            const auto* s = static_cast<const uint8_t*>(rgbaText->pixels) + size_t(y) * size_t(rgbaText->pitch) + size_t(x) * 4;
            if (s[3] == 0) continue;
            blend(&pixels[(size_t(ty) * size_t(desc.w) + size_t(tx)) * 4],
                  Rgba{s[0] / 255.f, s[1] / 255.f, s[2] / 255.f, 1.f}, s[3] / 255.f);
        }
    SDL_UnlockSurface(rgbaText);
    SDL_FreeSurface(rgbaText);
}

// Expects tightly packed rows of w * 4 bytes. The result is empty if the encoder fails.
std::vector<uint8_t> encodePng(int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(writeToVector, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

std::vector<uint8_t> PictureRenderer::png(const PictureDesc& desc) { return encodePng(desc.w, desc.h, rgba(desc)); }

// Places the frames in one row, aligned at the top. Frames 10 and 20 wide start at x 0 and 12 and
// make a sheet 34 wide; the space under shorter frames stays transparent.
void PictureRenderer::sheet(const SheetSpec& desc, std::vector<uint8_t>& png, std::string& plist) {
    int width = 0, height = 0;
    for (const PictureDesc& f : desc.frames) {
        width += f.w + kSheetGap;
        height = std::max(height, f.h);
    }
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    std::ostringstream frames;
    int x = 0;
    for (const PictureDesc& f : desc.frames) {
        const std::vector<uint8_t> frame = rgba(f);
        for (int row = 0; row < f.h; ++row)
            std::copy_n(frame.begin() + ptrdiff_t(size_t(row) * size_t(f.w) * 4), size_t(f.w) * 4,
                        pixels.begin() + ptrdiff_t((size_t(row) * size_t(width) + size_t(x)) * 4));
        // Frames are neither trimmed nor rotated, so the offset is zero and the source rectangle
        // is the whole frame.
        frames << "    <key>" << f.name << "</key>\n    <dict>\n"
               << "      <key>frame</key><string>{{" << x << ",0},{" << f.w << "," << f.h << "}}</string>\n"
               << "      <key>offset</key><string>{0,0}</string>\n"
               << "      <key>rotated</key><false/>\n"
               << "      <key>sourceColorRect</key><string>{{0,0},{" << f.w << "," << f.h << "}}</string>\n"
               << "      <key>sourceSize</key><string>{" << f.w << "," << f.h << "}</string>\n    </dict>\n";
        x += f.w + kSheetGap;
    }
    png = encodePng(width, height, pixels);
    // The plist names its texture without a folder: "coins/coinPlist" gives "coinPlist.png".
    const size_t slash = desc.sheet.find_last_of('/');
    const std::string textureName = (slash == std::string::npos ? desc.sheet : desc.sheet.substr(slash + 1)) + ".png";
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        << "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n"
        << frames.str() << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
        << "    <key>format</key><integer>2</integer>\n"
        << "    <key>size</key><string>{" << width << "," << height << "}</string>\n"
        << "    <key>textureFileName</key><string>" << textureName << "</string>\n"
        << "  </dict>\n</dict>\n</plist>\n";
    plist = out.str();
}

}  // namespace assetc
