// The washroom, stage by stage in play order, and where each stage's code stands. The level's nodes
// are prepared in prepareNodes, its touch chain order is fillTouchChains.
//   wand, cut scene, bin, objects put back   OpeningStages (levels/SharedStages.cpp); openingValues
//   floor: cleaner, brush, shower, wiper     toolSetup, buildFloor, floorToolDone
//   basin, commode, tub close-ups            buildFixtures, openFixture, fixtureToolDone, fixtureConfirmed
//   three spots decorated                    buildDecoration (DecorationPicker)
//   gift box, spray                          ClosingStages::addBoxTo; closingValues
#include "levels/GamePlaySceneLevel3.h"

using namespace engine;
using namespace stage;

namespace {

const char* const kSpeaking1 = "sounds/tool/speaking1/";

// The washroom's scrubbing tools, on the floor and in the close-ups alike.
struct ToolKind {
    const char* node;
    bool particleInside;  // the particle is the tool's own child, else a root node
    const char* particle;
    const char* loopSound;
    Vec2 returnPoint, donePoint;
    const char* voiceFolder;  // null: the level's voice
};
enum Tool { Cleaner, Brush, Shower, Wiper };
const ToolKind kTools[4] = {
    {"cleaner", true, "dropPart", "sounds/tool/drop.mp3", {900, 370}, {900, 369}, nullptr},
    {"brush", false, "dustPart1", "sounds/tool/water-clean.mp3", {881, 290}, {881, 290}, kSpeaking1},
    {"shower", true, "showerPart", "sounds/tool/shower.mp3", {920, 190}, {920, 190}, nullptr},
    {"wiper", false, "waterPart", "sounds/tool/water-clean.mp3", {900, 369}, {900, 369}, kSpeaking1},
};
const Vec2 kFloorHand{450, 200};
const int kToolFrame = 1050;

struct Fixture {
    int panel;
    const char* target;  // its tap target, which also shows it clean
    const char* dust;
    const char* foam;
    std::array<Vec2, 3> hands;  // hint point of each tool while carried
    Vec2 brushPoint;            // where the brush's particle sits
    const char* cleanPicture;   // null: the target is shown instead
};
const Fixture kFixtures[3] = {
    {2, "basonClean", "basonDust", "basenFoam", {{{420, 320}, {420, 320}, {420, 320}}}, {411, 234}, nullptr},
    {3, "comode", "comodeDust", "comodeFoam", {{{440, 300}, {440, 300}, {400, 300}}}, {431, 254}, "level3/c.png"},
    {4, "tub", "tubDust", "tubFoam", {{{500, 250}, {500, 250}, {500, 250}}}, {447, 194}, "level3/t.png"},
};
const Vec2 kFixtureHand[3] = {{120, 330}, {390, 380}, {730, 360}};  // pointing out fixture f

int fixtureGate(int f) { return GamePlaySceneLevel3::kBasinGate + 5 * f; }

}  // namespace

OpeningValues GamePlaySceneLevel3::openingValues() {
    OpeningValues values;
    values.itemCount = 6;
    values.itemPictureStem = "binItemsOne/";
    values.objects = {{835, {268, 290}}, {935, {171, 190}, Vec2{706, 520}}};
    values.placeStem = "shadow";
    values.placesMarked = true;
    values.girl2InAt = 9.8;
    return values;
}

ClosingValues GamePlaySceneLevel3::closingValues() {
    ClosingValues values;  // the floor has four tools of its own (below)
    values.giftTickHidesBox = false;
    return values;
}

Gate& GamePlaySceneLevel3::gate(int g) {
    if (g == 0) return trayGate[1];
    if (g == 1 || g == 2) return opening->objectGates[g - 1];
    if (g >= 3 && g <= 6) return trayGate[g - 1];
    return gates[g];
}

void GamePlaySceneLevel3::buildOwnStages() {
    buildFloor();
    buildFixtures();
    buildDecoration();
}

