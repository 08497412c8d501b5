// The garden, stage by stage in play order, and where each stage's code stands. The level's nodes
// are prepared in prepareNodes, its touch chain order is fillTouchChains.
//   wand, cut scene, bin, objects put back   OpeningStages (levels/SharedStages.cpp); openingValues
//   floor: brush, wiper, cutter (btn2-btn4)  ClosingStages::addFloorTo; closingValues
//   three holes dug, seeded, watered (btn5)  buildSeedPlanting, openBed, planted
//   chair mended                             buildChairAndCloth, openChair, chairConfirmed
//   table cloth laid                         buildChairAndCloth, clothConfirmed
//   fisher fountain                          fisherTapped, pipeTapped, fisherConfirmed
//   chair, table and cloth decorated         buildDecoration (DecorationPicker)
//   gift box, spray                          ClosingStages::addBoxTo
#include "levels/GamePlaySceneLevel4.h"

using namespace engine;
using namespace stage;

namespace {

const Vec2 kDiggerHand{325, 330};
const Vec2 kChairHand{555, 390};
const Vec2 kPipeHand{875, 240};
const std::vector<int> kChairFrames{30, 130, 235};
const std::vector<Vec2> kChairHints{{450, 312}, {500, 430}, {416, 352}};
const std::vector<int> kClothFrames{30, 130, 235, 360, 460, 580, 690, 790, 915, 1020};
// The cloth pieces lie in three stacks beside the table; the tenth goes back to the lowest.
const std::vector<Vec2> kClothHomes{{177, 372}, {177, 300}, {177, 214}, {177, 372}, {177, 300},
                                    {177, 214}, {177, 372}, {177, 300}, {177, 214}, {177, 214}};
constexpr int kChairPanel = 2, kClothPanel = 3, kFisherPanel = 4;
constexpr int kFisherSteps = 6;
// One close-up gives way to the next with a longer pause than the frame's.
const LevelFrame::SwapTiming kCloseUpSwap{.pauseAgain = 0.5};

}  // namespace

OpeningValues GamePlaySceneLevel4::openingValues() {
    OpeningValues values;
    values.itemPictureStem = "bin/";
    values.itemParticleStem = "itemPart";
    values.binSettleWait = 0;
    // "place2" let go comes to rest a little higher than where the top band sends it.
    values.objects = {{835, {790, 127}}, {935, {328, 130}, std::nullopt, Vec2{328, 127}}};
    values.girl2InAt = 9.8;
    values.btnInAt = 17.8;
    values.btn1At = 21.1;
    return values;
}

ClosingValues GamePlaySceneLevel4::closingValues() {
    ClosingValues values;
    values.tools = {
        kFloorBrush,
        kFloorWiper,
        {4, "cutter", {"grassCut"}, {}, "cutterPart", "sounds/tool/grass.mp3", true},
    };
    values.hasShinePart = false;
    values.sprayPraiseAt = 7;
    return values;
}

// The three seed-planting tools tapped where they stand: the animations each tap plays, its
// looping sound, and the hint loop that shows the tool is next (the digger has the hand pointer).
struct GamePlaySceneLevel4::PlantingTool {
    const char* moveStem;
    const char* loopSound;
    const char* hintStem;  // null: the hand pointer shows the tool
    std::unique_ptr<TapSeries> GamePlaySceneLevel4::*series;
};

namespace {

const char* const kDig = "sounds/tool/digging.mp3";
const char* const kSeed = "sounds/tool/suger.mp3";
const char* const kWater = "sounds/tool/shower.mp3";

}  // namespace

void GamePlaySceneLevel4::buildOwnStages() {
    buildSeedPlanting();
    buildChairAndCloth();
    buildDecoration();
}

void GamePlaySceneLevel4::prepareNodes() {
    Node* bed = child("backMud");
    for (int k = 1; k <= 3; ++k) childOf(bed, "hole" + std::to_string(k))->setVisible(true);
    chairBroken_ = child("chairBroken");
    child("table")->setVisible(true);
    tableCloth_ = child("tableCloth");
    tableCloth_->setVisible(false);
    // The chair's pieces share one outline; only its box is used, as the drop target.
    childOf(panel(kChairPanel), "lampShadow")->setVisible(false);
    fisher_ = childOf(panel(kFisherPanel), "fisher");
    fisherHand_ = childOf(fisher_, "handd");
    fisherHand_->setVisible(false);
    shakeNodeEase(fisherHand_, 0, -5, 0.5f);
    pipe_ = childOf(panel(kFisherPanel), "pipe");
}

