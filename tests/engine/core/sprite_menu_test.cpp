/*
 * Checks how pictures get from files to sprites and how a menu turns touches into callbacks. The
 * picture tests write small PNG files into a temporary folder, make it the resource root, then
 * load through sprites, the texture cache or the decoder and read back sizes, pixels and log
 * lines. FileUtils and the platform settings are shared by the tests of a process, so the fixtures
 * put back the resource root and the size limit they change. The sheet test draws into a recording
 * renderer, and the menu tests send touches straight to the dispatcher.
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/csb.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/render.h"
#include "fixture.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

// A folder of pictures for the test: a 3x2 and a 5x4 PNG, and a damaged one.
class PictureTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() / ("engine_core_pics_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        writePng("small.png", 3, 2);
        writePng("big.png", 5, 4);
        std::ofstream(dir / "broken.png") << "not a picture";
        oldRoot = FileUtils::instance()->getResourceRoot();
        FileUtils::instance()->setResourceRoot(dir.string());
        // Cleared last, so that the tests count just the lines written by their own loading.
        Log::instance().clear();
    }
    void TearDown() override {
        FileUtils::instance()->setResourceRoot(oldRoot);
        CoreTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The smallest valid PNG writer: stored (uncompressed) deflate blocks, real CRCs.
    void writePng(const std::string& name, int w, int h) { writePng(name, w, h, w, h); }
    // `claimW` x `claimH` in the header over the pixel data of a `w` x `h` picture.
    void writePng(const std::string& name, int claimW, int claimH, int w, int h) {
        // CRC-32, bit by bit from the low end: 0u - (c & 1u) is all ones when the lowest bit is
        // set and zero otherwise, so the constant is mixed in just for set bits.
        auto crc = [](const std::string& s) {
            uint32_t c = 0xffffffffu;
            for (unsigned char ch : s) {
                c ^= ch;
                for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
            }
            return c ^ 0xffffffffu;
        };
        // PNG stores numbers with the highest byte first: 300 becomes the bytes 00 00 01 2c.
        auto be32 = [](uint32_t v) {
            return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        };
        // The length counts the data alone, while the checksum covers type and data.
        auto chunk = [&](const std::string& type, const std::string& data) {
            return be32(uint32_t(data.size())) + type + data + be32(crc(type + data));
        };
        std::string raw;
        for (int y = 0; y < h; ++y) {
            // Each row starts with a filter byte; 0 means that plain pixel values follow.
            raw += '\0';
            // Green grows with the column and blue with the row, so a value tells which pixel was
            // read. Green fits its byte up to column 6, where it is 240.
            for (int x = 0; x < w; ++x) raw += std::string{char(200), char(x * 40), char(y * 60), char(255)};
        }
        // Adler-32 over the uncompressed bytes, which closes the zlib stream: a is the running
        // sum, b the sum of those sums.
        uint32_t a = 1, b = 0;
        for (unsigned char ch : raw) {
            a = (a + ch) % 65521;
            b = (b + a) % 65521;
        }
        // A stored block gives its length in 16 bits, so the rows together may take at most 65535
        // bytes. A 5 x 4 picture needs 4 * (1 + 5 * 4) = 84.
        const auto len = uint16_t(raw.size());
        // A two-byte zlib header, then one final stored block: its length with the low byte first,
        // and the same length inverted. For 84 these four bytes are 54 00 ab ff.
        std::string z = std::string{char(0x78), char(0x01), char(1), char(len & 0xff), char(len >> 8),
                                    char(~len & 0xff), char((~len >> 8) & 0xff)} +
                        raw + be32((b << 16) | a);
        // The claimed size goes in here and nowhere else, so a file can promise more pixels than
        // it carries while its checksums still match. The bytes after it mean 8 bits per channel,
        // RGBA, not interlaced.
        const std::string ihdr = be32(uint32_t(claimW)) + be32(uint32_t(claimH)) + std::string{8, 6, 0, 0, 0};
        std::ofstream(dir / name, std::ios::binary)
            << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", ihdr) << chunk("IDAT", z) << chunk("IEND", "");
    }
    size_t logLinesMentioning(const std::string& text) {
        size_t n = 0;
        for (const auto& line : Log::instance().lines()) n += line.find(text) != std::string::npos;
        return n;
    }
    std::filesystem::path dir;
    std::string oldRoot;
};

TEST_F(PictureTest, SwappingThePictureTakesItsSizeAndDecodesOnlyWhenAsked) {
    Sprite* s = Sprite::create("small.png");
    EXPECT_EQ(s->getContentSize(), Size(3, 2));
    EXPECT_EQ(s->getPictureName(), "small.png");
    s->setTexture("big.png");
    EXPECT_EQ(s->getContentSize(), Size(5, 4));
    EXPECT_EQ(s->getPictureName(), "big.png");
    Texture2D* t = s->getTexture();
    EXPECT_FALSE(t->isPlaceholder());
    const auto& px = t->pixels();
    // ASSERT rather than EXPECT, because the next check indexes into the pixels.
    ASSERT_EQ(px.size(), 5u * 4u * 4u);
    // Row 1, column 2 is pixel 7, so its green byte is at index 4 * 7 + 1 = 29.
    EXPECT_EQ(px[4 * (1 * 5 + 2) + 1], 80);  // green = x * 40 at row 1, column 2
    // Sprite and cache share one texture: asking for the name again gives the same object.
    EXPECT_EQ(TextureCache::instance().addImage("big.png"), t);
}

TEST_F(PictureTest, MissingOrDamagedPicturesArePlaceholdersLoggedOncePerName) {
    for (const char* name : {"nowhere.png", "broken.png"}) {
        Sprite* a = Sprite::create(name);
        // With the cache emptied, the second sprite has to ask for the picture anew. A single log
        // line then shows that the memory of what was reported outlives the cached texture.
        TextureCache::instance().removeAllTextures();
        Sprite* b = Sprite::create(name);
        EXPECT_TRUE(a->getTexture()->isPlaceholder()) << name;
        EXPECT_EQ(b->getContentSize(), Size(64, 64)) << name;
        EXPECT_EQ(b->getTexture()->pixels().size(), 64u * 64u * 4u);
        EXPECT_EQ(logLinesMentioning(name), 1u) << name;
    }
}

// Downloads are not packaged assets: one missing or damaged leaves the stand-in and is said once by
// name, in a strict run too.
TEST_F(PictureTest, AMissingOrDamagedDownloadKeepsTheStandInInAStrictRun) {
    const std::filesystem::path data = dir / "data";
    FileUtils::instance()->setWritablePath(data.string());
    std::ofstream(data / "moregameName1.jpg") << "half a download";
    const std::string missing = (data / "gameName1.jpg").string(), damaged = (data / "moregameName1.jpg").string();
    // Strict mode is static state of CSLoader and would carry over into later tests, so it is
    // reset as soon as the loading is done.
    CSLoader::setStrict(true);
    Sprite* standIn = Sprite::create("small.png");
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(standIn->setTextureIfReadable(missing));
        EXPECT_FALSE(standIn->setTextureIfReadable(damaged));
        EXPECT_FALSE(standIn->setTextureIfReadable(""));  // a list shorter than the page stores no path
    }
    EXPECT_TRUE(Sprite::create((data / "gameName0.jpg").string())->getTexture()->isPlaceholder());
    CSLoader::resetStrict();
    // A refused picture changes nothing: after six failed attempts, name and size are still those
    // of small.png.
    EXPECT_EQ(standIn->getPictureName(), "small.png");
    EXPECT_EQ(standIn->getContentSize(), Size(3, 2));
    for (const std::string& name : {missing, damaged, std::string()})
        EXPECT_EQ(logLinesMentioning("E/engine: cannot load picture \"" + name + "\""), 1u) << name;
    FileUtils::destroyInstance();  // the writable folder goes with the test's folder
}

// Reads the file byte for byte; stream buffer iterators do not skip white space as formatted
// reading would. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct LimitCase {
    const char* name;
    int claimW, claimH;  // over 5 x 4 pixels of data
    const char* limit;   // "pictures.max_size"; "" for the default
};

// Runs its test once per LimitCase with that case's size limit in force, and puts the earlier
// limit back before the picture folder is taken down.
class PictureLimitTest : public PictureTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        oldLimit = Platform::instance().setting("pictures.max_size", "");
        Platform::instance().setSetting("pictures.max_size", GetParam().limit);
    }
    void TearDown() override {
        Platform::instance().setSetting("pictures.max_size", oldLimit);
        PictureTest::TearDown();
    }
    std::string oldLimit;
};

TEST_P(PictureLimitTest, APictureClaimingMoreThanTheLimitIsRefusedAsDamagedBeforeDecoding) {
    const LimitCase& c = GetParam();
    // The file carries 84 bytes of rows whatever its header claims. Decoded at four bytes a pixel,
    // 16000 x 16000 would take 1,024,000,000 bytes, so the size has to be refused from the header
    // alone.
    writePng("claims.png", c.claimW, c.claimH, 5, 4);
    // Both temporary vectors live until the end of the full expression, so the pointer stays valid
    // throughout the decoding.
    EXPECT_FALSE(decodePicture(fileBytes(dir / "claims.png").data(), fileBytes(dir / "claims.png").size()).ok());

    Sprite* s = Sprite::create("claims.png");
    EXPECT_TRUE(s->getTexture()->isPlaceholder());
    EXPECT_EQ(s->getContentSize(), Size(64, 64));
    EXPECT_EQ(s->getTexture()->pixels().size(), 64u * 64u * 4u) << "the fallback is not made at the claimed size";
    Sprite::create("claims.png");
    EXPECT_EQ(logLinesMentioning("\"claims.png\": the picture's data is damaged"), 1u);
}

// WideOnly is just 16388 pixels, so it shows that one side over the limit is enough. SetLimit and
// OneNumber claim the true size of the data, 5 x 4, under a limit lowered to 4: the width is over
// it, the height is not.
INSTANTIATE_TEST_SUITE_P(Cases, PictureLimitTest,
                         ::testing::Values(LimitCase{"Hostile", 16000, 16000, ""}, LimitCase{"WideOnly", 4097, 4, ""},
                                           LimitCase{"SetLimit", 5, 4, "4x4"}, LimitCase{"OneNumber", 5, 4, "4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureTest, APictureWithinTheLimitDecodesFromBytesAndFiles) {
    writePng("edge.png", 5, 4);
    const std::vector<uint8_t> bytes = fileBytes(dir / "edge.png");
    const DecodedPicture fromBytes = decodePicture(bytes.data(), bytes.size());
    ASSERT_TRUE(fromBytes.ok()) << fromBytes.error;
    EXPECT_EQ(fromBytes.width, 5);
    EXPECT_EQ(fromBytes.rgba, decodePictureFile((dir / "edge.png").string()).rgba);
    EXPECT_EQ(fromBytes.rgba[4 * (1 * 5 + 2) + 1], 80);
    // The whole file is 152 bytes. Half of it, 76, ends 35 bytes into the 95 bytes of IDAT data,
    // so the header is intact and the pixels are not.
    EXPECT_FALSE(decodePicture(bytes.data(), bytes.size() / 2).ok()) << "cut short";
    EXPECT_FALSE(decodePicture(nullptr, 0).ok());
}

TEST_F(PictureTest, AHeaderThatLiesAboutASizeWithinTheLimitIsDamagedNotTrusted) {
    // The claim of 300 x 200 passes the size check. Decoding then wants 200 * (1 + 300 * 4) =
    // 240200 bytes of rows and finds 84.
    writePng("liar.png", 300, 200, 5, 4);
    Sprite* s = Sprite::create("liar.png");
    EXPECT_FALSE(s->getTexture()->decodesWhole());
    EXPECT_EQ(s->getTexture()->pixels().size(), 300u * 200u * 4u) << "a checker at the checked size";
    EXPECT_EQ(logLinesMentioning("liar.png"), 1u);
}

TEST_F(PictureTest, PurgingTheCacheLeavesLiveSpritesTheirPictures) {
    Sprite* s = Sprite::create("small.png");
    // This reference keeps the texture alive, so a new one cannot land at the same address and
    // make the pointer comparisons below meaningless.
    RefPtr<Texture2D> before(s->getTexture());
    TextureCache::instance().removeAllTextures();
    EXPECT_EQ(TextureCache::instance().size(), 0u);
    EXPECT_EQ(s->getTexture(), before.get());
    EXPECT_NE(TextureCache::instance().addImage("small.png"), before.get());
}

// Sizes and places are remembered across purges, but never past a change on disk or in the
// search folders.
TEST_F(PictureTest, APurgeThenAChangedFileOrSearchOrderGivesTheNewPicture) {
    // Installed long ago, as the game's own pictures are.
    auto age = [this](const std::string& name) {
        std::filesystem::last_write_time(dir / name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    age("small.png");
    EXPECT_EQ(Sprite::create("small.png")->getContentSize(), Size(3, 2));
    // The purge comes before the rewrite is looked at, since a cached name would give back the
    // texture already held.
    TextureCache::instance().removeAllTextures();
    writePng("small.png", 7, 5);
    // Dated an hour back like the first one, so the change does not show by the file looking
    // recent.
    age("small.png");
    EXPECT_EQ(Sprite::create("small.png")->getContentSize(), Size(7, 5));

    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    std::filesystem::rename(dir / "big.png", dir / "a" / "pic.png");
    writePng("b/pic.png", 2, 2);
    age("a/pic.png");
    age("b/pic.png");
    auto* files = FileUtils::instance();
    const auto oldFolders = files->getSearchPaths();
    files->setSearchPaths({"a", "b"});
    EXPECT_EQ(Sprite::create("pic.png")->getContentSize(), Size(5, 4));
    TextureCache::instance().removeAllTextures();
    // Same name and same files in another order: b/pic.png is now found first, so the size goes
    // from 5 x 4 to 2 x 2.
    files->setSearchPaths({"b", "a"});
    EXPECT_EQ(Sprite::create("pic.png")->getContentSize(), Size(2, 2));
    TextureCache::instance().removeAllTextures();
    // With this copy gone the search has to fall through to folder a; a remembered place would
    // point at a file that no longer exists.
    std::filesystem::remove(dir / "b" / "pic.png");
    EXPECT_EQ(Sprite::create("pic.png")->getContentSize(), Size(5, 4));
    files->setSearchPaths(oldFolders);
}

// Keeps the arguments of the last drawTexture call, from which a test can work out where the
// picture's corners land. Rectangles and text are ignored.
struct QuadRenderer : Renderer {
    Rect src;
    Size size;
    AffineTransform world;
    void drawTexture(Texture2D*, const Rect& s, const Size& q, const AffineTransform& w, Color3B, uint8_t, bool, bool,
                     bool) override {
        src = s;
        size = q;
        world = w;
    }
    void drawRect(const Rect&, const AffineTransform&, Color4B, bool) override {}
    void drawText(const std::string&, Vec2, float, const AffineTransform&, Color4B) override {}
};

TEST_F(CoreTest, SheetFramesDrawTrimmedAndTurnedUpright) {
    Texture2D* sheet = Texture2D::createFromPixels("sheet", 64, 64, {});
    // A 20x10 picture stored on its side at (4, 8), trimmed from 30x20 and shifted right by 2.
    Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, Rect(4, 8, 20, 10), true, Vec2(2, 0),
                                                                  Size(30, 20)));
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    QuadRenderer r;
    DrawState state;
    s->draw(r, state);
    EXPECT_EQ(r.src, Rect(4, 8, 10, 20)) << "the sheet's region is 10 wide, 20 high";
    // The region's top-right texel holds the picture's top-left corner.
    const Vec2 topLeft = r.world.apply(Vec2(r.size.width, r.size.height));
    EXPECT_FLOAT_EQ(topLeft.x, 5 + 2);
    EXPECT_FLOAT_EQ(topLeft.y, 5 + 10);
    const Vec2 bottomRight = r.world.apply(Vec2(0, 0));
    EXPECT_FLOAT_EQ(bottomRight.x, 5 + 2 + 20);
    EXPECT_FLOAT_EQ(bottomRight.y, 5);
}

// A menu with one 40x20 button centred at (100, 100).
class MenuTest : public CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        scene = runScene();
        auto* normal = Sprite::createWithSpriteFrame(
            SpriteFrame::create(Texture2D::createFromPixels("n", 40, 20, {}), Rect(0, 0, 40, 20)));
        auto* pressed = Sprite::createWithSpriteFrame(
            SpriteFrame::create(Texture2D::createFromPixels("p", 40, 20, {}), Rect(0, 0, 40, 20)));
        // The callback reads the item member when it runs, after this assignment is done, so it
        // can compare the sender with it.
        item = MenuItemSprite::create(normal, pressed, [this](Ref* sender) {
            ++fired;
            EXPECT_EQ(sender, item);
        });
        item->setPosition(100, 100);
        menu = Menu::createWithItem(item);
        // With the menu at the origin, the item's position is also its place in the scene: it
        // covers x 80 to 120 and y 90 to 110.
        menu->setPosition(0, 0);
        scene->addChild(menu);
    }
    void tap(Vec2 down, Vec2 up) {
        dispatcher()->dispatchTouchBegan(1, down);
        dispatcher()->dispatchTouchEnded(1, up);
    }
    Scene* scene = nullptr;
    Menu* menu = nullptr;
    MenuItemSprite* item = nullptr;
    int fired = 0;
};

TEST_F(MenuTest, AnItemFiresWhenTheTouchBeginsAndEndsOnIt) {
    EXPECT_EQ(item->getContentSize(), Size(40, 20));
    EXPECT_TRUE(dispatcher()->dispatchTouchBegan(1, Vec2(110, 105)));
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    dispatcher()->dispatchTouchEnded(1, Vec2(90, 95));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());

    tap(Vec2(110, 105), Vec2(300, 300));  // slid off before letting go
    tap(Vec2(300, 300), Vec2(110, 105));  // began elsewhere: not claimed
    dispatcher()->dispatchTouchBegan(1, Vec2(110, 105));
    dispatcher()->dispatchTouchCancelled(1, Vec2(110, 105));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, DisabledOrHiddenMenusAndItemsLetTouchesThrough) {
    struct Case {
        const char* what;
        // The setters reach the fixture through a MenuTest&, which needs its members to be public:
        // a derived test class has no access to protected ones through a base reference.
        std::function<void(MenuTest&, bool)> set;
    };
    const Case cases[] = {
        {"item disabled", [](MenuTest& t, bool on) { t.item->setEnabled(!on); }},
        {"item hidden", [](MenuTest& t, bool on) { t.item->setVisible(!on); }},
        {"menu disabled", [](MenuTest& t, bool on) { t.menu->setEnabled(!on); }},
        {"menu hidden", [](MenuTest& t, bool on) { t.menu->setVisible(!on); }},
    };
    for (const Case& c : cases) {
        c.set(*this, true);
        EXPECT_FALSE(dispatcher()->dispatchTouchBegan(1, Vec2(100, 100))) << c.what;
        // Ending an unclaimed touch must not fire either. The total of 4 comes from the one tap
        // made after each case is undone.
        dispatcher()->dispatchTouchEnded(1, Vec2(100, 100));
        c.set(*this, false);
        tap(Vec2(100, 100), Vec2(100, 100));
    }
    EXPECT_EQ(fired, 4);
}

TEST_F(MenuTest, OneSpriteMayServeAsBothPicturesAndBeSwappedAgain) {
    auto picture = [](const char* name) {
        return Sprite::createWithSpriteFrame(
            SpriteFrame::create(Texture2D::createFromPixels(name, 30, 30, {}), Rect(0, 0, 30, 30)));
    };
    for (const char* name : {"off", "on", "off"}) {
        Sprite* both = picture(name);
        item->setNormalImage(both);
        item->setSelectedImage(both);
        // Draining the pool carries out pending releases, so the sprite lives on just by what the
        // item holds. It must be a child once, although it was set twice.
        AutoreleasePool::instance().drain();
        ASSERT_EQ(item->getChildrenCount(), 1u) << name;
        EXPECT_TRUE(both->isVisible());
        EXPECT_EQ(item->getContentSize(), Size(30, 30));
        // Pressing hides the normal picture and shows the selected one; with one sprite in both
        // roles it must not end up hidden.
        dispatcher()->dispatchTouchBegan(1, Vec2(100, 100));
        EXPECT_TRUE(both->isVisible()) << "pressed shows the same picture";
        dispatcher()->dispatchTouchEnded(1, Vec2(100, 100));
        EXPECT_TRUE(both->isVisible());
    }
    EXPECT_EQ(fired, 3);
}

TEST_F(MenuTest, AnItemMayTakeItsMenuOffTheStage) {
    item->setCallback([this](Ref*) {
        ++fired;
        // This can free the menu and the item while the item's own callback is still running, and
        // the dispatch has to get through that. The menu and item pointers must not be used
        // afterwards, so the test looks at the scene.
        menu->removeFromParent();
    });
    AutoreleasePool::instance().drain();  // the scene holds the only reference now
    tap(Vec2(100, 100), Vec2(100, 100));
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(scene->getChildren().empty());
}

}  // namespace