void GamePlaySceneLevel3::prepareNodes() {
    cleaner_ = child("cleaner");
    dropPart_ = stoppedParticle(cleaner_, "dropPart");
    dustPart1_ = stoppedParticle(levelRoot, "dustPart1");
    if (dustPart1_) dustPart1_->setLocalZOrder(2);
    for (const ToolKind& kind : kTools) {
        Node* tool = child(kind.node);
        tool->setVisible(false);
        if (&kind != &kTools[Wiper]) tool->setLocalZOrder(2);
    }
    child("florDust")->setOpacity(255);
    child("florFoam")->setOpacity(0);
    child("florWater")->setOpacity(0);
    for (int f = 0; f < 3; ++f) {
        const Fixture& fixture = kFixtures[f];
        fixtureTargets_[f] = child(fixture.target);
        childOf(panel(fixture.panel), fixture.foam)->setOpacity(0);
        childOf(panel(fixture.panel), fixture.dust)->setOpacity(255);
    }
    fixtureTargets_[0]->setVisible(false);  // the clean basin shows only after its tick
}

// The chain order of the washroom; the carried targets join the moved and ended chains in the same
// order, the dragged decoration last.
void GamePlaySceneLevel3::fillTouchChains() {
    opening->addTo();
    for (auto& tool : floorTools) addDragTarget(*this, *tool);
    for (int f = 0; f < 3; ++f) {
        onBegan(oneShotTap(*this, gates[fixtureGate(f)], fixtureTargets_[f], [this, f] { openFixture(f); }));
        for (auto& tool : fixtureTools[f]) addDragTarget(*this, *tool);
        onBegan(tickTap(*this, gates[fixtureGate(f) + 4], [this, f] { fixtureConfirmed(f); }));
    }
    onBegan(decoration->tick());
    closing->addBoxTo();
    decoration->addTo();
}

void GamePlaySceneLevel3::cleanerOver(Node* area) {
    if (overlaps(cleaner_, area)) {
        setPicture(cleaner_, "level3/clean.png");
        return;
    }
    // The loop-sound flag stays set: the drops stay silent until the tool goes home.
    setPicture(cleaner_, "level3/clean1.png");
    screen::stop(dropPart_);
    stopAllEffect();
}

// ------------------------------------------------------------------------------------- floor

// The setup every scrubbing tool shares, on the floor and in the close-ups: taken from its button
// with the timeline of the button's hint parked, rubbed over the area; the cleaner turns wet over it.
DragTool::Setup GamePlaySceneLevel3::toolSetup(int t, const ToolUse& use) {
    const ToolKind& kind = kTools[t];
    Node* tool = child(kind.node);
    DragTool::Setup setup{
        .gate = use.gate,
        .node = tool,
        .pickArea = use.button,
        .target = [area = use.area] { return area; },
        .scrub = true,
        .parkTimeline = use.timeline,
        .parkFrame = kToolFrame,
        .hand = use.hand,
        .trayIcon = childOf(use.button, "item"),
        .home = kind.returnPoint,
        .hint = use.hint,
        .particle = stoppedParticle(kind.particleInside ? tool : levelRoot, kind.particle),
        .layers = use.layers,
        .loopSound = kind.loopSound,
        .onDone = use.onDone,
        .voiceFolder = kind.voiceFolder,
        .doneHome = kind.donePoint,
    };
    if (t == Cleaner) setup.onEveryMove = [this, area = use.area](Vec2) { cleanerOver(area); };
    return setup;
}

void GamePlaySceneLevel3::buildFloor() {
    Node* area = child("dummy");
    Node* dust = child("florDust");
    Node* foam = child("florFoam");
    Node* water = child("florWater");
    const LevelFrame::ScrubLayers layers[4] = {{}, {{dust}, {foam}}, {{foam}, {water}}, {{water}, {}}};
    for (int t = 0; t < 4; ++t) {
        DragTool::Setup setup = toolSetup(t, {
            .gate = &trayGate[t + 2],
            .button = opening->trayButtons[t + 2],
            .area = area,
            .timeline = mainTimeline,
            .hand = kFloorHand,
            .hint = [this, t] { playMain("btn" + std::to_string(t + 2), true); },
            .layers = layers[t],
            .onDone = [this, t] { floorToolDone(t); },
        });
        floorTools[t] = std::make_unique<DragTool>(*this, std::move(setup));
    }
}

void GamePlaySceneLevel3::floorToolDone(int t) {
    Steps steps = floorTools[t]->scrubbedHome(0.5);
    if (t < Wiper) {
        steps.hintAndArm(mainTimeline, "btn" + std::to_string(t + 3), trayGate[t + 3]);
    } else {
        steps.then([this] { playMain("gridOut", false); })
            .wait(1.5)
            .pointAndArm(*this, kFixtureHand[0], gates[kBasinGate]);
    }
    steps.runOn(floorTools[t]->node());
}

