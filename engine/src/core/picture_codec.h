// Reading PNG and JPEG files: the size their header claims, then their pixels as RGBA8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/sprite.h"
#include "file_info.h"

namespace engine::core {

// A picture file's bytes: in memory, or an open file read from its start.
struct PictureBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    FILE* file = nullptr;
};

struct PictureRead {
    enum class Outcome { Unreadable, OverLimit, Damaged, Decoded };
    Outcome outcome = Outcome::Unreadable;
    int width = 0, height = 0;  // the header's claim; 0 x 0 when Unreadable
    std::vector<uint8_t> rgba;  // Decoded only
};

// The header alone; 0 x 0 when the bytes are no PNG or JPEG whose header reads.
PictureSize readPictureSize(const PictureBytes& bytes);
// The header, and the pixels only when the header's size is within `limit`: nothing is allocated
// by the claimed size before that.
PictureRead readPicture(const PictureBytes& bytes, PictureLimit limit);

}  // namespace engine::core
