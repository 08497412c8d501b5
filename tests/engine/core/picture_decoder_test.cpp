// The picture decoder against what arrives from outside: inputs that once crashed or exhausted
// memory, formats the game never uses, and the pictures the game ships, which must decode to the
// pixels the earlier decoder (stb_image, kept here as the reference) gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "fixture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads through the raw stream buffer, so whitespace bytes are kept; a file that can't be
    // opened gives an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::vector<fs::path> filesIn(const fs::path& dir, const std::string& extension = "") {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps the order of the test cases the same
    // from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string testName(std::string name) {
    // Parameterised test names may hold only letters, digits and underscores. The cast matters
    // because isalnum is undefined for a negative char.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// A case the fuzzer found is named by its kind and the first digits of its hash
// ("picture1_crash_04aed3e7748a"); where two would share a name, both keep the whole file name.
constexpr size_t kHashDigitsShown = 12;

std::string shortCaseName(const fs::path& path) {
    const std::string name = path.filename().string();
    const size_t dash = name.rfind('-');
    // The part after the last dash must be longer than twelve characters and all hex digits; an
    // extension brings in a dot, so such a name is kept whole. With forty digits after
    // "picture1_crash-" the first twelve stay, and testName turns the dash into an underscore.
    const bool hashed = dash != std::string::npos && name.size() - dash - 1 > kHashDigitsShown &&
                        std::all_of(name.begin() + std::ptrdiff_t(dash + 1), name.end(),
                                    [](unsigned char c) { return std::isxdigit(c) != 0; });
    return testName(hashed ? name.substr(0, dash + 1 + kHashDigitsShown) : name);
}

std::string caseName(const fs::path& path, const std::vector<fs::path>& cases) {
    const std::string name = shortCaseName(path);
    const auto sharing = std::count_if(cases.begin(), cases.end(),
                                       [&](const fs::path& other) { return shortCaseName(other) == name; });
    // The count includes the case itself, so 1 means the short name is unique. GoogleTest rejects
    // duplicate names, hence the long form for those that clash.
    return sharing == 1 ? name : testName(path.filename().string());
}

size_t logLinesMentioning(const std::string& text) {
    size_t n = 0;
    for (const auto& line : Log::instance().lines()) n += line.find(text) != std::string::npos;
    return n;
}

class PictureDecoderTest : public enginetest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Platform is shared by the whole process, so the limit found here is put back in
        // TearDown.
        oldLimit = Platform::instance().setting("pictures.max_size", "");
        Platform::instance().setSetting("pictures.max_size", "");
        Log::instance().clear();
    }
    void TearDown() override {
        Platform::instance().setSetting("pictures.max_size", oldLimit);
        // The cache could otherwise serve a later test a picture decoded under this test's limit.
        TextureCache::instance().removeAllTextures();
        CoreTest::TearDown();
    }
    std::string oldLimit;
};

// ---------------------------------------------------------------- hostile inputs

class HostilePicture : public PictureDecoderTest, public ::testing::WithParamInterface<fs::path> {};

TEST_P(HostilePicture, IsRefusedOrDecodedWithinTheLimitAloneAndThroughASprite) {
    const std::string path = GetParam().string();
    const std::vector<uint8_t> bytes = fileBytes(path);
    const DecodedPicture fromBytes = decodePicture(bytes.data(), bytes.size());
    const DecodedPicture fromFile = decodePictureFile(path);
    for (const DecodedPicture* picture : {&fromBytes, &fromFile}) {
        if (!picture->ok()) continue;
        EXPECT_TRUE(pictureLimit().admits(picture->width, picture->height));
        // The sides are widened before multiplying, so a large width and height can't overflow
        // int.
        EXPECT_EQ(picture->rgba.size(), size_t(picture->width) * size_t(picture->height) * 4);
    }
    EXPECT_EQ(fromBytes.error, fromFile.error);
    EXPECT_EQ(fromBytes.rgba, fromFile.rgba);

    // A refused picture still has to give the sprite a texture, whose buffer matches the size it
    // reports.
    Texture2D* texture = Sprite::create(path)->getTexture();
    EXPECT_EQ(texture->pixels().size(), size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * 4);
}

