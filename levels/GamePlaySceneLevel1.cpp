// The room, stage by stage in play order, and where each stage's code stands. The level's nodes
// are prepared in prepareNodes, its touch chain order is fillTouchChains.
//   wand, cut scene, bin, objects put back   OpeningStages (levels/SharedStages.cpp); openingValues
//   floor: brush (btn2), wiper (btn3)        ClosingStages::addFloorTo; closingValues
//   curtain (btn4): patch, stitches, design  buildCurtain, openCurtain, patchPlaced, stitched, patchPicked,
//                                            patchConfirmed
//   ice and fish (btn5)                      buildIce, openIce, hammerHit, buildFish, fishIn
//   lamp (place3), its design                buildLamp, openLamp, lampPicked, lampConfirmed
//   mirror                                   buildMirror, openMirror, mirrorConfirmed
//   three dusty areas                        buildCloth, clothDone
//   crack painted over                       buildPaint, paintDone
//   gift box, spray                          ClosingStages::addBoxTo
#include "levels/GamePlaySceneLevel1.h"

using namespace engine;
using namespace stage;

namespace {

const Vec2 kPatchHome{671, 180};
const Vec2 kPatchHand{550, 370};
const Vec2 kNeedleHand{500, 300};
const Vec2 kHammerHome{486, 285};
// One position for each ice block, indexed by block number minus 1; the fish arrays below follow
// the same rule.
const Vec2 kHammerHand[2] = {{295, 295}, {288, 365}};
const Vec2 kFishHome[2] = {{270, 260}, {260, 313}};
const int kFishFrame[2] = {435, 515};
const Vec2 kFishHand{493, 476};
const Vec2 kLampHand{297, 530};
const Vec2 kMirrorHand{740, 380};
const Vec2 kClothHome{811, 132};
// Per area, kClothHand is where the pointing hand goes and kClothDust is where the dust particles
// sit.
const Vec2 kClothHand[3] = {{111, 500}, {493, 470}, {790, 450}};
const Vec2 kClothDust[3] = {{88, 486}, {467, 426}, {742, 336}};
const Vec2 kPaintHome{434, 392};
const Vec2 kPaintHand{266, 430};

}  // namespace

OpeningValues GamePlaySceneLevel1::openingValues() {
    OpeningValues values;
    // Undoes what prepareNodes hid for the cut scene: the side window's dust at opacity 0, the
    // broken mirror and both windows.
    values.cutSceneCleanUp = [this] {
        child("sideWinDust")->setOpacity(255);
        brokenMirror_->setVisible(true);
        child("window1")->setVisible(true);
        child("window2")->setVisible(true);
    };
    return values;
}

ClosingValues GamePlaySceneLevel1::closingValues() {
    ClosingValues values;
    values.tools = {kFloorBrush, kFloorWiper};
    return values;
}

// Creates the tools that fillTouchChains dereferences, so it has to run before the chains are
// filled. Building opens no gate; each stage's closing steps open the next one's.
void GamePlaySceneLevel1::buildOwnStages() {
    buildCurtain();
    buildIce();
    buildFish();
    buildLamp();
    buildMirror();
    buildCloth();
    buildPaint();
}

void GamePlaySceneLevel1::prepareNodes() {
    bg2_ = child("bg2");
    brokenMirror_ = childOf(bg2_, "brokenMirror");
    brokenMirror_->setVisible(false);
    place3_ = child("place3");
    // This timeline belongs to the room's background, not to the close-up of panel 2. It stays
    // parked at frame 0 until fishIn plays "ani1" on it after the second fish.
    aquarium_ = CSLoader::createTimeline("level1Aq.csb");
    if (aquarium_) child("backBg")->runAction(aquarium_);
    park(aquarium_, 0);
    for (int w = 1; w <= 2; ++w) {
        Node* window = child("window" + std::to_string(w));
        window->setVisible(false);
        // Dust and crack start at full opacity because they are the layers that the cloth and the
        // paint brush wear away later.
        childOf(window, "windowDust" + std::to_string(w))->setOpacity(255);
    }
    child("backMirrorDust")->setOpacity(255);
    child("sideWinDust")->setOpacity(0);
    child("paintCrack")->setOpacity(255);
    childOf(child("curtain1"), "patch")->setVisible(false);
    child("cstar")->setVisible(false);
}

// -------------------------------------------------------------------------------- the wiring

