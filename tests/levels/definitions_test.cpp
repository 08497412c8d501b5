// Definitions handed to the stage mechanisms, and indexes into the level kit, each missing or
// breaking one requirement: strict runs stop at the definition with a message naming what is
// missing; lenient runs log that message and play on, the broken part left out of play.
#include <memory>
#include <ostream>
#include <string>

#include "level_fixture.h"
#include "levels/DecorationPicker.h"

namespace {

using engine::Vec2;
using namespace stage;

struct Broken {
    const char* name;
    const char* message;  // part of the error line (and of the exception's text)
    // Builds the broken definition on the running room; what it returns is kept for the test's length.
    std::function<std::shared_ptr<void>(GamePlaySceneLevel1&, Gate&)> build;
    bool dragged = false;  // a drag tool: lenient runs arm it and carry it onto its target
};

void PrintTo(const Broken& broken, std::ostream* os) { *os << broken.name; }

engine::Sprite* spriteAt(engine::Node* parent, Vec2 at) {
    auto* sprite = engine::Sprite::create("home.png");
    sprite->setPosition(at);
    parent->addChild(sprite, 20);
    return sprite;
}

const Vec2 kToolAt{300, 300}, kTargetAt{600, 300};

// A complete drag tool on fresh nodes of the level, `breakIt` then takes one field away.
std::shared_ptr<void> dragTool(GamePlaySceneLevel1& level, Gate& gate,
                               const std::function<void(DragTool::Setup&)>& breakIt) {
    engine::Node* target = spriteAt(&level, kTargetAt);
    DragTool::Setup setup{.gate = &gate,
                          .node = spriteAt(&level, kToolAt),
                          .target = [target] { return target; },
                          .home = kToolAt,
                          .onDone = [] {}};
    breakIt(setup);
    auto tool = std::make_shared<DragTool>(level, setup);
    addDragTarget(level, *tool);
    return tool;
}

std::shared_ptr<void> assembly(GamePlaySceneLevel1& level, const std::function<void(AssemblySetup&)>& breakIt) {
    AssemblySetup setup;
    setup.panel = 3;
    setup.pieceStem = "lampBtn";
    setup.outlineStem = "lampShadow";
    setup.count = 2;
    setup.frames = {30, 130};
    setup.index = &level.pickedItem;
    setup.onComplete = [] {};
    breakIt(setup);
    return makeAssembly(level, setup);
}

const Broken kBroken[] = {
    {"DragToolWithoutTarget", "has no target", [](auto& level, Gate& gate) {
         return dragTool(level, gate, [](DragTool::Setup& s) { s.target = {}; });
     }, true},
    {"DragToolWithoutOnDone", "has no onDone", [](auto& level, Gate& gate) {
         return dragTool(level, gate, [](DragTool::Setup& s) { s.onDone = {}; });
     }, true},
    {"DragToolWithoutGate", "has no gate", [](auto& level, Gate& gate) {
         return dragTool(level, gate, [](DragTool::Setup& s) { s.gate = nullptr; });
     }, true},
    {"DragToolWithoutNode", "drag tool (no node) has no node", [](auto& level, Gate& gate) {
         return dragTool(level, gate, [](DragTool::Setup& s) { s.node = nullptr; });
     }, true},
    {"AssemblyWithTooFewFrames", "has 1 frames for 2 pieces", [](auto& level, Gate&) {
         return assembly(level, [](AssemblySetup& s) { s.frames = {30}; });
     }},
    {"AssemblyWithoutIndex", "has no index", [](auto& level, Gate&) {
         return assembly(level, [](AssemblySetup& s) { s.index = nullptr; });
     }},
    {"AssemblyWithoutOnComplete", "has no onComplete", [](auto& level, Gate&) {
         return assembly(level, [](AssemblySetup& s) { s.onComplete = {}; });
     }},
    {"TapSeriesWithoutOnTap", "tap series on needle has no onTap", [](auto& level, Gate&) {
         return std::make_shared<TapSeries>(level, level.child("needle"), 2, std::function<void(int)>());
     }},
    {"DecorationWithoutTickGate", "decoration values has no tick gate", [](auto& level, Gate&) {
         DecorationValues values;
         values.folderPrefix = "DecoItemTruck/item_";
         return std::make_shared<DecorationPicker>(level, values);
     }},
    {"OpeningWithoutObjects", "opening values have no objects to put back", [](auto& level, Gate&) {
         OpeningValues values;
         values.objects.clear();
         return std::make_shared<OpeningStages>(level, values);
     }},
    {"FloorToolOffTheTray", "floor tool brush has no tray button 7", [](auto& level, Gate&) {
         ClosingValues values;
         values.tools = {{7, "brush", {"florDust"}, {}, "dustPart", "sounds/tool/dust-clean.mp3"}};
         return std::make_shared<ClosingStages>(level, *level.opening, values);
     }},
    {"ThumbnailOutOfRange", "no decoration thumbnail 3/0/0", [](auto& level, Gate& gate) {
         // The room has no decoration nodes: a lenient build stands in for them.
         const bool strict = engine::CSLoader::isStrict();
         engine::CSLoader::setStrict(false);
         DecorationValues values;
         values.folderPrefix = "DecoItemTruck/item_";
         values.tickGate = &gate;
         auto picker = std::make_shared<DecorationPicker>(level, values);
         engine::CSLoader::setStrict(strict);
         EXPECT_EQ(picker->thumbnail(3, 0, 0), picker->thumbnail(0, 0, 0));
         return picker;
     }},
    {"LevelNumberOutsideTheTable", "no level 9 in the level table", [](auto&, Gate&) {
         EXPECT_EQ(levelConfig(9).number, 1);  // reached only when lenient
         return std::shared_ptr<void>();
     }},
    {"WorkPanelSix", "no work panel 6", [](auto& level, Gate&) {
         EXPECT_EQ(level.panel(6), level.panel(1));
         return std::shared_ptr<void>();
     }},
};

class BrokenDefinition : public LevelFixture<GamePlaySceneLevel1>,
                         public ::testing::WithParamInterface<std::tuple<Broken, bool>> {
protected:
    void TearDown() override { engine::CSLoader::resetStrict(); }

    Gate gate = 0;
    std::shared_ptr<void> built;
};

TEST_P(BrokenDefinition, StopsStrictRunsAndIsLoggedInLenientOnes) {
    const auto& [broken, strict] = GetParam();
    closeBanner();
    game.sawLog("");  // later checks see only what the build logs
    engine::CSLoader::setStrict(strict);
    if (strict) {
        try {
            built = broken.build(*level, gate);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(broken.message), std::string::npos) << error.what();
        }
        EXPECT_TRUE(game.sawLog(std::string("E/engine: ")));
        return;
    }
    built = broken.build(*level, gate);
    EXPECT_TRUE(game.sawLog(broken.message));
    if (!broken.dragged) return;
    gate = 1;
    game.press(kToolAt);
    game.move(kTargetAt, 4);
    game.release();
    game.advance(1);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneLevel1");
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenDefinition, ::testing::Combine(::testing::ValuesIn(kBroken), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Strict" : "Lenient");
                         });

}  // namespace