// Filled before main, so the folder must exist: directory iteration throws if it doesn't, and
// outside a test nothing catches that. The cases and their names are both drawn from this one
// list.
const std::vector<fs::path> kFoundByFuzzing = filesIn(PICTURE_REGRESSIONS);

INSTANTIATE_TEST_SUITE_P(FoundByFuzzing, HostilePicture, ::testing::ValuesIn(kFoundByFuzzing),
                         [](const auto& info) { return caseName(info.param, kFoundByFuzzing); });

// ---------------------------------------------------------------- formats the game never uses

struct ForeignCase {
    const char* name;
    std::string bytes;  // a whole 1 x 1 picture
};

class ForeignFormat : public PictureDecoderTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignFormat, IsNotAReadablePicture) {
    const std::string& bytes = GetParam().bytes;
    const DecodedPicture picture = decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(picture.error, "not a readable picture");

    // The .png ending shows that the refusal comes from the content, not the name. The process id
    // keeps test processes running side by side from sharing a file.
    const fs::path path = fs::temp_directory_path() / ("foreign_" + std::to_string(::getpid()) + GetParam().name + ".png");
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the sprite reads them.
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_TRUE(Sprite::create(path.string())->getTexture()->isPlaceholder());
    // The one line comes from the sprite; decoding the bytes directly adds none.
    EXPECT_EQ(logLinesMentioning("not a readable picture"), 1u);
    fs::remove(path);
}

