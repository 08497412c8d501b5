// Every kind of packaged asset the engine loads by name, missing: a strict run stops with a line
// naming the file; a lenient one warns once, naming it, and goes on with the stand-in.
#include <functional>
#include <stdexcept>

#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/ui.h"
#include "scene_fixture.h"

using namespace engine;
using scenetest::SceneTest;

namespace {

struct MissingCase {
    const char* label;
    const char* file;  // as the line names it
    std::function<void()> load;
};

std::vector<MissingCase> missingCases() {
    return {
        {"scene_file", "gone.csb",
         [] {
             CSLoader::createNode("gone.csb");
             CSLoader::createTimeline("gone.csb")->play("show", false);  // the stand-in plays nothing
         }},
        {"picture", "pics/gone.png", [] { Sprite::create("pics/gone.png"); }},
        {"picture_swapped", "pics/gone-swap.png", [] { Sprite::create("pics/blue.png")->setTexture("pics/gone-swap.png"); }},
        {"menu_item", "pics/gone-button.png", [] { MenuItemImage::create("pics/gone-button.png", "", nullptr); }},
        {"batch_picture", "pics/gone-batch.png", [] { SpriteBatchNode::create("pics/gone-batch.png"); }},
        {"sprite_sheet", "sheet/gone.plist", [] { SpriteFrameCache::instance().addSpriteFramesWithFile("sheet/gone.plist"); }},
        {"sheet_picture", "sheet/gone.png",
         [] { SpriteFrameCache::instance().addSpriteFramesWithFile("sheet/coins.plist", "sheet/gone.png"); }},
        {"sprite_frame", "gone-frame.png", [] { Sprite::createWithSpriteFrameName("gone-frame.png"); }},
        {"particle_file", "particles/gone.plist", [] { ParticleSystem::create("particles/gone.plist"); }},
        {"font", "fonts/gone.ttf", [] { Label::createWithTTF("12", "fonts/gone.ttf", 18)->setString("345"); }},
    };
}

class MissingAssetTest : public SceneTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    size_t linesNaming(const std::string& start) const {
        const std::string quoted = std::string("\"") + GetParam().file + "\"";
        size_t n = 0;
        for (const std::string& line : Log::instance().lines())
            n += line.rfind(start, 0) == 0 && line.find(quoted) != std::string::npos;
        return n;
    }
};

TEST_P(MissingAssetTest, ALenientRunWarnsOnceNamingTheFileAndGoesOn) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_NO_THROW(GetParam().load());
        // Levels purge the caches on entry and ask again: still one line.
        TextureCache::instance().removeAllTextures();
        CSLoader::clearCache();
        frames(1);
    }
    EXPECT_EQ(linesNaming("W/engine: "), 1u);
    EXPECT_EQ(linesNaming("E/"), 0u);

    Platform::instance().resetProcess();  // a new run says it again
    GetParam().load();
    EXPECT_EQ(linesNaming("W/engine: "), 2u);
}

TEST_P(MissingAssetTest, AStrictRunStopsNamingTheFile) {
    CSLoader::setStrict(true);
    try {
        GetParam().load();
        FAIL() << "the run went on";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(std::string("\"") + GetParam().file + "\""), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(linesNaming("E/engine: "), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, MissingAssetTest, ::testing::ValuesIn(missingCases()),
                         [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.label); });

class PackagedAssetTest : public SceneTest {};

// The check resolves names as loading does: the root first, then each search folder.
TEST_F(PackagedAssetTest, AnAssetFoundThroughASearchFolderIsThereInAStrictRun) {
    CSLoader::setStrict(true);
    FileUtils::instance()->setSearchPaths({"sub", "pics", "sheet"});
    EXPECT_EQ(CSLoader::createNode("deep.csb")->getChildrenCount(), 1u);
    EXPECT_EQ(Sprite::create("blue.png")->getContentSize(), Size(30, 12));
    EXPECT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("coins.plist"));
    EXPECT_NE(Sprite::createWithSpriteFrameName("2.png")->getSpriteFrame(), nullptr);
    EXPECT_TRUE(Log::instance().lines().empty());
}

}  // namespace