// The chain order of the garden. The carried targets join the moved and ended chains in the same
// order; the dragged decoration is served before the box dots when moved and after them when the
// touch ends.
void GamePlaySceneLevel4::fillTouchChains() {
    opening->addTo();
    closing->addFloorTo();
    onBegan(oneShotTap(*this, trayGate[5], opening->trayButtons[5], [this] { openBed(); }));
    digging->addTo(*this);
    seeding->addTo(*this);
    watering->addTo(*this);
    onBegan(oneShotTap(*this, brokenChairGate, chairBroken_, [this] { openChair(); }));
    addDragTarget(*this, *chair);
    onBegan(tickTap(*this, chairTickGate, [this] { chairConfirmed(); }));
    addDragTarget(*this, *cloth);
    onBegan(tickTap(*this, clothTickGate, [this] { clothConfirmed(); }));
    fisherTaps->addTo(*this);
    onBegan(oneShotTap(*this, pipeGate, pipe_, [this] { pipeTapped(); }));
    onBegan(tickTap(*this, fisherTickGate, [this] { fisherConfirmed(); }));
    onBegan(decoration->tick());
    onMoved(decoration->drag());
    closing->addBoxTo();
    onBegan(decoration->browse());
    onEnded(decoration->release());
}

// ----------------------------------------------------------------------------- seed planting

void GamePlaySceneLevel4::buildSeedPlanting() {
    static const PlantingTool kTools[3] = {
        {"digMove", kDig, nullptr, &GamePlaySceneLevel4::digging},
        {"smove", kSeed, "sblink", &GamePlaySceneLevel4::seeding},
        {"showerMove", kWater, "shower", &GamePlaySceneLevel4::watering},
    };
    const char* const nodes[3] = {"digger", "seedBag", "waterTool"};
    for (int t = 0; t < 3; ++t) {
        const PlantingTool& tool = kTools[t];
        this->*tool.series =
            std::make_unique<TapSeries>(*this, child(nodes[t]), 3, [this, &tool](int k) { planted(tool, k - 1); });
    }
}

void GamePlaySceneLevel4::openBed() {
    stopTrail();
    hideHand();
    Steps()
        .then([this] { playMain("digIn", false); })
        .wait(2)
        .pointAndArm(*this, kDiggerHand, digging->gates[0])
        .runOn(this);
}

void GamePlaySceneLevel4::planted(const PlantingTool& tool, int k) {
    stopTrail();
    tapStep = k;
    hideHand();
    Steps steps;
    steps.then([this, &tool, k] {
             playMain(tool.moveStem + std::to_string(k + 1), false);
             playEffect(tool.loopSound, true);
         })
        .wait(3)
        .then([this] { praise(); });  // its stop of all effects ends the tool's sound
    TapSeries& series = *(this->*tool.series);
    if (k < 2) {
        steps.wait(1);
        if (tool.hintStem)
            steps.hintAndArm(mainTimeline, tool.hintStem + std::to_string(k + 2), series.gates[k + 1]);
        else
            steps.pointAndArm(*this, kDiggerHand, series.gates[k + 1]);
    } else if (&series == digging.get()) {
        steps.wait(1.5).hintAndArm(mainTimeline, "sblink1", seeding->gates[0]).then([this] { tapStep = 0; });
    } else if (&series == seeding.get()) {
        steps.wait(1.5)
            .then([this] { playMain("showerIn", false); })
            .wait(1.5)
            .hintAndArm(mainTimeline, "shower1", watering->gates[0])
            .then([this] { tapStep = 0; });
    } else {
        steps.wait(1.5)
            .then([this] { playMain("gridOut", false); })
            .wait(1.5)
            .pointAndArm(*this, kChairHand, brokenChairGate);
    }
    steps.runOn(this);
}

// ------------------------------------------------------------------------- chair, table cloth

void GamePlaySceneLevel4::buildChairAndCloth() {
    AssemblySetup chairSetup;
    chairSetup.panel = kChairPanel;
    chairSetup.pieceStem = "lampBtn";
    chairSetup.commonTarget = "lampShadow";
    chairSetup.count = 3;
    chairSetup.frames = kChairFrames;
    chairSetup.hands = kChairHints;
    chairSetup.settleExtraWait = 0.5;
    chairSetup.stopEffectsBeforeVoice = true;
    chairSetup.raiseWhileCarried = false;  // unlike the cloth's, a chair piece keeps its z-order
    chairSetup.index = &pickedPiece;
    chairSetup.beforeCompletion = [this] { stopAllEffect(); };
    chairSetup.onComplete = [this] {
        showTick(chairTickGate);
        pickedPiece = 0;
    };
    chair = makeAssembly(*this, chairSetup);

    AssemblySetup clothSetup;
    clothSetup.panel = kClothPanel;
    clothSetup.pieceStem = "lampBtn";
    clothSetup.outlineStem = "m";
    clothSetup.spots = true;
    clothSetup.count = 10;
    clothSetup.frames = kClothFrames;
    for (int k = 1; k <= 10; ++k)
        clothSetup.hands.push_back(childOf(panel(kClothPanel), "m" + std::to_string(k))->getPosition());
    clothSetup.homes = kClothHomes;
    clothSetup.settleExtraWait = 0.5;
    clothSetup.stopEffectsBeforeVoice = true;
    clothSetup.index = &pickedPiece;
    // The tenth piece's completion keeps the running effects.
    clothSetup.onComplete = [this] {
        Steps()
            .then([this] { screen::play(panelTimeline(kClothPanel), "binOut", false); })
            .wait(2)
            .then([this] { showTick(clothTickGate); })
            .runOn(this);
    };
    cloth = makeAssembly(*this, clothSetup);

    fisherTaps = std::make_unique<TapSeries>(*this, fisher_, kFisherSteps, [this](int k) { fisherTapped(k - 1); });
}