// The chain order of the room; the carried targets join the moved and ended chains in the same order.
void GamePlaySceneLevel1::fillTouchChains() {
    opening->addTo();
    closing->addFloorTo();
    onBegan(oneShotTap(*this, trayGate[4], opening->trayButtons[4], [this] { openCurtain(); }));
    addDragTarget(*this, *patch);
    needle->addTo(*this);
    onBegan(grid->arrows());
    // One grid serves both the curtain and the lamp: its arrows join the chain once, while each
    // use has its own cells and its own tick gate.
    onBegan(grid->cells(patchCells));
    onBegan(tickTap(*this, patchTickGate, [this] { patchConfirmed(); }));
    onBegan(oneShotTap(*this, trayGate[5], opening->trayButtons[5], [this] { openIce(); }));
    for (auto& hits : hammerHits) addDragTarget(*this, *hits);
    for (auto& each : fish) addDragTarget(*this, *each);
    onBegan(oneShotTap(*this, place3Gate, place3_, [this] { openLamp(); }));
    addDragTarget(*this, *lamp);
    onBegan(grid->cells(lampCells));
    onBegan(tickTap(*this, lampTickGate, [this] { lampConfirmed(); }));
    // The broken mirror is a child of bg2_, so that node is passed along; the other one-shot taps
    // here need no such argument.
    onBegan(oneShotTap(*this, brokenMirrorGate, brokenMirror_, [this] { openMirror(); }, bg2_));
    addDragTarget(*this, *mirror);
    onBegan(tickTap(*this, mirrorTickGate, [this] { mirrorConfirmed(); }));
    for (auto& area : cloth) addDragTarget(*this, *area);
    addDragTarget(*this, *paintBrush);
    closing->addBoxTo();
}

// The common start of the ice, lamp and mirror close-ups. The callback is handed on to openPanel,
// and callers use it to arm their first piece, so nothing in the panel can be picked before it
// runs.
void GamePlaySceneLevel1::openCloseUp(const PanelOpening& closeUp, std::function<void()> armed) {
    stopTrail();
    hideHand();
    openPanel(closeUp, std::move(armed));
}

// ---------------------------------------------------------------------------------- curtain

void GamePlaySceneLevel1::buildCurtain() {
    Node* tear = child("patchDummy");
    // The tool watches patchGate by address. openCurtain opens that gate, and a completed drop on
    // the tear carries on in patchPlaced.
    patch = std::make_unique<DragTool>(*this, DragTool::Setup{
        .gate = &patchGate,
        .node = child("applyPatch"),
        .target = [tear] { return tear; },
        .parkTimeline = mainTimeline,
        .parkFrame = 1395,
        .hand = kPatchHand,
        .home = kPatchHome,
        .hint = [this] { playMain("patchBlink", true); },
        .onDone = [this] { patchPlaced(); },
    });

    // The callback gets the stitch number from 1 to 5, while needle->gates is indexed from 0.
    needle = std::make_unique<TapSeries>(*this, child("needle"), 5, [this](int k) { stitched(k); });

    grid = std::make_unique<DesignGrid>(*this, child("backgrid"));
    // The grid starts with the patch designs. The lamp stage loads its own pictures into the same
    // grid, which works because the curtain has closed it by then.
    grid->loadPictures("level1/patch/");
    grid->showPage(1);
    child("backgrid")->setVisible(false);
    patchCells.onPick = [this](int n) { patchPicked(n); };
    lampCells.onPick = [this](int n) { lampPicked(n); };
}

void GamePlaySceneLevel1::openCurtain() {
    stopTrail();
    hideHand();
    // patchGate opens only after 0.5 + 1.5 + 2 = 4 seconds of steps, so the patch cannot be
    // dragged while it is still being brought in.
    Steps()
        .wait(0.5)
        .then([this] { playMain("cIn", false); })
        .wait(1.5)
        .then([this] { playMain("patchIn", false); })
        .wait(2)
        .hintAndArm(mainTimeline, "patchBlink", patchGate)
        .runOn(this);
}

void GamePlaySceneLevel1::patchPlaced() {
    placedSteps(mainTimeline, "patchMove")
        .wait(1.5)
        .then([this] { playMain("needleIn", false); })
        .wait(1.5)
        .pointAndArm(*this, kNeedleHand, needle->gates[0])
        .runOn(patch->node());
}

void GamePlaySceneLevel1::stitched(int k) {
    stopTrail();
    // Stitch k plays "needle" + k and then opens gates[k], the gate of stitch k + 1. For k = 3,
    // needleCount is 2, "needle3" plays and gates[3] lets the fourth tap in. The fifth has no gate
    // to open and shows the design grid instead.
    needleCount = k - 1;
    hideHand();
    Steps steps;
    steps.then([this] { playMain("needle" + std::to_string(needleCount + 1), false); })
        .wait(2)
        .then([this] { praise(); })
        .wait(1);
    if (k < 5) {
        steps.pointAndArm(*this, kNeedleHand, needle->gates[k]);
    } else {
        steps.then([this] { grid->open(patchCells); });
    }
    steps.runOn(this);
}

