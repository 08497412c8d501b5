#include "levels/GamePlaySceneLevel1.h"

#include "levels/GamePlaySceneLevel2.h"

using namespace engine;

namespace {

LevelConfig levelConfig() {
    LevelConfig config;
    config.number = 1;
    config.className = "GamePlaySceneLevel1";
    config.sceneFile = "Level1.csb";
    config.backgroundFile = "Level1Bg.csb";
    config.girl1File = "Level1Girl1.csb";
    config.girl2File = "Level1Girl2.csb";
    config.panelHiding = PanelHiding::Invisible;
    config.startSound = "sounds/tool/startRoom.mp3";
    config.introWait = 5.5;
    config.panel1Reveal = PanelReveal::Visible;
    config.nextButtonShown = true;
    config.voiceFolder = "sounds/tool/speaking/";
    config.nextScene = &GamePlaySceneLevel2::createScene;
    return config;
}

ClosingValues closingValues() {
    ClosingValues values;
    values.tools = {
        {2, "brush", {"florDust"}, {}, "dustPart", "sounds/tool/dust-clean.mp3"},
        {3, "wiper", {"florWater"}, {}, "waterPart", "sounds/tool/water-clean.mp3"},
    };
    return values;
}

const Vec2 kPatchHome{671, 180};
const Vec2 kPatchHand{550, 370};
const Vec2 kNeedleHand{500, 300};
const Vec2 kHammerHome{486, 285};
const Vec2 kHammerHand[2] = {{295, 295}, {288, 365}};
const Vec2 kFishHome[2] = {{270, 260}, {260, 313}};
const int kFishFrame[2] = {435, 515};
const Vec2 kFishHand{493, 476};
const Vec2 kLampHand{297, 530};
const Vec2 kMirrorHand{740, 380};
const Vec2 kClothHome{811, 132};
const Vec2 kClothHand[3] = {{111, 500}, {493, 470}, {790, 450}};
const Vec2 kClothDust[3] = {{88, 486}, {467, 426}, {742, 336}};
const Vec2 kPaintHome{434, 392};
const Vec2 kPaintHand{266, 430};

}  // namespace

Scene* GamePlaySceneLevel1::createScene() { return makeScene<GamePlaySceneLevel1>(); }

GamePlaySceneLevel1* GamePlaySceneLevel1::create(PhysicsWorld* world) { return makeLevel<GamePlaySceneLevel1>(world); }

GamePlaySceneLevel1::GamePlaySceneLevel1() : LevelFrame(levelConfig()) {}

void GamePlaySceneLevel1::buildStages() {
    prepareRoomNodes();
    OpeningValues opened;
    opened.cutSceneCleanUp = [this] {
        child("sideWinDust")->setOpacity(255);
        brokenMirror_->setVisible(true);
        child("window1")->setVisible(true);
        child("window2")->setVisible(true);
    };
    opening = std::make_unique<OpeningStages>(*this, opened);
    closing = std::make_unique<ClosingStages>(*this, *opening, closingValues());
    buildCurtain();
    buildIce();
    buildFish();
    buildLamp();
    buildMirror();
    buildCloth();
    buildPaint();
    wireBegan();
    wireMoved();
    wireEnded();
}

void GamePlaySceneLevel1::prepareRoomNodes() {
    bg2_ = child("bg2");
    brokenMirror_ = childOf(bg2_, "brokenMirror");
    brokenMirror_->setVisible(false);
    place3_ = child("place3");
    aquarium_ = CSLoader::createTimeline("level1Aq.csb");
    if (aquarium_) child("backBg")->runAction(aquarium_);
    park(aquarium_, 0);
    for (int w = 1; w <= 2; ++w) {
        Node* window = child("window" + std::to_string(w));
        window->setVisible(false);
        childOf(window, "windowDust" + std::to_string(w))->setOpacity(255);
    }
    child("backMirrorDust")->setOpacity(255);
    child("sideWinDust")->setOpacity(0);
    child("paintCrack")->setOpacity(255);
    childOf(child("curtain1"), "patch")->setVisible(false);
    child("cstar")->setVisible(false);
}

// -------------------------------------------------------------------------------- the wiring

