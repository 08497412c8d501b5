// The headless renderer against a stored golden picture: rotation, scale, flips, cascaded opacity,
// tint, additive blending, rectangles and text. Regenerate with UPDATE_GOLDEN=1.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/render.h"
#include "engine/render_sdl.h"
#include "engine/sprite.h"

namespace {

using namespace engine;

const std::string kGolden = std::string(RUNNER_TEST_DATA) + "/golden_scene.png";

// Red rises with x and green with y, so rotation and flips change the pixels visibly. For a width
// of 64, x = 0 gives 0 and x = 63 gives 255. Both sides must be at least 2, since the divisors are
// w - 1 and h - 1.
std::vector<uint8_t> gradient(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(255 * x / (w - 1));
            p[1] = uint8_t(255 * y / (h - 1));
            p[2] = uint8_t(x < w / 2 ? 200 : 40);  // halves tell flips apart
            p[3] = 255;
        }
    return px;
}

// A disc of one colour whose alpha falls from the centre to zero at the rim. Distances are taken
// from pixel centres, hence the 0.5.
std::vector<uint8_t> softDisc(int size) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    const float r = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            // Corners lie outside the radius: for size 32 the corner is about 21.9 from the
            // centre, which is 1.37 radii. Without the clamp, alpha would be negative there, and
            // converting that to uint8_t is undefined.
            const float d = std::min(1.f, std::sqrt(dx * dx + dy * dy) / r);
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = 255, p[1] = 180, p[2] = 60, p[3] = uint8_t(255 * (1 - d));
        }
    return px;
}

std::vector<uint8_t> checker(int size) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            // Cells are 4 pixels wide; x = 5, y = 0 gives 1 + 0, which is odd and so dark.
            const bool dark = (x / 4 + y / 4) % 2;
            p[0] = dark ? 40 : 70, p[1] = dark ? 50 : 90, p[2] = dark ? 60 : 110, p[3] = 255;
        }
    return px;
}

// Draws straight through the renderer, to cover the rectangle and text calls that sprites don't
// use. The order matters: translucent fill, then opaque outline, then text on top.
class Box : public Node {
public:
    static Box* create() {
        auto* b = new Box();
        b->setContentSize(Size(120, 60));
        // The pool now owns the only reference, so the caller must add the box to a parent or
        // retain it before the pool drains.
        b->autorelease();
        return b;
    }
    void draw(Renderer& r, const DrawState& s) override {
        r.drawRect(Rect(0, 0, 120, 60), s.world, Color4B{30, 60, 220, 180}, true);
        r.drawRect(Rect(0, 0, 120, 60), s.world, Color4B{255, 255, 255, 255}, false);
        r.drawText("Clean!", Vec2(8, 14), 24, s.world, Color4B{255, 255, 0, 255});
    }
};

// The centre anchor makes rotation and scale act about the given position.
Sprite* spriteOf(Texture2D* texture, Vec2 position, float rotation, float scale) {
    Sprite* s = Sprite::create();
    s->setTexture(texture);
    s->setAnchorPoint(Vec2(0.5f, 0.5f));
    s->setPosition(position);
    s->setRotation(rotation);
    s->setScale(scale);
    return s;
}

// A few pictures drawn the ways the game draws them.
RefPtr<Scene> buildScene() {
    RefPtr<Scene> scene(Scene::create());
    Texture2D* grad = Texture2D::createFromPixels("gradient", 64, 48, gradient(64, 48));
    Texture2D* disc = Texture2D::createFromPixels("disc", 32, 32, softDisc(32));
    Texture2D* floor = Texture2D::createFromPixels("checker", 32, 32, checker(32));

    Sprite* back = spriteOf(floor, Vec2(480, 320), 0, 1);
    // 32 x 32 pixels scaled by 30 and 20 cover 960 x 640, the whole design space; order -1 puts it
    // behind the rest.
    back->setScale(30, 20);
    scene->addChild(back, -1);
    scene->addChild(spriteOf(grad, Vec2(200, 420), 30, 2));
    Sprite* tinted = spriteOf(grad, Vec2(480, 320), -45, 2.5f);
    tinted->setColor(Color3B(80, 255, 120));
    tinted->setOpacity(140);
    scene->addChild(tinted);

    Node* faded = Node::create();
    faded->setOpacity(100);  // cascades to the flipped child
    faded->setPosition(Vec2(300, 150));
    // Placed at the parent's origin, so the sprite's place comes from the parent's position as
    // well as its opacity.
    Sprite* flipped = spriteOf(grad, Vec2(0, 0), 0, 1.5f);
    flipped->setFlippedX(true);
    faded->addChild(flipped);
    scene->addChild(faded);

    // Each disc is 128 wide and they stand 30 apart, so they overlap and additive blending has
    // sums to show.
    for (int i = 0; i < 3; ++i) {
        Sprite* glow = spriteOf(disc, Vec2(700 + 30.f * i, 420), 0, 4);
        glow->setAdditive(true);
        scene->addChild(glow);
    }
    Box* box = Box::create();
    box->setPosition(Vec2(640, 120));
    box->setRotation(10);
    scene->addChild(box);
    return scene;
}