// Puts the chosen design both in the close-up and on the room's curtain, whose patch prepareNodes
// had hidden. The tick is shown only from here, so the stage cannot be confirmed without a choice.
void GamePlaySceneLevel1::patchPicked(int n) {
    std::string picture = "level1/patch/" + std::to_string(n) + ".png";
    Node* curtain = child("curtain1");
    Node* curtainPatch = childOf(curtain, "patch");
    setPicture(childOf(child("curtainWorking"), "innerPatch"), picture);
    setPicture(curtainPatch, picture);
    curtainPatch->setVisible(true);
    setPicture(curtain, "level1/c.png");
    child("cstar")->setVisible(true);
    showTick(patchTickGate);
}

void GamePlaySceneLevel1::patchConfirmed() {
    stopTrail();
    grid->close(patchCells);
    // The steps run on the level and end by opening trayGate[5], the gate that openIce's tap waits
    // for.
    Steps()
        .wait(0.5)
        .then([this] { playMain("cOut", false); })
        .wait(2)
        .hintAndArm(mainTimeline, "btn5", trayGate[5])
        .runOn(this);
}

// ------------------------------------------------------------------------------ ice and fish

void GamePlaySceneLevel1::buildIce() {
    Node* hammer = childOf(panel(2), "hammer");
    for (int b = 1; b <= 2; ++b) {
        Node* ice = childOf(panel(2), "ice" + std::to_string(b));
        setPicture(ice, "ice/55.png");
        PieceSet::Setup setup;
        // Five hits on a block are handled as five pieces that are all the same hammer with the
        // same home, so the piece index counts the hits.
        setup.pieces.assign(5, hammer);
        setup.homes.assign(5, kHammerHome);
        // pickedPiece is shared by both ice blocks, the lamp and the mirror. Whoever arms a new
        // set's first piece also puts it back to 0, or the count of the set before would carry
        // over.
        setup.index = &pickedPiece;
        setup.stopPieceActions = false;
        setup.target = [ice](int) { return ice; };
        setup.onPick = [this, b](int) {
            park(panelTimeline(2), 110);
            showHand(kHammerHand[b - 1]);
        };
        setup.hint = [this, b](int) { screen::play(panelTimeline(2), "hammer" + std::to_string(b), true); };
        setup.onDrop = [this, b](PieceSet&, int k) { hammerHit(b, k); };
        hammerHits[b - 1] = std::make_unique<PieceSet>(*this, std::move(setup));
    }
}

void GamePlaySceneLevel1::openIce() {
    park(mainTimeline, 1225);
    openCloseUp({.panel = 2, .hint = "hammer1", .entrance = "hammerIn"}, [this] {
        hammerHits[0]->arm(0);
        pickedPiece = 0;
    });
}

void GamePlaySceneLevel1::hammerHit(int block, int k) {
    Node* ice = childOf(panel(2), "ice" + std::to_string(block));
    Steps steps;
    steps.then([this, block] {
             screen::play(panelTimeline(2), "hammerMove" + std::to_string(block), false);
             playEffect("sounds/tool/wrench.mp3", true);
         })
        .wait(1.5)
        .then([this, ice] { setPicture(ice, "ice/" + std::to_string(pickedPiece + 1) + ".png"); })
        .wait(0.5);
    // Hits 0 to 3 arm the next one, k + 1, and turn touches on again; hit 4 finishes the block.
    if (k < 4) {
        steps.then([this, block, k] {
            stopAllEffect();
            voiceAndBurst();
            screen::play(panelTimeline(2), "hammer" + std::to_string(block), true);
            hammerHits[block - 1]->arm(k + 1);
            touchOn();
        });
    } else {
        steps.then([this, ice, block] {
            // The finish depends on the block, so it is built as a sequence of its own when the
            // last hit's step runs, and started on the level.
            Steps done;
            done.then([this, ice] {
                    ice->setVisible(false);
                    stopAllEffect();
                })
                .append(completionSteps());
            // Block 1 passes the hammer on to block 2, whose hits start again from 0. Block 2
            // sends the hammer out and opens the first fish's gate.
            if (block == 1) {
                done.then([this] {
                    screen::play(panelTimeline(2), "hammer2", true);
                    hammerHits[1]->arm(0);
                    pickedPiece = 0;
                });
            } else {
                done.then([this] { screen::play(panelTimeline(2), "hammerOut", false); })
                    .wait(2)
                    .hintAndArm(panelTimeline(2), "fish1", fishGate[0]);
            }
            done.runOn(this);
        });
    }
    steps.runOn(this);
}