void GamePlaySceneLevel1::wireBegan() {
    opening->addBegan();
    closing->addFloorBegan();
    onBegan(oneShotTap(*this, trayGate[4], opening->trayButtons[4], [this] { openCurtain(); }));
    onBegan(patch->began());
    needle->addTo(*this);
    onBegan(grid->arrows());
    onBegan(grid->cells(patchCells));
    onBegan(oneShotTap(*this, patchTickGate, tickButton, [this] { patchConfirmed(); }));
    onBegan(oneShotTap(*this, trayGate[5], opening->trayButtons[5], [this] { openIce(); }));
    onBegan(hammerHits[0]->began());
    onBegan(hammerHits[1]->began());
    onBegan(fish[0]->began());
    onBegan(fish[1]->began());
    onBegan(oneShotTap(*this, place3Gate, place3_, [this] { openLamp(); }));
    onBegan(lamp->began());
    onBegan(grid->cells(lampCells));
    onBegan(oneShotTap(*this, lampTickGate, tickButton, [this] { lampConfirmed(); }));
    onBegan(oneShotTap(*this, brokenMirrorGate, brokenMirror_, [this] { openMirror(); }, bg2_));
    onBegan(mirror->began());
    onBegan(oneShotTap(*this, mirrorTickGate, tickButton, [this] { mirrorConfirmed(); }));
    for (auto& area : cloth) onBegan(area->began());
    onBegan(paintBrush->began());
    closing->addBoxBegan();
}

void GamePlaySceneLevel1::wireMoved() {
    opening->addMoved();
    closing->addFloorMoved();
    onMoved(patch->moved());
    onMoved(hammerHits[0]->moved());
    onMoved(hammerHits[1]->moved());
    onMoved(fish[0]->moved());
    onMoved(fish[1]->moved());
    onMoved(lamp->moved());
    onMoved(mirror->moved());
    for (auto& area : cloth) onMoved(area->moved());
    onMoved(paintBrush->moved());
    closing->addBoxMoved();
}

void GamePlaySceneLevel1::wireEnded() {
    opening->addEnded();
    closing->addEnded();
    onEnded(patch->ended());
    onEnded(hammerHits[0]->ended());
    onEnded(hammerHits[1]->ended());
    onEnded(fish[0]->ended());
    onEnded(fish[1]->ended());
    onEnded(lamp->ended());
    onEnded(mirror->ended());
    for (auto& area : cloth) onEnded(area->ended());
    onEnded(paintBrush->ended());
}

void GamePlaySceneLevel1::openPanel(int k, std::function<void()> armed) {
    stopTrail();
    hideHand();
    showPanel(k);
    Steps()
        .wait(0.5)
        .then([this, k] { fadePanel(k, true); })
        .wait(2)
        .then([this, k] { play(panelTimeline(k), "stick1", true); })
        .wait(0.2)
        .then([this, armed] {
            armed();
            pickedPiece = 0;
        })
        .runOn(this);
}

void GamePlaySceneLevel1::closePanel(int k, std::function<void()> closed) {
    stopTrail();
    tickButton->setVisible(false);
    Steps()
        .wait(0.5)
        .then([this, k] { fadePanel(k, false); })
        .wait(2)
        .then([this, k] { panel(k)->setScale(0); })
        .wait(1.5)
        .then(std::move(closed))
        .runOn(this);
}

// ---------------------------------------------------------------------------------- curtain

void GamePlaySceneLevel1::buildCurtain() {
    DragTool::Spec spec;
    spec.gate = &patchGate;
    spec.node = child("applyPatch");
    Node* tear = child("patchDummy");
    spec.target = [tear] { return tear; };
    spec.parkTimeline = mainTimeline;
    spec.parkFrame = 1395;
    spec.hand = kPatchHand;
    spec.home = kPatchHome;
    spec.hint = [this] { playMain("patchBlink", true); };
    spec.onDone = [this] { patchPlaced(); };
    patch = std::make_unique<DragTool>(*this, std::move(spec));

    needle = std::make_unique<TapSeries>(*this, child("needle"), 5, [this](int k) { stitched(k); });

    grid = std::make_unique<DesignGrid>(*this, child("backgrid"));
    grid->loadPictures("level1/patch/");
    grid->showPage(1);
    child("backgrid")->setVisible(false);
    patchCells.onPick = [this](int n) { patchPicked(n); };
    lampCells.onPick = [this](int n) { lampPicked(n); };
}