// Returns an empty vector and leaves w and h alone if the file cannot be loaded. The conversion
// gives R, G, B, A byte order whatever the PNG's own format.
std::vector<uint8_t> rgbaOfPNG(const std::string& path, int& w, int& h) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    w = rgba->w;
    h = rgba->h;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    // Copied row by row because a surface's pitch may be larger than w * 4.
    for (int y = 0; y < h; ++y)
        memcpy(&out[size_t(y) * size_t(w) * 4], static_cast<uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
               size_t(w) * 4);
    SDL_FreeSurface(rgba);
    return out;
}

class RenderTest : public ::testing::Test {
protected:
    // Runs after the test body's locals are gone and releases what the body left in the pool, so
    // nothing carries over to the next test.
    void TearDown() override { AutoreleasePool::instance().drain(); }
};

TEST_F(RenderTest, SceneMatchesTheGoldenPictureExactly) {
    RefPtr<Scene> scene = buildScene();
    auto renderer = SdlRenderer::createOffscreen(960, 640);
    ASSERT_TRUE(renderer);
    renderer->renderFrame(scene.get());
    // Any value counts, even an empty one or 0, since just the variable's presence is tested.
    // Nothing is compared in this mode, so the test is reported as skipped and not as passed.
    if (std::getenv("UPDATE_GOLDEN")) {
        ASSERT_TRUE(renderer->savePNG(kGolden));
        GTEST_SKIP() << "golden picture written to " << kGolden;
    }
    int w = 0, h = 0, gw = 0, gh = 0;
    const std::vector<uint8_t> drawn = renderer->readPixels(w, h);
    const std::vector<uint8_t> golden = rgbaOfPNG(kGolden, gw, gh);
    // Must come before the size checks, because a missing picture leaves gw and gh at zero and
    // would otherwise be reported as a size mismatch.
    ASSERT_FALSE(golden.empty()) << "missing " << kGolden << " (run with UPDATE_GOLDEN=1)";
    ASSERT_EQ(w, gw);
    ASSERT_EQ(h, gh);
    // Counts whole pixels, with no tolerance: one channel off by one makes a pixel differ.
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); i += 4)
        if (memcmp(&drawn[i], &golden[i], 4) != 0) ++differing;
    if (differing) {
        const std::string actual = ::testing::TempDir() + "golden_scene_actual.png";
        renderer->savePNG(actual);
        ADD_FAILURE() << differing << " pixels differ from the golden picture; this frame: " << actual;
    }
}