void GamePlaySceneLevel1::buildFish() {
    // Both fish are dropped on the same opening; they differ in gate, node, home, parking frame
    // and hint.
    Node* aquariumOpening = childOf(panel(2), "upperBox");
    for (int f = 1; f <= 2; ++f) {
        fish[f - 1] = std::make_unique<DragTool>(*this, DragTool::Setup{
            .gate = &fishGate[f - 1],
            .node = childOf(panel(2), "fishBtn" + std::to_string(f)),
            .target = [aquariumOpening] { return aquariumOpening; },
            .parkTimeline = panelTimeline(2),
            .parkFrame = kFishFrame[f - 1],
            .hand = kFishHand,
            .home = kFishHome[f - 1],
            .hint = [this, f] { screen::play(panelTimeline(2), "fish" + std::to_string(f), true); },
            .onDone = [this, f] { fishIn(f); },
        });
    }
}

void GamePlaySceneLevel1::fishIn(int f) {
    Steps steps = placedSteps(panelTimeline(2), "fishMove" + std::to_string(f));
    // The first fish only opens the second one's gate. The second starts the swimming loops in the
    // close-up and in the room's aquarium, leaves the panel, and opens the lamp's gate.
    if (f == 1) {
        steps.wait(1.5).hintAndArm(panelTimeline(2), "fish2", fishGate[1]);
    } else {
        steps.wait(0.2)
            .then([this] {
                screen::play(panelTimeline(2), "fish", true);
                screen::play(aquarium_, "ani1", true);
            })
            .append(swapPanels(2, 0,
                               {.leadIn = 1.5, .fadeOut = 1.5, .atSwap = [this] { playMain("gridOut", false); }}))
            .pointAndArm(*this, kLampHand, place3Gate);
    }
    steps.runOn(fish[f - 1]->node());
}

// ------------------------------------------------------------------------------ lamp, mirror

void GamePlaySceneLevel1::buildLamp() {
    AssemblySetup setup;
    setup.panel = 3;
    setup.pieceStem = "lampBtn";
    setup.outlineStem = "lampShadow";
    setup.count = 3;
    // One frame for each piece, so the list has to grow or shrink together with count.
    setup.frames = {30, 130, 235};
    setup.index = &pickedPiece;
    setup.onComplete = [this] {
        setPicture(place3_, "level1/lamp/lamp.png");
        // The grid still holds the curtain's patch designs, so the lamp's pictures must be loaded
        // before it opens.
        grid->loadPictures("level1/lamp/small/");
        grid->open(lampCells);
    };
    lamp = makeAssembly(*this, setup);
}

void GamePlaySceneLevel1::openLamp() {
    openCloseUp({.panel = 3}, [this] {
        // Arms the first piece and restarts the shared index, which the ice stage left at its last
        // value.
        lamp->arm(0);
        pickedPiece = 0;
    });
}

void GamePlaySceneLevel1::lampPicked(int n) {
    // The close-up and the room take the same design from different folders: for n = 2,
    // level1/lamp/2.png and level1/lamp/lamp/2.png.
    setPicture(childOf(panel(3), "fullLamp"), "level1/lamp/" + std::to_string(n) + ".png");
    setPicture(place3_, "level1/lamp/lamp/" + std::to_string(n) + ".png");
    showTick(lampTickGate);
}

void GamePlaySceneLevel1::lampConfirmed() {
    stopTrail();
    grid->close(lampCells);
    // The mirror's gate opens from the panel's closing callback, together with the hand that
    // points at it, so the tap cannot start the mirror stage earlier.
    closePanel(3, 0.5, [this] {
        showHand(kMirrorHand);
        brokenMirrorGate = 1;
    });
}

void GamePlaySceneLevel1::buildMirror() {
    AssemblySetup setup;
    setup.panel = 4;
    // The mirror's pieces go by the same names as the lamp's; the panel number tells the two sets
    // apart.
    setup.pieceStem = "lampBtn";
    setup.outlineStem = "lampShadow";
    setup.count = 5;
    setup.frames = {30, 130, 235, 360, 460};
    setup.settleExtraWait = 0.1;
    setup.index = &pickedPiece;
    // The broken mirror in the room is hidden while the close-up still covers the stage, so it is
    // gone when the panel closes.
    setup.beforeCompletion = [this] { brokenMirror_->setVisible(false); };
    setup.onComplete = [this] { showTick(mirrorTickGate); };
    mirror = makeAssembly(*this, setup);
}

