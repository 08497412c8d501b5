/*
 * Checks sprite sheets, frame animation, labels and progress bars through what can be measured
 * from outside: sizes, rectangles, log lines and recorded quads. Tests that need time put the node
 * on the running scene and step game frames. The sheet's coin pictures have different widths, so
 * the width of a sprite tells which frame it shows.
 */
#include "engine/ui.h"
#include "scene_fixture.h"

using namespace engine;
using scenetest::RecordingRenderer;
using scenetest::SceneTest;

namespace {
class UiTest : public SceneTest {};
}  // namespace

TEST_F(UiTest, SheetFramesAreFoundByName) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet/coins.plist"));
    SpriteFrame* one = SpriteFrameCache::instance().getSpriteFrameByName("1.png");
    ASSERT_NE(one, nullptr);
    // The first picture is 10 wide, so with the gap this one starts at 10 + 2 = 12.
    EXPECT_EQ(one->rect, Rect(12, 0, 12, 10));  // packed in a row, 2 px apart
    EXPECT_EQ(one->texture->getName(), "sheet/coins.png");
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("9.png"), nullptr);
}

TEST_F(UiTest, ASheetFrameOutsideItsPictureIsRefused) {
    // The second frame starts at x 30 and is 50 wide, so it would reach x 80, beyond the picture's
    // right edge. The first lies within it.
    const std::string plist =
        "<plist><dict><key>frames</key><dict>"
        "<key>in.png</key><dict><key>frame</key><string>{{0,0},{10,10}}</string></dict>"
        "<key>out.png</key><dict><key>frame</key><string>{{30,0},{50,10}}</string></dict>"
        "</dict><key>metadata</key><dict><key>textureFileName</key><string>coins.png</string></dict></dict></plist>";
    const std::string path = writeFile("bad_sheet.plist", std::vector<uint8_t>(plist.begin(), plist.end()));
    // The picture is given explicitly, since the plist lies in the work folder, away from it. A
    // false result doesn't mean that nothing was added: the good frame can still be found, and
    // only the bad one is left out and logged.
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile(path, "sheet/coins.png"));
    EXPECT_NE(SpriteFrameCache::instance().getSpriteFrameByName("in.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("out.png"), nullptr);
    EXPECT_TRUE(logHas("E/", "\"out.png\""));
}

TEST_F(UiTest, AnimateShowsEachFrameInTurn) {
    SpriteFrameCache::instance().addSpriteFramesWithFile("sheet/coins.plist");
    std::vector<SpriteFrame*> frames3;
    for (const char* name : {"0.png", "1.png", "2.png"}) frames3.push_back(SpriteFrameCache::instance().getSpriteFrameByName(name));
    Sprite* coin = Sprite::createWithSpriteFrameName("0.png");
    scene_->addChild(coin);
    coin->runAction(Animate::create(Animation::createWithSpriteFrames(frames3, 0.1)));
    // 1/30 s a game frame, 0.1 s a picture; sampled away from the picture changes.
    std::vector<float> widths;
    // Pictures change around game frames 3 and 6, where rounding decides which one shows, so
    // multiples of three are skipped. Frames 1 and 2 give 10, 4 and 5 give 12, and 7, 8, 10 and 11
    // give 14.
    for (int frame = 1; frame <= 12; ++frame) {
        frames(1);
        if (frame % 3 != 0) widths.push_back(coin->getContentSize().width);
    }
    EXPECT_EQ(widths, (std::vector<float>{10, 10, 12, 12, 14, 14, 14, 14}));  // then rests on the last
}

TEST_F(UiTest, LabelRendersItsText) {
    Label* label = Label::createWithTTF("1234", "fonts/DejaVuSans.ttf", 18);
    const Size four = label->getContentSize();
    EXPECT_GT(four.width, 20.f);
    EXPECT_GT(four.height, 10.f);
    label->setString("12345678");
    // Twice as many digits must be clearly wider; the factor 1.5 leaves room for margins, so no
    // exact font measure is needed.
    EXPECT_GT(label->getContentSize().width, four.width * 1.5f);
    EXPECT_EQ(label->getString(), "12345678");

    // A font that isn't found still gives a label, with no size, so callers get no null.
    Label* missing = Label::createWithTTF("x", "fonts/none.ttf", 18);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    EXPECT_TRUE(logHas("W/", "fonts/none.ttf"));  // a lenient run warns
}

TEST_F(UiTest, BarFillsFromTheLeftAndProgressToDrivesIt) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("pics/blue.png"));  // 30 x 12
    scene_->addChild(bar);
    bar->runAction(ProgressTo::create(1.0, 50));
    frames(15);  // half way: 25 %
    EXPECT_NEAR(bar->getPercentage(), 25.f, 0.5f);
    // Makes 35 frames, about 1.17 s in all, past the action's one second. The bar must rest at 50
    // and not run on.
    frames(20);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 50.f);

    RecordingRenderer r;
    bar->draw(r, DrawState{});
    ASSERT_EQ(r.quads.size(), 1u);
    // Half of a picture 30 wide is 15. Source and drawn size are both cut, so the picture is
    // cropped and not squeezed.
    EXPECT_EQ(r.quads[0].src, Rect(0, 0, 15, 12));
    EXPECT_EQ(r.quads[0].size, Size(15, 12));
    bar->setPercentage(0);
    // The recorder only adds to its list, so the quad of the first draw has to go before the empty
    // bar is checked.
    r.quads.clear();
    bar->draw(r, DrawState{});
    EXPECT_TRUE(r.quads.empty());
}