void GamePlaySceneLevel1::openCurtain() {
    stopTrail();
    hideHand();
    Steps()
        .wait(0.5)
        .then([this] { playMain("cIn", false); })
        .wait(1.5)
        .then([this] { playMain("patchIn", false); })
        .wait(2)
        .then([this] {
            playMain("patchBlink", true);
            patchGate = 1;
        })
        .runOn(this);
}

void GamePlaySceneLevel1::patchPlaced() {
    Steps()
        .wait(0.5)
        .then([this] {
            playMain("patchMove", false);
            playEffect("sounds/tool/drag.mp3");
        })
        .wait(1.5)
        .then([this] { praise(); })
        .wait(1.5)
        .then([this] { playMain("needleIn", false); })
        .wait(1.5)
        .then([this] {
            showHand(kNeedleHand);
            needle->gates[0] = 1;
        })
        .runOn(patch->node());
}

void GamePlaySceneLevel1::stitched(int k) {
    stopTrail();
    needleCount = k - 1;
    hideHand();
    Steps steps;
    steps.then([this] { playMain("needle" + std::to_string(needleCount + 1), false); })
        .wait(2)
        .then([this] { praise(); })
        .wait(1);
    if (k < 5) {
        steps.then([this, k] {
            showHand(kNeedleHand);
            needle->gates[k] = 1;
        });
    } else {
        steps.then([this] { grid->open(patchCells); });
    }
    steps.runOn(this);
}

void GamePlaySceneLevel1::patchPicked(int n) {
    std::string picture = "level1/patch/" + std::to_string(n) + ".png";
    Node* curtain = child("curtain1");
    Node* curtainPatch = childOf(curtain, "patch");
    setPicture(childOf(child("curtainWorking"), "innerPatch"), picture);
    setPicture(curtainPatch, picture);
    curtainPatch->setVisible(true);
    setPicture(curtain, "level1/c.png");
    child("cstar")->setVisible(true);
    tickButton->setVisible(true);
    patchTickGate = 1;
}

void GamePlaySceneLevel1::patchConfirmed() {
    stopTrail();
    tickButton->setVisible(false);
    grid->close(patchCells);
    Steps()
        .wait(0.5)
        .then([this] { playMain("cOut", false); })
        .wait(2)
        .then([this] {
            playMain("btn5", true);
            trayGate[5] = 1;
        })
        .runOn(this);
}

// ------------------------------------------------------------------------------ ice and fish

void GamePlaySceneLevel1::buildIce() {
    Node* hammer = childOf(panel(2), "hammer");
    for (int b = 1; b <= 2; ++b) {
        Node* ice = childOf(panel(2), "ice" + std::to_string(b));
        setPicture(ice, "ice/55.png");
        PieceSet::Spec spec;
        spec.pieces.assign(5, hammer);
        spec.homes.assign(5, kHammerHome);
        spec.index = &pickedPiece;
        spec.stopPieceActions = false;
        spec.target = [ice](int) { return ice; };
        spec.onPick = [this, b](int) {
            park(panelTimeline(2), 110);
            showHand(kHammerHand[b - 1]);
        };
        spec.hint = [this, b](int) { play(panelTimeline(2), "hammer" + std::to_string(b), true); };
        spec.onDrop = [this, b](PieceSet&, int k) { hammerHit(b, k); };
        hammerHits[b - 1] = std::make_unique<PieceSet>(*this, std::move(spec));
    }
}

void GamePlaySceneLevel1::openIce() {
    stopTrail();
    hideHand();
    panel(2)->setVisible(true);
    park(mainTimeline, 1225);
    panel(2)->setScale(1);
    Steps()
        .wait(0.5)
        .then([this] { fadePanel(2, true); })
        .wait(2)
        .then([this] { play(panelTimeline(2), "hammerIn", false); })
        .wait(2)
        .then([this] { play(panelTimeline(2), "hammer1", true); })
        .wait(0.2)
        .then([this] {
            hammerHits[0]->arm(0);
            pickedPiece = 0;
        })
        .runOn(this);
}