// ---------------------------------------------------------------------------------- fixtures

void GamePlaySceneLevel3::buildFixtures() {
    for (int f = 0; f < 3; ++f) {
        const Fixture& fixture = kFixtures[f];
        Node* fixturePanel = panel(fixture.panel);
        ActionTimeline* timeline = panelTimeline(fixture.panel);
        Node* dust = childOf(fixturePanel, fixture.dust);
        Node* foam = childOf(fixturePanel, fixture.foam);
        const LevelFrame::ScrubLayers layers[3] = {{}, {{dust}, {foam}}, {{foam}, {}}};
        for (int k = 0; k < 3; ++k) {
            DragTool::Setup setup = toolSetup(k, {
                .gate = &gates[fixtureGate(f) + 1 + k],
                .button = childOf(fixturePanel, "itemBtn" + std::to_string(k + 1)),
                .area = foam,
                .timeline = timeline,
                .hand = fixture.hands[k],
                .hint = [timeline, k] { screen::play(timeline, "btn" + std::to_string(k + 1), true); },
                .layers = layers[k],
                .onDone = [this, f, k] { fixtureToolDone(f, k); },
            });
            // A panel's tool jumps to the finger at once.
            setup.onPick = [tool = setup.node](Vec2 point) { tool->setPosition(point); };
            // The brush's foam rises at the fixture's own spot, wherever the brush is.
            if (k == Brush)
                setup.onEveryMove = [this, point = fixture.brushPoint](Vec2) {
                    if (dustPart1_) dustPart1_->setPosition(point);
                };
            fixtureTools[f][k] = std::make_unique<DragTool>(*this, std::move(setup));
        }
    }
}

void GamePlaySceneLevel3::openFixture(int f) {
    const int k = kFixtures[f].panel;
    stopTrail();
    hideHand();
    swapPanels(0, k, {.pause = 0.5, .fadeIn = 2.5})
        .hintAndArm(panelTimeline(k), "btn1", gates[fixtureGate(f) + 1])
        .runOn(this);
}

void GamePlaySceneLevel3::fixtureToolDone(int f, int k) {
    Steps steps = fixtureTools[f][k]->scrubbedHome(0.5);
    if (k < Shower) {
        steps.hintAndArm(panelTimeline(kFixtures[f].panel), "btn" + std::to_string(k + 2),
                         gates[fixtureGate(f) + 2 + k]);
    } else {
        steps.then([this, f] { showTick(gates[fixtureGate(f) + 4]); });
    }
    steps.runOn(fixtureTools[f][k]->node());
}

void GamePlaySceneLevel3::fixtureConfirmed(int f) {
    const Fixture& fixture = kFixtures[f];
    stopTrail();
    if (fixture.cleanPicture)
        setPicture(fixtureTargets_[f], fixture.cleanPicture);
    else
        fixtureTargets_[f]->setVisible(true);
    closePanel(fixture.panel, 0.5, [this, f] {
        if (f < 2) {
            showHand(kFixtureHand[f + 1]);
            gates[fixtureGate(f + 1)] = 1;
            return;
        }
        playMain("gridIn1", false);
        Steps().wait(1.5).then([this] { decoration->armCategories(); }).runOn(this);
    });
}

// -------------------------------------------------------------------------------- decoration

void GamePlaySceneLevel3::buildDecoration() {
    Node* deco1 = child("deco1");
    Node* deco2 = childOf(deco1, "deco2");
    Node* deco3 = child("deco3");
    deco1->setVisible(false);
    deco2->setVisible(false);
    DecorationValues values;
    values.folderPrefix = "DecoItemTruck/item_";
    values.cellPositions = {{89, 41}, {212, 41}, {336, 41}};
    values.targets = {{{deco1}}, {{deco2}}, {{deco3}}};
    values.tickGate = &gates[kDecorationTickGate];
    values.parking = {480, 40};
    values.onConfirmed = [this] { closing->openBoxPanelAfterDecoration(); };
    decoration = std::make_unique<DecorationPicker>(*this, std::move(values));
}