TEST_F(RenderTest, WindowShapeStretchesTheDesignSpaceExactly) {
    // A design-space rectangle over the right half lands on the right half of any target.
    RefPtr<Scene> scene(Scene::create());
    Sprite* half = Sprite::create();
    // One white pixel scaled to 480 x 640 is the rectangle itself, so the picture adds no detail
    // of its own.
    half->setTexture(Texture2D::createFromPixels("white", 1, 1, {255, 255, 255, 255}));
    half->setScale(480, 640);
    half->setAnchorPoint(Vec2(0, 0));
    half->setPosition(Vec2(480, 0));
    scene->addChild(half);
    // 400 x 300 has a different shape from 960 x 640, so the two axes need different scales:
    // 400/960 across and 300/640 down.
    auto renderer = SdlRenderer::createOffscreen(400, 300);
    ASSERT_TRUE(renderer);
    renderer->renderFrame(scene.get());
    int w = 0, h = 0;
    const std::vector<uint8_t> px = renderer->readPixels(w, h);
    auto red = [&](int x, int y) { return px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    // Design x = 480 lands on 480 * 400 / 960 = 200. Columns 199 and 201 are read, one on each
    // side, and the edge column itself is left out.
    EXPECT_EQ(red(199, 150), 0);
    EXPECT_EQ(red(201, 150), 255);
    // The top and bottom corners show that the rectangle fills the full height, with no bars.
    EXPECT_EQ(red(399, 0), 255);
    EXPECT_EQ(red(399, 299), 255);
}

// Both renderers draw the same Texture2D objects, so what one uploads must not be mistaken for the
// other's. Destroying the first between two frames of the second would expose a shared upload.
TEST_F(RenderTest, ATextureIsUploadedAgainForANewRenderer) {
    RefPtr<Scene> scene = buildScene();
    auto first = SdlRenderer::createOffscreen(960, 640);
    first->renderFrame(scene.get());
    int w = 0, h = 0;
    const std::vector<uint8_t> a = first->readPixels(w, h);
    auto second = SdlRenderer::createOffscreen(960, 640);
    second->renderFrame(scene.get());
    EXPECT_EQ(second->cachedTextureCount(), first->cachedTextureCount());
    first.reset();
    // Drawing with the second again must not touch anything the first one owned.
    second->renderFrame(scene.get());
    EXPECT_EQ(second->readPixels(w, h), a);
}

// A full-target picture whose every row has its own colour, so bands of an upload can be told apart.
Texture2D* rowsPicture(const std::string& name, uint8_t blue) {
    // That is 2457600 bytes, so two such pictures don't fit in a budget of 4194304 bytes.
    std::vector<uint8_t> px(960u * 640u * 4u);
    for (size_t y = 0; y < 640; ++y)
        for (size_t x = 0; x < 960; ++x) {
            uint8_t* p = &px[(y * 960 + x) * 4];
            // A row number needs more than one byte, so red holds its low byte and green the high
            // one. Blue tells which picture the row belongs to.
            p[0] = uint8_t(y), p[1] = uint8_t(y >> 8), p[2] = blue, p[3] = 255;
        }
    return Texture2D::createFromPixels(name, 960, 640, std::move(px));
}

// The corner anchor makes the position the picture's lower left. The returned pointer isn't owned:
// the scene keeps the sprite alive.
Sprite* placed(Scene* scene, Texture2D* texture, Vec2 at, float scale = 1) {
    Sprite* s = Sprite::create();
    s->setTexture(texture);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(at);
    s->setScale(scale);
    scene->addChild(s);
    return s;
}

TEST_F(RenderTest, PicturesOverTheTextureBudgetDrawTheSameFrameHoldingNoMoreThanIt) {
    // Three full-screen layers, each smaller on top, then the first again as a corner: more
    // pictures than four MiB of textures hold at once.
    RefPtr<Scene> scene(Scene::create());
    Texture2D* a = rowsPicture("a", 10);
    placed(scene.get(), a, {0, 0});
    placed(scene.get(), rowsPicture("b", 20), {100, 0}, 0.5f);
    placed(scene.get(), rowsPicture("c", 30), {300, 0}, 0.25f);
    // The first picture comes back after two others, so a renderer that evicted it must load it
    // again within the same frame.
    placed(scene.get(), a, {800, 500}, 0.1f);
    AutoreleasePool::instance().drain();

    auto unlimited = SdlRenderer::createOffscreen(960, 640);
    // Zero stands for no limit here: the byte count expected below is that of three pictures held
    // at once.
    unlimited->setTextureBudget(0);
    unlimited->renderFrame(scene.get());
    auto budgeted = SdlRenderer::createOffscreen(960, 640);
    const size_t budget = 4u << 20;
    budgeted->setTextureBudget(budget);
    budgeted->renderFrame(scene.get());

    int w = 0, h = 0;
    const std::vector<uint8_t> expected = unlimited->readPixels(w, h);
    EXPECT_EQ(budgeted->readPixels(w, h), expected);
    EXPECT_LE(budgeted->cachedTextureBytes(), budget);
    // Three pictures and not four, as both sprites showing "a" share one texture.
    EXPECT_EQ(unlimited->cachedTextureBytes(), 3u * 960u * 640u * 4u);
    // Row 639 of "a" (the target's bottom row, left of "b") came through its upload's last band.
    const uint8_t* bottom = &expected[(size_t(639) * size_t(w) + 50) * 4];
    // 639 is 2 * 256 + 127, so red is 127 and green is 2.
    EXPECT_EQ(bottom[0], uint8_t(639 & 0xff));
    EXPECT_EQ(bottom[1], uint8_t(639 >> 8));
    EXPECT_EQ(bottom[2], 10);
}

TEST_F(RenderTest, APictureNoLongerShownLeavesTheCacheAtTheNextFrame) {
    RefPtr<Scene> scene(Scene::create());
    RefPtr<Sprite> shown(placed(scene.get(), rowsPicture("gone", 0), {0, 0}));
    // Drops the pool's references, so that removing the sprite from the scene and resetting shown
    // really lets it go.
    AutoreleasePool::instance().drain();
    auto renderer = SdlRenderer::createOffscreen(960, 640);
    renderer->renderFrame(scene.get());
    EXPECT_EQ(renderer->cachedTextureCount(), 1u);
    shown->removeFromParent();
    shown.reset();
    // The cache is trimmed by drawing a frame, so the count is read after this one and not
    // straight after the removal.
    renderer->renderFrame(scene.get());
    EXPECT_EQ(renderer->cachedTextureCount(), 0u);
}

TEST_F(RenderTest, APictureWhollyOutOfViewIsNeverUploaded) {
    RefPtr<Scene> scene(Scene::create());
    // Covers x from -960 to 0, so it touches the left edge without showing a column. The last one
    // starts at 959 and shows exactly one.
    placed(scene.get(), rowsPicture("left", 0), {-960, 0});
    placed(scene.get(), rowsPicture("above", 0), {0, 641});
    placed(scene.get(), rowsPicture("edge", 0), {959, 0});
    AutoreleasePool::instance().drain();
    auto renderer = SdlRenderer::createOffscreen(960, 640);
    renderer->renderFrame(scene.get());
    EXPECT_EQ(renderer->textureUploads(), 1u) << "only the one that shows a column";
}

}  // namespace