void GamePlaySceneLevel1::hammerHit(int block, int k) {
    Node* ice = childOf(panel(2), "ice" + std::to_string(block));
    Steps steps;
    steps.then([this, block] {
             play(panelTimeline(2), "hammerMove" + std::to_string(block), false);
             playEffect("sounds/tool/wrench.mp3", true);
         })
        .wait(1.5)
        .then([this, ice] { setPicture(ice, "ice/" + std::to_string(pickedPiece + 1) + ".png"); })
        .wait(0.5);
    if (k < 4) {
        steps.then([this, block, k] {
            stopAllEffect();
            voiceAndBurst();
            play(panelTimeline(2), "hammer" + std::to_string(block), true);
            hammerHits[block - 1]->arm(k + 1);
            touchOn();
        });
    } else {
        steps.then([this, ice, block] {
            Steps done;
            done.then([this, ice] {
                    ice->setVisible(false);
                    stopAllEffect();
                    playEffect("sounds/completion.mp3");
                    touchOn();
                })
                .then([this] { burst(); })
                .then([this] { praiseVoice(); })
                .wait(2);
            if (block == 1) {
                done.then([this] {
                    play(panelTimeline(2), "hammer2", true);
                    hammerHits[1]->arm(0);
                    pickedPiece = 0;
                });
            } else {
                done.then([this] { play(panelTimeline(2), "hammerOut", false); })
                    .wait(2)
                    .then([this] {
                        play(panelTimeline(2), "fish1", true);
                        fishGate[0] = 1;
                    });
            }
            done.runOn(this);
        });
    }
    steps.runOn(this);
}

void GamePlaySceneLevel1::buildFish() {
    Node* aquariumOpening = childOf(panel(2), "upperBox");
    for (int f = 1; f <= 2; ++f) {
        DragTool::Spec spec;
        spec.gate = &fishGate[f - 1];
        spec.node = childOf(panel(2), "fishBtn" + std::to_string(f));
        spec.target = [aquariumOpening] { return aquariumOpening; };
        spec.parkTimeline = panelTimeline(2);
        spec.parkFrame = kFishFrame[f - 1];
        spec.hand = kFishHand;
        spec.home = kFishHome[f - 1];
        spec.hint = [this, f] { play(panelTimeline(2), "fish" + std::to_string(f), true); };
        spec.onDone = [this, f] { fishIn(f); };
        fish[f - 1] = std::make_unique<DragTool>(*this, std::move(spec));
    }
}

void GamePlaySceneLevel1::fishIn(int f) {
    Steps steps;
    steps.wait(0.5)
        .then([this, f] {
            play(panelTimeline(2), "fishMove" + std::to_string(f), false);
            playEffect("sounds/tool/drag.mp3");
        })
        .wait(1.5)
        .then([this] { praise(); });
    if (f == 1) {
        steps.wait(1.5).then([this] {
            play(panelTimeline(2), "fish2", true);
            fishGate[1] = 1;
        });
    } else {
        steps.wait(0.2)
            .then([this] {
                play(panelTimeline(2), "fish", true);
                play(aquarium_, "ani1", true);
            })
            .wait(1.5)
            .then([this] { fadePanel(2, false); })
            .wait(1.5)
            .then([this] {
                panel(2)->setScale(0);
                playMain("gridOut", false);
            })
            .wait(1.5)
            .then([this] {
                showHand(kLampHand);
                place3Gate = 1;
            });
    }
    steps.runOn(fish[f - 1]->node());
}

// ------------------------------------------------------------------------------ lamp, mirror

void GamePlaySceneLevel1::buildLamp() {
    AssemblySpec spec;
    spec.panel = 3;
    spec.pieceStem = "lampBtn";
    spec.outlineStem = "lampShadow";
    spec.count = 3;
    spec.frames = {30, 130, 235};
    spec.index = &pickedPiece;
    spec.onComplete = [this] {
        setPicture(place3_, "level1/lamp/lamp.png");
        grid->loadPictures("level1/lamp/small/");
        grid->open(lampCells);
    };
    lamp = makeAssembly(*this, spec);
}

void GamePlaySceneLevel1::openLamp() {
    openPanel(3, [this] { lamp->arm(0); });
}

void GamePlaySceneLevel1::lampPicked(int n) {
    setPicture(childOf(panel(3), "fullLamp"), "level1/lamp/" + std::to_string(n) + ".png");
    setPicture(place3_, "level1/lamp/lamp/" + std::to_string(n) + ".png");
    tickButton->setVisible(true);
    lampTickGate = 1;
}

void GamePlaySceneLevel1::lampConfirmed() {
    grid->close(lampCells);
    closePanel(3, [this] {
        showHand(kMirrorHand);
        brokenMirrorGate = 1;
    });
}