// The lengths are given because the bytes contain zeros, at which a string built from the bare
// literal would end. A changed literal needs its length changed too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFormat,
    ::testing::Values(
        ForeignCase{"Gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                       ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                       35)},
        ForeignCase{"Bmp", std::string("BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00"
                                       "\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00"
                                       "\x04\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00"
                                       "\x00\x00\x00\x00\x00\x00\xff\x00",
                                       58)},
        ForeignCase{"Ppm", std::string("P6\n1 1\n255\n\xff\x00\x00", 14)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the game's own pictures

// The largest difference of one channel between the decoder's pixels and the reference's.
int largestDifference(const fs::path& path, const DecodedPicture& picture) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* reference = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    // 256 stands above any difference two bytes can have, so it marks a picture the reference
    // can't read or one of another size.
    if (!reference) return 256;
    int largest = (w == picture.width && h == picture.height) ? 0 : 256;
    // With unequal sizes the loop doesn't start, which keeps the index inside the reference's
    // buffer.
    for (size_t i = 0; largest < 256 && i < picture.rgba.size(); ++i)
        largest = std::max(largest, std::abs(int(picture.rgba[i]) - int(reference[i])));
    stbi_image_free(reference);
    return largest;
}

TEST_F(PictureDecoderTest, TheShippedPngsDecodeToExactlyThePixelsTheyAlwaysHad) {
    const std::vector<fs::path> pngs = filesIn(GAME_RESOURCES_DIR, ".png");
    // An empty folder would otherwise pass the loop without anything being checked.
    ASSERT_GT(pngs.size(), 100u);
    for (const fs::path& png : pngs) {
        const DecodedPicture picture = decodePictureFile(png.string());
        ASSERT_TRUE(picture.ok()) << png << ": " << picture.error;
        EXPECT_EQ(largestDifference(png, picture), 0) << png;
    }
}

// Integer IDCTs and chroma upsampling round differently from one decoder to the next.
constexpr int kJpegRounding = 4;

TEST_F(PictureDecoderTest, JpegsDecodeToThePixelsTheyAlwaysHadWithinRounding) {
    std::vector<fs::path> jpegs = filesIn(SAMPLE_JPEGS, ".jpg");
    for (const char* own : {"cmyk.jpg", "progressive.jpg"}) jpegs.push_back(fs::path(ENGINE_CORE_TEST_DATA) / own);
    for (const fs::path& jpeg : jpegs) {
        const std::vector<uint8_t> bytes = fileBytes(jpeg);
        const DecodedPicture picture = decodePicture(bytes.data(), bytes.size());
        ASSERT_TRUE(picture.ok()) << jpeg << ": " << picture.error;
        // Decoding from memory and from the file must match exactly; only the comparison with the
        // reference gets the tolerance.
        EXPECT_EQ(picture.rgba, decodePictureFile(jpeg.string()).rgba) << jpeg;
        EXPECT_LE(largestDifference(jpeg, picture), kJpegRounding) << jpeg;
    }
}

TEST_F(PictureDecoderTest, AJpegClaimingMoreThanTheLimitIsRefusedFromItsHeader) {
    const fs::path jpeg = fs::path(SAMPLE_JPEGS) / "banner_landscape.jpg";  // 480 x 320
    // The limit applies to each side: 480 x 320 has fewer pixels (153600) than 400 x 400 (160000),
    // yet 480 is over.
    Platform::instance().setSetting("pictures.max_size", "400x400");
    const std::vector<uint8_t> bytes = fileBytes(jpeg);
    const std::string refusal = "the picture's data is damaged (its header claims 480x320 pixels, over the limit of 400x400)";
    EXPECT_EQ(decodePicture(bytes.data(), bytes.size()).error, refusal);
    EXPECT_EQ(decodePictureFile(jpeg.string()).error, refusal);

    Sprite* sprite = Sprite::create(jpeg.string());
    EXPECT_TRUE(sprite->getTexture()->isPlaceholder());
    EXPECT_EQ(logLinesMentioning(refusal), 1u);
    Platform::instance().setSetting("pictures.max_size", "");
    // Drops the placeholder cached for this path, so that the next sprite reads the file again.
    TextureCache::instance().removeAllTextures();
    EXPECT_EQ(Sprite::create(jpeg.string())->getContentSize(), Size(480, 320)) << "the header's size, read from the file";
}

// The file with its last scan said again `times` more, before the end marker.
std::vector<uint8_t> withLastScanRepeated(std::vector<uint8_t> jpeg, int times) {
    size_t scan = 0;
    // The bytes ff da begin a scan, and the last match wins. Compressed data can't imitate one, as
    // JPEG puts a zero after an ff that occurs in it.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) scan = i;
    const size_t end = jpeg.size() - 2;  // the end-of-image marker
    // This has to be a copy, because inserting a vector's own range into itself is undefined.
    const std::vector<uint8_t> last(jpeg.begin() + std::ptrdiff_t(scan), jpeg.begin() + std::ptrdiff_t(end));
    // Taking the size anew each time keeps the insertion point just before the end marker as the
    // data grows.
    for (int i = 0; i < times; ++i) jpeg.insert(jpeg.begin() + std::ptrdiff_t(jpeg.size() - 2), last.begin(), last.end());
    return jpeg;
}

TEST_F(PictureDecoderTest, AProgressiveJpegOfEndlessScansIsDamaged) {
    const std::vector<uint8_t> jpeg = fileBytes(fs::path(ENGINE_CORE_TEST_DATA) / "progressive.jpg");
    const std::vector<uint8_t> fewMore = withLastScanRepeated(jpeg, 10);
    EXPECT_TRUE(decodePicture(fewMore.data(), fewMore.size()).ok()) << "a repeated scan alone is no fault";
    // Ten extra scans pass and a thousand must not, so the decoder's bound lies between. The
    // header's size is within the limit, so the message lacks the part about claimed pixels.
    const std::vector<uint8_t> endless = withLastScanRepeated(jpeg, 1000);
    EXPECT_EQ(decodePicture(endless.data(), endless.size()).error, "the picture's data is damaged");
}

}  // namespace
