/*
 * Reads the size or the pixels of PNG and JPEG pictures, from an open file or from memory, into
 * rows of 8-bit RGBA. The first bytes choose the reader; the reader takes the header, the size is
 * held against the caller's limit, and only then are pixels allocated and decoded. Both libraries
 * report errors by jumping back to a point set in a small function, which turns the jump into a
 * false result. A reader lives for one picture, and its header must be read before its pixels.
 */
#include "picture_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <utility>

// jpeglib.h needs <cstdio> first.
#include <jpeglib.h>
#include <png.h>

namespace engine::core {
namespace {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint8_t kJpegStart[] = {0xff, 0xd8, 0xff};
// Past this many scans a progressive JPEG only burns time (libjpeg-turbo's own advice).
constexpr int kMaxJpegScans = 500;
// What a JPEG may take besides its pixels: coefficient planes for four full-size components
// (progressive files keep them all), plus tables and row buffers.
constexpr size_t kJpegWorkBytesPerPixel = 8;
constexpr size_t kJpegWorkBytesFixed = size_t(16) << 20;

enum class Format { Unknown, Png, Jpeg };

// The content decides, not the file name. A file is preferred when both sources are given; with
// neither, or with too few bytes, the format is unknown.
Format formatOf(const PictureBytes& bytes) {
    uint8_t head[sizeof kPngSignature] = {};
    size_t got = 0;
    if (bytes.file) {
        got = std::fread(head, 1, sizeof head, bytes.file);
        // The decoder must see the signature again. The rewind follows the read, so the caller has
        // to hand over a stream that stands at its start.
        std::rewind(bytes.file);
    } else if (bytes.data) {
        got = std::min(bytes.size, sizeof head);
        std::memcpy(head, bytes.data, got);
    }
    if (got >= sizeof kPngSignature && std::memcmp(head, kPngSignature, sizeof kPngSignature) == 0) return Format::Png;
    if (got >= sizeof kJpegStart && std::memcmp(head, kJpegStart, sizeof kJpegStart) == 0) return Format::Jpeg;
    return Format::Unknown;
}

// ---------------------------------------------------------------- PNG
// libpng leaves by longjmp on errors: the functions that set the jump point, and everything
// libpng calls back, hold plain data only.

struct MemoryCursor {
    const uint8_t* at = nullptr;
    size_t left = 0;
};

void readFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* cursor = static_cast<MemoryCursor*>(png_get_io_ptr(png));
    // png_error does not return: it ends in pngFailed, so the copy below runs only when enough
    // bytes are left.
    if (count > cursor->left) png_error(png, "cut short");
    std::memcpy(out, cursor->at, count);
    cursor->at += count;
    cursor->left -= count;
}

// Drops the message and jumps to the point set last; returning to libpng from an error handler is
// not allowed.
[[noreturn]] void pngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarned(png_structp, png_const_charp) {}

bool readPngHeader(png_structp png, png_infop info, int* w, int* h) {
    // A jump lands here a second time with a non-zero value. Header and pixel reading each set
    // their own point, because one set in a function that has returned can no longer be jumped to.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    *w = int(png_get_image_width(png, info));
    *h = int(png_get_image_height(png, info));
    return true;
}

// 8-bit RGBA whatever the file holds; no gamma correction, like the pictures were drawn.
void askForRgba8(png_structp png, png_infop info) {
    const int type = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);  // palette to RGB, gray to 8 bits, tRNS to alpha
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    // Adds an opaque alpha only where the file brings none. A 16-bit gray picture without
    // transparency is cut to 8 bits, widened to RGB and filled up to four bytes a pixel.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
}

bool readPngPixels(png_structp png, png_infop info, uint8_t* rgba, int w, int h) {
    if (setjmp(png_jmpbuf(png))) return false;
    askForRgba8(png, info);
    // Has to be asked before the update below. Interlaced pictures take several passes over the
    // same rows, each filling in more pixels, so the buffer must stay in place between passes.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = size_t(w) * 4;
    // Rows go straight into the caller's buffer, so a row of any other length stops here before
    // anything is written.
    if (png_get_rowbytes(png, info) != stride) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) png_read_row(png, rgba + size_t(y) * stride, nullptr);
    return true;
}