void GamePlaySceneLevel4::openChair() {
    stopTrail();
    hideHand();
    pickedPiece = 0;
    // The first piece can be taken at once, before the panel has faded in.
    chair->arm(0);
    openPanel({.panel = kChairPanel, .leadIn = 0.5, .armDelay = 0, .stillWaiting = [this] { return !chair->placed(0); }},
              [this] { chair->arm(0); });
}

void GamePlaySceneLevel4::chairConfirmed() {
    stopTrail();
    setPicture(chairBroken_, "level3/six.png");
    pickedPiece = 0;
    swapPanels(kChairPanel, kClothPanel, kCloseUpSwap)
        .then([this] {
            screen::play(panelTimeline(kClothPanel), "stick1", true);
            cloth->arm(0);
        })
        .runOn(this);
}

void GamePlaySceneLevel4::clothConfirmed() {
    stopTrail();
    tableCloth_->setVisible(true);
    pickedPiece = 0;
    swapPanels(kClothPanel, kFisherPanel, kCloseUpSwap)
        .then([this] {
            screen::play(panelTimeline(kFisherPanel), "fIn", false);
            Steps()
                .wait(2)
                .then([this] {
                    fisherHand_->setVisible(true);
                    tapStep = 0;
                    fisherTaps->gates[0] = 1;
                })
                .runOn(this);
        })
        .runOn(this);
}

// -------------------------------------------------------------------------- the fisher fountain

void GamePlaySceneLevel4::fisherTapped(int l) {
    stopTrail();
    fisherHand_->setVisible(false);
    tapStep = l;
    hideHand();
    Steps steps;
    steps.then([this, l] {
             screen::play(panelTimeline(kFisherPanel), "f" + std::to_string(l + 1), false);
             playEffect("sounds/tool/drag.mp3");
         })
        .wait(2)
        .then([this] { praise(); })
        .wait(1);
    if (l + 1 < kFisherSteps) {
        steps.then([this, l] {
            fisherHand_->setVisible(true);
            fisherTaps->gates[l + 1] = 1;
        });
    } else {
        steps.then([this] { screen::play(panelTimeline(kFisherPanel), "pipeIn", false); })
            .wait(2)
            .pointAndArm(*this, kPipeHand, pipeGate);
    }
    steps.runOn(this);
}

void GamePlaySceneLevel4::pipeTapped() {
    stopTrail();
    hideHand();
    Steps()
        .then([this] {
            screen::play(panelTimeline(kFisherPanel), "pipeMove", false);
            playEffect("sounds/tool/shower.mp3", true);
        })
        .wait(4.5)
        .then([this] { praise(); })  // ends the shower sound
        .wait(1)
        .then([this] { showTick(fisherTickGate); })
        .runOn(this);
}

void GamePlaySceneLevel4::fisherConfirmed() {
    stopTrail();
    pickedPiece = 0;
    closePanel(kFisherPanel, 0.5, [this] {
        playMain("gridIn1", false);
        Steps().wait(1.5).then([this] { decoration->armCategories(); }).runOn(this);
    });
}

// -------------------------------------------------------------------------------- decoration

void GamePlaySceneLevel4::buildDecoration() {
    DecorationValues values;
    values.folderPrefix = "gardenDeco/item_";
    values.cellPositions = {{89, 41}, {212, 41}, {336, 41}};
    // A chair picture shows on the shelf spot of the first pot as well, which stays hidden.
    values.targets = {{{chairBroken_}, {child("replace1"), false}}, {{child("table")}}, {{tableCloth_}}};
    values.tickGate = &decorationTickGate;
    values.parking = {480, 50};
    values.onConfirmed = [this] { closing->openBoxPanelAfterDecoration(); };
    decoration = std::make_unique<DecorationPicker>(*this, std::move(values));
}

void GamePlaySceneLevel4::gridFun() {
    decoration->showCurrentPage();
}

void GamePlaySceneLevel4::gridFunOut() {
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 3; ++k) decoration->thumbnail(c, p, k)->setVisible(false);
    decoration->grid()->setVisible(false);
}