void GamePlaySceneLevel1::buildMirror() {
    AssemblySpec spec;
    spec.panel = 4;
    spec.pieceStem = "lampBtn";
    spec.outlineStem = "lampShadow";
    spec.count = 5;
    spec.frames = {30, 130, 235, 360, 460};
    spec.settleExtraWait = 0.1;
    spec.index = &pickedPiece;
    spec.beforeCompletion = [this] { brokenMirror_->setVisible(false); };
    spec.onComplete = [this] {
        tickButton->setVisible(true);
        mirrorTickGate = 1;
    };
    mirror = makeAssembly(*this, spec);
}

void GamePlaySceneLevel1::openMirror() {
    openPanel(4, [this] { mirror->arm(0); });
}

void GamePlaySceneLevel1::mirrorConfirmed() {
    closePanel(4, [this] {
        Steps()
            .then([this] { playMain("clothIn", false); })
            .wait(1.5)
            .then([this] {
                playMain("clothBlink", true);
                clothGate[0] = 1;
            })
            .runOn(this);
    });
}

// ------------------------------------------------------------------------------ cloth, paint

void GamePlaySceneLevel1::buildCloth() {
    Node* clothNode = child("cloth");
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
    const LevelFrame::ScrubLayers layers[3] = {{{backMirrorDust}, {}}, {{windowDust1, windowDust2}, {}}, {{sideWinDust}, {}}};
    for (int a = 0; a < 3; ++a) {
        DragTool::Spec spec;
        spec.gate = &clothGate[a];
        spec.node = clothNode;
        spec.target = targets[a];
        spec.scrub = true;
        spec.parkTimeline = mainTimeline;
        spec.parkFrame = 2030;
        spec.hand = kClothHand[a];
        spec.onEveryMove = [dust, a](Vec2) {
            if (dust) dust->setPosition(kClothDust[a]);
        };
        spec.home = kClothHome;
        spec.hint = [this] { playMain("clothBlink", true); };
        spec.particle = dust;
        spec.layers = layers[a];
        spec.loopSound = "sounds/tool/dust-clean.mp3";
        spec.onDone = [this, a] { clothDone(a + 1); };
        cloth[a] = std::make_unique<DragTool>(*this, std::move(spec));
    }
}

void GamePlaySceneLevel1::clothDone(int area) {
    playEffect("sounds/completion.mp3");
    burst();
    playEffect("sounds/tool/flor.mp3");
    Steps steps;
    steps.action(MoveTo::create(0.2, kClothHome))
        .then([this] { praiseBurst(); })
        .wait(0.22)
        .then([this] { praiseVoice(); })
        .wait(1.5);
    if (area < 3) {
        steps.then([this, area] {
            playMain("clothBlink", true);
            clothGate[area] = 1;
        });
    } else {
        steps.then([this] { playMain("clothOut", false); })
            .wait(2.5)
            .then([this] {
                playMain("blink", true);
                paintBrushGate = 1;
            });
    }
    steps.runOn(cloth[area - 1]->node());
}

void GamePlaySceneLevel1::buildPaint() {
    DragTool::Spec spec;
    spec.gate = &paintBrushGate;
    spec.node = child("paintBrush");
    Node* crack = child("paintCrack");
    spec.target = [crack] { return crack; };
    spec.scrub = true;
    spec.parkTimeline = mainTimeline;
    spec.parkFrame = 2160;
    spec.hand = kPaintHand;
    spec.home = kPaintHome;
    spec.hint = [this] { playMain("blink", true); };
    spec.particle = stoppedParticle(levelRoot, "paintPart");
    spec.layers = {{crack}, {}};
    spec.loopSound = "sounds/tool/water-clean.mp3";
    spec.onDone = [this] { paintDone(); };
    paintBrush = std::make_unique<DragTool>(*this, std::move(spec));
}

void GamePlaySceneLevel1::paintDone() {
    playEffect("sounds/completion.mp3");
    burst();
    playEffect("sounds/tool/flor.mp3");
    Steps()
        .action(MoveTo::create(0.2, kPaintHome))
        .then([this] { praiseBurst(); })
        .wait(0.22)
        .then([this] { praiseVoice(); })
        .wait(1.5)
        .then([this] { playMain("clothOut1", false); })
        .wait(3)
        .then([this] { closing->openBoxPanel(); })
        .wait(2)
        .then([this] {
            play(panelTimeline(5), "hand1", true);
            closing->dotGates[0] = 1;
        })
        .runOn(paintBrush->node());
}