// Owns libpng's two structures for one picture. libpng keeps the address of the cursor inside this
// object, which is why it cannot be copied.
class PngReader {
public:
    explicit PngReader(const PictureBytes& bytes) : cursor_{bytes.data, bytes.size} {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
        if (png_) info_ = png_create_info_struct(png_);
        // If either structure could not be made, info_ stays null and readHeader answers false;
        // readPixels does not check again and relies on that answer.
        if (!info_) return;
        if (bytes.file) png_init_io(png_, bytes.file);
        else png_set_read_fn(png_, &cursor_, readFromMemory);
        // Checksums are not checked: the chunks' own lengths and the compressed stream's
        // checks keep reading safe, and pictures that always showed keep showing.
        png_set_crc_action(png_, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    }
    ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool readHeader(int* w, int* h) { return info_ && readPngHeader(png_, info_, w, h); }
    bool readPixels(uint8_t* rgba, int w, int h) { return readPngPixels(png_, info_, rgba, w, h); }

private:
    MemoryCursor cursor_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// ---------------------------------------------------------------- JPEG
// libjpeg leaves by longjmp on errors too: the same rule as for libpng.

struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands its address back as the error state
    std::jmp_buf jump;
};

// The cast works because the manager is the first member of JpegErrors.
[[noreturn]] void jpegFailed(j_common_ptr jpeg) { std::longjmp(reinterpret_cast<JpegErrors*>(jpeg->err)->jump, 1); }
// Warnings about damaged data are ignored, so decoding goes on with what libjpeg could recover.
void jpegWarned(j_common_ptr, int) {}

void jpegProgressed(j_common_ptr jpeg) {
    // Too many scans end the same way as a decoding error.
    if (reinterpret_cast<j_decompress_ptr>(jpeg)->input_scan_number > kMaxJpegScans) jpegFailed(jpeg);
}

bool readJpegHeader(j_decompress_ptr jpeg, JpegErrors* errors, jpeg_progress_mgr* progress, const PictureBytes* bytes,
                    int* w, int* h) {
    // Set before the decoder is created, since creating it can already fail.
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(jpeg);
    // Must follow the creation, which clears the structure except for its error and client
    // pointers.
    jpeg->progress = progress;
    if (bytes->file) jpeg_stdio_src(jpeg, bytes->file);
    else jpeg_mem_src(jpeg, bytes->data, static_cast<unsigned long>(bytes->size));
    if (jpeg_read_header(jpeg, TRUE) != JPEG_HEADER_OK) return false;
    *w = int(jpeg->image_width);
    *h = int(jpeg->image_height);
    return true;
}

// Adobe's inverted CMYK to RGB, as ink over white paper.
void inkToRgba(uint8_t* px, size_t pixels) {
    auto mix = [](unsigned ink, unsigned black) {
        // Divides by 255 with rounding and without a division: 255 * 255 gives 255, and 128 * 128
        // gives 64. The values are inverted, so 255 means no ink and stays white.
        const unsigned t = ink * black + 128;
        return uint8_t((t + (t >> 8)) >> 8);
    };
    for (size_t i = 0; i < pixels; ++i, px += 4) {
        // Black is read first because the pixel is converted in place and its fourth byte becomes
        // alpha.
        const uint8_t k = px[3];
        px[0] = mix(px[0], k);
        px[1] = mix(px[1], k);
        px[2] = mix(px[2], k);
        px[3] = 255;
    }
}

void decodeJpegRows(j_decompress_ptr jpeg, uint8_t* rgba, int w, int h, bool inked) {
    // libjpeg does not convert ink colours to RGB, so they come out as CMYK and are mixed
    // afterwards. Both choices give four bytes a pixel, so one buffer size fits both.
    jpeg->out_color_space = inked ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg->dct_method = JDCT_ISLOW;
    // Set before decompression starts, when the large buffers are allocated. A picture of 1000 x
    // 1000 gets 8,000,000 + 16,777,216 bytes.
    jpeg->mem->max_memory_to_use = long(size_t(w) * size_t(h) * kJpegWorkBytesPerPixel + kJpegWorkBytesFixed);
    jpeg_start_decompress(jpeg);
    // The buffer was sized from the header, so output of another shape must fail before the first
    // row is written.
    if (int(jpeg->output_width) != w || int(jpeg->output_height) != h || jpeg->output_components != 4)
        jpegFailed(reinterpret_cast<j_common_ptr>(jpeg));
    const size_t stride = size_t(w) * 4;
    while (jpeg->output_scanline < jpeg->output_height) {
        // libjpeg advances output_scanline itself, which moves the row pointer along.
        JSAMPROW row = rgba + size_t(jpeg->output_scanline) * stride;
        if (jpeg_read_scanlines(jpeg, &row, 1) != 1) jpegFailed(reinterpret_cast<j_common_ptr>(jpeg));
    }
}

bool readJpegPixels(j_decompress_ptr jpeg, JpegErrors* errors, uint8_t* rgba, int w, int h, bool inked) {
    if (setjmp(errors->jump)) return false;
    decodeJpegRows(jpeg, rgba, w, h, inked);
    return true;
}

class JpegReader {
public:
    explicit JpegReader(const PictureBytes& bytes) : bytes_(bytes) {
        // The standard handlers are filled in first and then partly replaced; the other way round
        // they would overwrite ours. The error state must be set before the decoder is created.
        jpeg_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = jpegFailed;
        errors_.manager.emit_message = jpegWarned;
        progress_.progress_monitor = jpegProgressed;
    }
    // Works even if readHeader was not called: the structure starts zeroed, and libjpeg skips one
    // without a memory manager.
    ~JpegReader() { jpeg_destroy_decompress(&jpeg_); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    bool readHeader(int* w, int* h) { return readJpegHeader(&jpeg_, &errors_, &progress_, &bytes_, w, h); }
    bool readPixels(uint8_t* rgba, int w, int h) {
        // The file's colour space is known only once the header has been read.
        const bool inked = jpeg_.jpeg_color_space == JCS_CMYK || jpeg_.jpeg_color_space == JCS_YCCK;
        if (!readJpegPixels(&jpeg_, &errors_, rgba, w, h, inked)) return false;
        if (inked) inkToRgba(rgba, size_t(w) * size_t(h));
        return true;
    }

private:
    PictureBytes bytes_;
    JpegErrors errors_{};
    jpeg_progress_mgr progress_{};
    jpeg_decompress_struct jpeg_{};
};

// ---------------------------------------------------------------- either

template <typename Use>
auto withReaderFor(const PictureBytes& bytes, Use use) {
    using Result = decltype(use(std::declval<PngReader&>()));
    // Each reader is a local of its case, so its destructor frees the library's state on return;
    // error jumps end inside the reader's own calls and do not skip it.
    switch (formatOf(bytes)) {
        case Format::Png: {
            PngReader reader(bytes);
            return use(reader);
        }
        case Format::Jpeg: {
            JpegReader reader(bytes);
            return use(reader);
        }
        case Format::Unknown: break;
    }
    // An unrecognised format gives an empty result, for a size 0 x 0.
    return Result{};
}

template <typename Reader>
PictureSize sizeFrom(Reader& reader) {
    PictureSize size;
    // Failure gives 0 x 0 as a whole, so a half-filled size does not get out.
    if (!reader.readHeader(&size.width, &size.height) || size.width <= 0 || size.height <= 0) return PictureSize{};
    return size;
}

// No pixel buffer before the header's size is known to be within the limit.
template <typename Reader>
PictureRead readWithin(Reader& reader, PictureLimit limit) {
    PictureRead read;
    const PictureSize size = sizeFrom(reader);
    if (size.width <= 0) return read;
    read.width = size.width;
    read.height = size.height;
    // The size is already stored, so a caller can still tell how large a refused picture is.
    if (!limit.admits(size.width, size.height)) {
        read.outcome = PictureRead::Outcome::OverLimit;
        return read;
    }
    // Widened before multiplying: 40000 x 40000 x 4 is 6,400,000,000, too much for an int.
    std::vector<uint8_t> rgba(size_t(size.width) * size_t(size.height) * 4);
    if (!reader.readPixels(rgba.data(), size.width, size.height)) {
        read.outcome = PictureRead::Outcome::Damaged;
        // The partly filled pixels are dropped here; a damaged picture returns its size but no
        // pixels.
        return read;
    }
    read.outcome = PictureRead::Outcome::Decoded;
    read.rgba = std::move(rgba);
    return read;
}

}  // namespace

// Decodes no pixels. A file is left open, at the place where reading the header stopped.
PictureSize readPictureSize(const PictureBytes& bytes) {
    return withReaderFor(bytes, [](auto& reader) { return sizeFrom(reader); });
}

PictureRead readPicture(const PictureBytes& bytes, PictureLimit limit) {
    return withReaderFor(bytes, [&](auto& reader) { return readWithin(reader, limit); });
}

}  // namespace engine::core
