// Stand-in pictures: simple shapes in a colour with their name printed on them, and sprite sheets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "json.h"

namespace assetc {

struct PictureDesc {
    std::string name;  // runtime name ("privecypolicy/okbtn.png"; a sheet frame: its frame name)
    int w = 0, h = 0;
    uint32_t rgba = 0xFFFFFFFF;
    std::string shape = "roundrect";
    std::string label;  // printed text; empty: none
    std::string where;  // source and line, for messages
    bool operator==(const PictureDesc& o) const {
        return name == o.name && w == o.w && h == o.h && rgba == o.rgba && shape == o.shape && label == o.label;
    }
};

struct SheetSpec {
    std::string sheet;  // "coins/coinPlist": makes coins/coinPlist.png and coins/coinPlist.plist
    std::vector<PictureDesc> frames;
    std::string where;
};

// "#rgb", "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] to 0xRRGGBBAA; throws SourceError.
uint32_t parseColor(const Json& v, const std::string& where);
std::string defaultLabel(const std::string& name);
// Reads one picture entry's fields (size, colour, shape, label) into desc.
void readPictureFields(const Json& entry, PictureDesc& desc, const std::string& colorKey);
// Parses a manifest file: pictures and sheets.
void parseManifest(const Json& doc, const std::string& source, std::vector<PictureDesc>& pictures,
                   std::vector<SheetSpec>& sheets);

class PictureRenderer {
public:
    explicit PictureRenderer(const std::string& fontPath);
    ~PictureRenderer();
    std::vector<uint8_t> rgba(const PictureDesc& desc);  // w*h*4 bytes
    std::vector<uint8_t> png(const PictureDesc& desc);
    // The sheet's picture and plist.
    void sheet(const SheetSpec& desc, std::vector<uint8_t>& png, std::string& plist);
    bool hasFont() const { return !fontPath_.empty(); }

private:
    void drawLabel(std::vector<uint8_t>& pixels, const PictureDesc& desc);
    std::string fontPath_;
};

std::vector<uint8_t> encodePng(int w, int h, const std::vector<uint8_t>& rgba);

}  // namespace assetc