void GamePlaySceneLevel1::openMirror() {
    openCloseUp({.panel = 4}, [this] {
        mirror->arm(0);
        pickedPiece = 0;
    });
}

void GamePlaySceneLevel1::mirrorConfirmed() {
    stopTrail();
    closePanel(4, 0.5, [this] {
        // The cloth is brought in first, and its first gate opens 1.5 seconds later in a separate
        // sequence on the level.
        playMain("clothIn", false);
        Steps().wait(1.5).hintAndArm(mainTimeline, "clothBlink", clothGate[0]).runOn(this);
    });
}

// ------------------------------------------------------------------------------ cloth, paint

void GamePlaySceneLevel1::buildCloth() {
    Node* clothNode = child("cloth");
    // The three tools below share one cloth node and one particle system. That works because their
    // gates open one after another: clothDone opens the next area only when the one before is
    // finished.
    ParticleSystem* dust = stoppedParticle(levelRoot, "dustPart1");
    Node* backMirrorDust = child("backMirrorDust");
    Node* sideWinDust = child("sideWinDust");
    Node* windowDust1 = childOf(child("window1"), "windowDust1");
    Node* windowDust2 = childOf(child("window2"), "windowDust2");
    const std::function<Node*()> targets[3] = {
        [backMirrorDust] { return backMirrorDust; },
        // Looked up afresh on every move, as the windows' target may come and go with the room.
        [this] { return levelRoot->getChildByName("winDummy"); },
        [sideWinDust] { return sideWinDust; },
    };
    // The middle area is aimed at a single target, "winDummy", but wears away the dust of both
    // windows together.
    const LevelFrame::ScrubLayers layers[3] = {{{backMirrorDust}, {}}, {{windowDust1, windowDust2}, {}}, {{sideWinDust}, {}}};
    for (int a = 0; a < 3; ++a) {
        cloth[a] = std::make_unique<DragTool>(*this, DragTool::Setup{
            .gate = &clothGate[a],
            .node = clothNode,
            .target = targets[a],
            .scrub = true,
            .parkTimeline = mainTimeline,
            .parkFrame = 2030,
            .hand = kClothHand[a],
            .onEveryMove = [dust, a](Vec2) {
                // The dust stays at the area's fixed spot and does not follow the finger, so the
                // move's point is ignored. The particle system may be missing, hence the test.
                if (dust) dust->setPosition(kClothDust[a]);
            },
            .home = kClothHome,
            .hint = [this] { playMain("clothBlink", true); },
            .particle = dust,
            .layers = layers[a],
            .loopSound = "sounds/tool/dust-clean.mp3",
            .onDone = [this, a] { clothDone(a + 1); },
        });
    }
}

void GamePlaySceneLevel1::clothDone(int area) {
    Steps steps = cloth[area - 1]->scrubbedHome(1.5);
    // Areas count from 1 and gates from 0, so clothGate[area] is already the next one: area 1
    // opens clothGate[1]. After area 3 the cloth leaves and the paint brush's gate opens.
    if (area < 3) {
        steps.hintAndArm(mainTimeline, "clothBlink", clothGate[area]);
    } else {
        steps.then([this] { playMain("clothOut", false); })
            .wait(2.5)
            .hintAndArm(mainTimeline, "blink", paintBrushGate);
    }
    steps.runOn(cloth[area - 1]->node());
}

void GamePlaySceneLevel1::buildPaint() {
    Node* crack = child("paintCrack");
    // Scrubs like the cloth, but with one layer: the crack is both the target and what is worn
    // away, starting from the full opacity set in prepareNodes.
    paintBrush = std::make_unique<DragTool>(*this, DragTool::Setup{
        .gate = &paintBrushGate,
        .node = child("paintBrush"),
        .target = [crack] { return crack; },
        .scrub = true,
        .parkTimeline = mainTimeline,
        .parkFrame = 2160,
        .hand = kPaintHand,
        .home = kPaintHome,
        .hint = [this] { playMain("blink", true); },
        .particle = stoppedParticle(levelRoot, "paintPart"),
        .layers = {{crack}, {}},
        .loopSound = "sounds/tool/water-clean.mp3",
        .onDone = [this] { paintDone(); },
    });
}

void GamePlaySceneLevel1::paintDone() {
    // The last of the room's own stages: once the brush is home and has left, the closing stages
    // take over with the gift box.
    paintBrush->scrubbedHome(1.5)
        .then([this] { playMain("clothOut1", false); })
        .wait(3)
        .then([this] { closing->openBoxPanel(); })
        .runOn(paintBrush->node());
}
