// Scene tests run against the small asset tree that assetc builds from tests/engine/scene/assets, on a
// running scene stepped in game time.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/csb.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/render.h"

namespace scenetest {

// Divided as float and then widened, so the value is about 0.0333333351, slightly more than 1/30
// as a double. Tests that compare times near a change have to allow for that.
inline const double kFrame = double(1.0f / 30.0f);  // the game's frame interval

// Base of the scene tests. Each test starts from reset engine state, with the asset tree as
// resource root, no search folders, an empty log and a new running scene that has been through one
// frame. A subclass with its own SetUp has to call this one first, since scene_ is null until
// then.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::instance().resetProcess();
        engine::FileUtils::instance()->setResourceRoot(SCENE_TEST_ASSETS);
        engine::FileUtils::instance()->setSearchPaths({});
        // Drops any explicit strict choice, so that the platform setting decides again.
        engine::CSLoader::resetStrict();
        engine::Log::instance().setEcho(false);
        // Cleared so that log checks see only lines written from here on.
        engine::Log::instance().clear();
        scene_ = engine::Scene::create();
        engine::Director::instance()->runWithScene(scene_);
        frames(1);
    }
    void TearDown() override {
        engine::CSLoader::resetStrict();
        // A test may have switched this on; left at "1" it would make later tests strict.
        engine::Platform::instance().setSetting("assets.strict", "0");
        engine::Platform::instance().resetProcess();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance()->mainLoop(kFrame);
    }
    // A node loaded from a file and put on the running scene.
    engine::Node* onStage(const std::string& file) {
        engine::Node* node = engine::CSLoader::createNode(file);
        scene_->addChild(node);
        return node;
    }
    // Both texts must occur in the same line, in either order. The default for the second is
    // empty, which is found in any line.
    bool logHas(const std::string& a, const std::string& b = "") const {
        for (const std::string& line : engine::Log::instance().lines())
            if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
        return false;
    }
    // The folder and the name are joined without a separator, so the macro must end in one. The
    // stream is a temporary that closes at the end of its statement, so the file is complete when
    // the path is returned. An empty byte list makes an empty file.
    static std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(SCENE_TEST_WORK);
        const std::string path = std::string(SCENE_TEST_WORK) + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        return path;
    }
    // A file that can't be opened gives an empty vector, not an error, so callers should check the
    // size before indexing.
    static std::vector<uint8_t> readAsset(const std::string& name) {
        std::ifstream in(std::string(SCENE_TEST_ASSETS) + name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    engine::Scene* scene_ = nullptr;
};

// Records what nodes draw, for checks on particles and bars.
struct RecordingRenderer : engine::Renderer {
    // Holds copies of the draw arguments, so the records stay valid after the draw call. The
    // texture and the first two flags aren't kept.
    struct Quad {
        engine::Rect src;
        engine::Size size;
        engine::AffineTransform world;
        engine::Color3B color;
        uint8_t opacity;
        bool additive;
    };
    std::vector<Quad> quads;
    void drawTexture(engine::Texture2D*, const engine::Rect& src, const engine::Size& size,
                     const engine::AffineTransform& world, engine::Color3B color, uint8_t opacity, bool, bool,
                     bool additive) override {
        quads.push_back({src, size, world, color, opacity, additive});
    }
    // Plain rectangles and text leave no record, so the quad count covers textured drawing alone.
    void drawRect(const engine::Rect&, const engine::AffineTransform&, engine::Color4B, bool) override {}
    void drawText(const std::string&, engine::Vec2, float, const engine::AffineTransform&, engine::Color4B) override {}
};

}  // namespace scenetest
