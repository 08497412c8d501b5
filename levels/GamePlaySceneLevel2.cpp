// The kitchen, stage by stage in play order, and where each stage's code stands. The level's nodes
// (and the clock) are prepared in prepareNodes, its touch chain order is fillTouchChains.
//   wand, cut scene, bin, objects put back   OpeningStages (levels/SharedStages.cpp); openingValues
//   floor: brush (btn2), wiper (btn3)        ClosingStages::addFloorTo; closingValues
//   wall (btn4): water, mortar mixed, filled buildWall, openWall, jugPoured, mixMortar, mixConfirmed,
//   and smoothed, pattern chosen             scoopMortar, crackFilled, wallSmoothed, wallPicked, wallConfirmed
//   hinge (btn5): nails, hammer              buildHinge, openHinge, hammerTap; its tick in fillTouchChains
//   fridge: door, bin, spray, sponge         buildFridge, openFridge, openFridgeBin, fridgeItemBinned,
//                                            fridgeSprayed, fridgeWiped, fridgeConfirmed
//   three plates washed                      buildPlates, plateScrubbed, rinseTap, rinse, platesConfirmed
//   cabinet dusted                           buildCloth, cabinetDusted, sprayNotYet
//   gift box, spray (the cloth's gate)       ClosingStages::addBoxTo
#include "levels/GamePlaySceneLevel2.h"

using namespace engine;
using namespace stage;

OpeningValues GamePlaySceneLevel2::openingValues() {
    OpeningValues values;
    values.itemCount = 7;
    values.itemPictureStem = "binItem/";
    values.itemParticleStem = "itemPart";
    values.girl2InAt = 9.8;
    values.girl2InAnimation = "girlIn1";
    values.girlsOutAgain = true;
    // "place1" rests a little lower after a release than after the top band sends it back.
    values.objects = {{690, {183, 227}, {}, Vec2{183, 230}}, {795, {701, 230}}, {895, {455, 235}}};
    // prepareKitchenNodes leaves the spider both transparent and invisible. This callback restores
    // the opacity alone, so visibility stays a separate switch that has to be set elsewhere before
    // the spider can be seen.
    values.cutSceneCleanUp = [this] { child("spider")->setOpacity(255); };
    return values;
}

ClosingValues GamePlaySceneLevel2::closingValues() {
    ClosingValues values;
    values.tools = {kFloorBrush, kFloorWiper};
    // The address is passed, not a copy, so the closing stages and the cloth tool look at one and
    // the same gate. Opening clothGate in platesConfirmed therefore opens it for the spray as
    // well, which is why sprayNotYet exists.
    values.sprayGate = &clothGate;
    return values;
}

namespace {

// Joins stem, number and suffix: numbered("plate/", 2, ".png") gives "plate/2.png". The asset and
// node names count from 1, so callers holding a zero-based index add 1 before the call.
std::string numbered(const std::string& stem, int n, const char* suffix = "") {
    return stem + std::to_string(n) + suffix;
}

const Vec2 kJugHome{307, 304};
const Vec2 kBowlHand{550, 370};
// The mortar spoon is one node with three resting places: this one while it fills the crack, the
// next while it smooths, and the last once the smoothing is done.
const Vec2 kSpoonFillHome{496, 269};
const Vec2 kSpoonSmoothHome{588, 414};
const Vec2 kSpoonSmoothed{511, 532};
const Vec2 kSmoothHand{727, 530};
const Vec2 kPaintPartSpot{88, 486};
const std::vector<Vec2> kNailHands{{397, 322}, {395, 290}, {416, 322}, {415, 288}};
const Vec2 kHammerHand{290, 297};
const Vec2 kHammerAgainHand{291, 297};
const Vec2 kFridgeHand{260, 410};
const Vec2 kFridgeItemHand{580, 160};
const Vec2 kSprayHand{311, 333};
const Vec2 kSpongeHand{312, 333};
const Vec2 kFridgeToolRest{891, 302};
const Vec2 kPlateHand{540, 296};
const Vec2 kRinseHand{699, 320};
// The sponge goes back here when a drag is given up. The slightly lower spot below is where
// plateScrubbed moves it after a finished scrub.
const Vec2 kPlateSpongeHome{296, 402};
const Vec2 kPlateSpongeScrubbed{296, 400};
const Vec2 kClothHome{811, 132};

}  // namespace

// The build methods read members set here, such as cement_ in buildWall and plate_ and plateSoap_
// in buildPlates, so this has to run before buildOwnStages.
void GamePlaySceneLevel2::prepareNodes() {
    prepareKitchenNodes();
    startClock();
}

// This creates the tools and their callbacks but starts no stage. fillTouchChains dereferences
// jug, nails, hammer, grid and the rest, so it must come after this. Play order is kept by the
// gates, which each finished stage opens for the next.
void GamePlaySceneLevel2::buildOwnStages() {
    buildWall();
    buildHinge();
    buildFridge();
    buildPlates();
    buildCloth();
}

void GamePlaySceneLevel2::prepareKitchenNodes() {
    Node* spider = child("spider");
    spider->setOpacity(0);
    spider->setVisible(false);
    wallPatternNode_ = child("bg2");
    cement_ = child("cement");
    // The start opacities match the tools' layers: what a scrub wears away (crack, cabinet dust,
    // fridge dust) begins fully opaque, while the plate's soap, which a scrub builds up, begins at
    // 0.
    child("paintCrack")->setOpacity(255);
    cement_->setOpacity(255);
    child("cabnetDust")->setOpacity(255);
    fridgeDoor_ = child("fridgeDoor");

    Node* fridge = panel(3);
    fridgeBin_ = childOf(fridge, "binBack");
    fridgeItemDrop_ = sprite(fridgeBin_, "itemDrop");
    childOf(fridge, "fspray")->setVisible(false);
    childOf(fridge, "sponge")->setVisible(false);
    childOf(fridge, "fridgeDust")->setOpacity(255);

    Node* sink = panel(4);
    plate_ = childOf(sink, "plate");
    // Pictures in "plate/plate1/" show a plate before its wash, and those directly in "plate/"
    // replace them at the rinse. Plate 1 is set here, and rinse loads each following one.
    setPicture(plate_, "plate/plate1/1.png");
    plateSoap_ = childOf(plate_, "plateSoap");
    plateSoap_->setOpacity(0);
    // The node name is a lookup key and must match the scene's spelling exactly. This node is the
    // touch area for rinsing in rinseTap.
    tap_ = childOf(sink, "nulll");
    washedPart_ = stoppedParticle(sink, "washedPart");
    dustPart_ = stoppedParticle(levelRoot, "dustPart");
}

// The clock's two hands turn for as long as the scene lives; nothing else touches them.
void GamePlaySceneLevel2::startClock() {
    Node* clock = child("clock");
    // Seconds for one full turn. With the 0.1 second pause after each turn the cycles last 17.1
    // and 34.1 seconds, so the hands do not show real time.
    const std::pair<const char*, double> hands[] = {{"needle2", 17}, {"needle1", 34}};
    for (const auto& [name, seconds] : hands)
        childOf(clock, name)->runAction(
            RepeatForever::create(Steps().action(RotateBy::create(seconds, 360)).wait(0.1).build()));
}

// The kitchen's chain order; the carried targets join the moved and ended chains in the same order.
void GamePlaySceneLevel2::fillTouchChains() {
    opening->addTo();
    closing->addFloorTo();

    onBegan(oneShotTap(*this, trayGate[4], opening->trayButtons[4], [this] { openWall(); }));
    addDragTarget(*this, *jug);
    // The spoon answers to four gates in turn: mix, scoop, fill and smooth. Two are taps and two
    // are drags on the same node, so opening two of them together would make a single touch match
    // more than one step.
    onBegan(oneShotTap(*this, spoonMixGate, child("spoon"), [this] { mixMortar(); }));
    onBegan(tickTap(*this, mixTickGate, [this] { mixConfirmed(); }));
    onBegan(oneShotTap(*this, spoonScoopGate, child("spoon"), [this] { scoopMortar(); }));
    addDragTarget(*this, *spoonFill);
    addDragTarget(*this, *spoonSmooth);
    onBegan(grid->arrows());
    onBegan(grid->cells(wallCells));
    onBegan(tickTap(*this, wallTickGate, [this] { wallConfirmed(); }));

    onBegan(oneShotTap(*this, trayGate[5], opening->trayButtons[5], [this] { openHinge(); }));
    addDragTarget(*this, *nails);
    hammer->addTo(*this);
    // The fridge door lies in the main scene behind panel 2. Its gate is opened in the callback of
    // closePanel, so the door cannot be tapped while the hinge panel is still closing.
    onBegan(tickTap(*this, hingeTickGate, [this] {
        stopTrail();
        closePanel(2, 0.5, [this] {
            showHand(kFridgeHand);
            fridgeDoorGate = 1;
        });
    }));

    onBegan(oneShotTap(*this, fridgeDoorGate, fridgeDoor_, [this] { openFridge(); }));
    onBegan(oneShotTap(*this, fridgeBinGate, childOf(panel(3), "itemBtn1"), [this] { openFridgeBin(); }));
    addDragTarget(*this, *fridgeItems);
    addDragTarget(*this, *fridgeSpray);
    addDragTarget(*this, *fridgeSponge);
    onBegan(tickTap(*this, fridgeTickGate, [this] { fridgeConfirmed(); }));

    // All these tools move the same sponge node. The gate of each plate decides which tool takes
    // the drag.
    for (auto& sponge : plateSponge) addDragTarget(*this, *sponge);
    onBegan(rinseTap());
    onBegan(tickTap(*this, platesTickGate, [this] { platesConfirmed(); }));
    addDragTarget(*this, *cloth);
    // The position matters on both sides. The cloth comes first so that it gets its own touches,
    // and addBoxTo comes after so that a touch on the spray is caught here before the closing
    // stages can see the shared gate open.
    onBegan(sprayNotYet());

    closing->addBoxTo();
}

// Called from fridgeSprayed, by which time button 5, the last tray button this level's own stages
// use, has already opened the hinge. The buttons count from 1, so the loop includes 5.
void GamePlaySceneLevel2::hideTray() {
    for (int k = 1; k <= 5; ++k) opening->trayButtons[k]->setVisible(false);
    child("btnGrid")->setVisible(false);
}

// ------------------------------------------------------------------------------------- wall

void GamePlaySceneLevel2::buildWall() {
    Node* spoon = child("spoon");
    Node* bowl = child("patchDummy");
    Node* crack = child("paintCrack");
    Node* cement = cement_;
    // The jug, like the other tools of this stage, is built with its gate still closed. The gate
    // is handed over by address, so openWall can open it later without touching the tool.
    jug = std::make_unique<DragTool>(*this, DragTool::Setup{
        .gate = &jugGate,
        .node = child("jug"),
        .target = [bowl] { return bowl; },
        .parkTimeline = mainTimeline,
        .parkFrame = 1395,
        .hand = kBowlHand,
        .home = kJugHome,
        .hint = [this] { playMain("jugBlink", true); },
        .onDone = [this] { jugPoured(); },
    });
    // This tool and spoonSmooth below drive the same spoon node with different targets, park
    // frames and homes. The fill ends on reaching the crack, while the smoothing is a scrub over
    // the cement.
    spoonFill = std::make_unique<DragTool>(*this, DragTool::Setup{
        .gate = &spoonFillGate,
        .node = spoon,
        .target = [crack] { return crack; },
        .parkTimeline = mainTimeline,
        .parkFrame = 2080,
        .home = kSpoonFillHome,
        .hint = [this] { playMain("hand", true); },
        .onDone = [this] { crackFilled(); },
    });
    ParticleSystem* paintPart = stoppedParticle(levelRoot, "paintPart");
    spoonSmooth = std::make_unique<DragTool>(*this, DragTool::Setup{
        .gate = &spoonSmoothGate,
        .node = spoon,
        .target = [cement] { return cement; },
        .scrub = true,
        .parkTimeline = mainTimeline,
        .parkFrame = 2190,
        .hand = kSmoothHand,
        .onEveryMove = [paintPart](Vec2) {
            // The point of the move is ignored: every move puts the particles back at one fixed
            // spot, so they do not travel with the spoon. The check covers a particle system that
            // was not found.
            if (paintPart) paintPart->setPosition(kPaintPartSpot);
        },
        .home = kSpoonSmoothHome,
        .hint = [this] { playMain("cementBlink", true); },
        .particle = paintPart,
        .layers = {{crack}, {}},
        .loopSound = "sounds/tool/dust-clean.mp3",
        .onDone = [this] { wallSmoothed(); },
        .doneHome = kSpoonSmoothed,
    });

    Node* backgrid = child("backgrid");
    grid = std::make_unique<DesignGrid>(*this, backgrid);
    grid->showPage(1);
    // The grid is prepared but kept out of sight until wallSmoothed loads its pictures and opens
    // it.
    backgrid->setVisible(false);
    wallCells.pickSound = "sounds/star-particles-2.mp3";
    wallCells.onPick = [this](int n) { wallPicked(n); };
}

// Returns an unfinished sequence for the caller to extend, and nothing happens until the caller
// calls runOn. The name is captured by value because the step runs half a second later, when the
// argument is gone.
Steps GamePlaySceneLevel2::afterTap(const std::string& animation) {
    Steps steps;
    steps.wait(0.5).then([this, animation] { playMain(animation, false); });
    return steps;
}

void GamePlaySceneLevel2::openWall() {
    stopTrail();
    hideHand();
    // The background moves at 0.5 seconds, the jug comes in at 2, and the jug can be dragged from
    // 4. Opening jugGate earlier would let the player grab the jug during its entrance.
    afterTap("bgIn")
        .wait(1.5)
        .then([this] { playMain("jugIn", false); })
        .wait(2)
        .hintAndArm(mainTimeline, "jugBlink", jugGate)
        .runOn(this);
}

void GamePlaySceneLevel2::jugPoured() {
    // Praise comes at 5.5 seconds, the spoon blinks from 7, and the tap is accepted from 8.5. The
    // sequence runs on the jug's node, so stopping that node's actions before then would leave
    // spoonMixGate closed and the level stuck.
    Steps()
        .wait(0.5)
        .then([this] {
            playMain("jugMove", false);
            playEffect("sounds/tool/pouring-liquid.mp3", true);
        })
        .wait(5)
        .then([this] { praise(); })
        .wait(1.5)
        .then([this] { playMain("spoonBlink", true); })
        .wait(1.5)
        .then([this] { spoonMixGate = 1; })
        .runOn(jug->node());
}

void GamePlaySceneLevel2::mixMortar() {
    stopTrail();
    hideHand();
    // The wait of 8.8 seconds covers the stirring animation and its sound. The tick follows 2
    // seconds after the praise, 10.8 seconds after the tap.
    Steps()
        .then([this] {
            playMain("spoonMove", false);
            playEffect("sounds/tool/mix.mp3", true);
        })
        .wait(8.8)
        .then([this] { praise(); })
        .wait(2)
        .then([this] { showTick(mixTickGate); })
        .runOn(this);
}

void GamePlaySceneLevel2::mixConfirmed() {
    stopTrail();
    afterTap("cOut")
        .wait(2)
        .hintAndArm(mainTimeline, "sblink", spoonScoopGate)
        .runOn(this);
}

void GamePlaySceneLevel2::scoopMortar() {
    stopTrail();
    afterTap("smove")
        .wait(2.5)
        .hintAndArm(mainTimeline, "hand", spoonFillGate)
        .runOn(this);
}

void GamePlaySceneLevel2::crackFilled() {
    // The sequence runs on the spoon itself. The fill animation starts at 0.5 seconds, praise
    // comes at 2.5, and smoothing is possible from 4.
    Steps()
        .wait(0.5)
        .then([this] {
            playMain("paint1", false);
            playEffect("sounds/tool/drag.mp3");
        })
        .wait(2)
        .then([this] { praise(); })
        .wait(1.5)
        .then([this] {
            // Played once here; it loops only after a drag return of the smoothing spoon.
            playMain("cementBlink", false);
            spoonSmoothGate = 1;
        })
        .runOn(spoonFill->node());
}

void GamePlaySceneLevel2::wallSmoothed() {
    // The cement stays half visible while the player chooses. wallPicked takes it to 0 once there
    // is a pattern to show in its place.
    cement_->setOpacity(150);
    spoonSmooth->scrubbedHome(0.5)
        .then([this] { playMain("bowlOut", false); })
        .wait(2)
        .then([this] {
            // The grid must have the wall pictures before it opens, otherwise the cells would
            // appear without the choices they stand for.
            grid->loadPictures("level2/walls/small/");
            grid->open(wallCells);
        })
        .runOn(spoonSmooth->node());
}

// The grid stays open until wallConfirmed, so a further pick simply replaces the picture and shows
// the tick again. For n = 3 the full-size picture is "level2/walls/3.png", while the grid shows
// the small set from "small/".
void GamePlaySceneLevel2::wallPicked(int n) {
    burst();
    setPicture(wallPatternNode_, numbered("level2/walls/", n, ".png"));
    wallPatternNode_->setVisible(true);
    cement_->setOpacity(0);
    showTick(wallTickGate);
}

void GamePlaySceneLevel2::wallConfirmed() {
    stopTrail();
    grid->close(wallCells);
    child("backgrid")->setScale(0);
    // The hinge button blinks and opens 2 seconds after the tick, giving the grid time to go away.
    Steps().wait(0.5).wait(1.5).hintAndArm(mainTimeline, "btn5", trayGate[5]).runOn(this);
}

// ------------------------------------------------------------------------------------ hinge

void GamePlaySceneLevel2::buildHinge() {
    AssemblySetup setup;
    setup.panel = 2;
    setup.pieceStem = "nail";
    setup.commonTarget = "kabza";
    setup.count = 4;
    // One entry per nail, in the same order as kNailHands: nail 1 has frame 30 and hand (397,
    // 322), nail 4 has frame 340 and hand (415, 288). Changing count means changing both lists
    // too.
    setup.frames = {30, 130, 235, 340};
    setup.hands = kNailHands;
    setup.hintStem = "nail";
    setup.moveStem = "nailMove";
    setup.loopDropSound = true;
    setup.stopEffectsBeforeVoice = true;
    // The assembly works on the scene's own pickedPiece through this pointer. onComplete and
    // openHinge both set it to 0 so that no old index is left behind.
    setup.index = &pickedPiece;
    setup.beforeCompletion = [this] { stopAllEffect(); };
    setup.onComplete = [this] {
        showHand(kHammerHand);
        // The first hammer gate is opened here, after the last nail, and hammerTap opens each of
        // the others. The lambda reaches hammer through the scene, because hammer is not created
        // until after this setup.
        hammer->gates[0] = 1;
        pickedPiece = 0;
    };
    nails = makeAssembly(*this, setup);
    hammer = std::make_unique<TapSeries>(*this, childOf(panel(2), "hammer"), 4, [this](int r) { hammerTap(r); });
}

void GamePlaySceneLevel2::openHinge() {
    stopTrail();
    hideHand();
    showPanel(2);
    park(mainTimeline, 2385);
    // The callback arms the first nail, so no nail can be taken before the panel has opened.
    openPanel({.panel = 2, .hint = "nail1"}, [this] {
        nails->arm(0);
        pickedPiece = 0;
    });
}

void GamePlaySceneLevel2::hammerTap(int r) {
    stopTrail();
    // Kept as a member because the animation step below reads it later. That is sound as long as
    // the next gate stays shut until the step has run, and it opens 4.5 seconds after the tap.
    hammerRound = r - 1;
    hideHand();
    Steps steps;
    steps.then([this] {
             screen::play(panelTimeline(2), numbered("hammerMove", hammerRound + 1), false);
             playEffect("sounds/tool/wrench.mp3", true);
         })
        .wait(3.5)
        .then([this] { praise(); });
    // r counts taps from 1 while gates count from 0, so r is also the index of the next gate:
    // after tap 1, gates[1] opens. After tap 4 there is no next gate, so the cabinet gets its new
    // picture and the tick appears.
    if (r < 4) {
        steps.wait(1).pointAndArm(*this, kHammerAgainHand, hammer->gates[r]);
    } else {
        steps.wait(0.5)
            .then([this] { setPicture(child("cabnet"), "level2/cabnet.png"); })
            .wait(1.5)
            .then([this] { showTick(hingeTickGate); });
    }
    steps.runOn(this);
}

// ----------------------------------------------------------------------------------- fridge

void GamePlaySceneLevel2::buildFridge() {
    Node* fridge = panel(3);
    ActionTimeline* timeline = panelTimeline(3);
    PieceSet::Setup items;
    // Nodes are named from 1 and pieces stored from 0, so "fItem1" is piece 0. fridgeItemBinned
    // adds the 1 back when it chooses a picture.
    for (int k = 1; k <= kFridgeItems; ++k) items.pieces.push_back(childOf(fridge, numbered("fItem", k)));
    items.index = &pickedItem;
    items.target = [this](int) { return fridgeBin_; };
    items.onPick = [this](int) { showHand(kFridgeItemHand); };
    // fridgeItems is still empty while this setup is filled in. Capturing the scene rather than
    // the pointer lets the hint find the finished set when it is called.
    items.hint = [this](int k) { scaleUpDown(fridgeItems->piece(k), 0.3f, 1.1f, 1.0f); };
    items.onDrop = [this](PieceSet&, int k) { fridgeItemBinned(k); };
    fridgeItems = std::make_unique<PieceSet>(*this, std::move(items));

    Node* rubbed = childOf(fridge, "fridgeDummy");
    Node* spray = childOf(fridge, "fspray");
    Node* sprayButton = childOf(fridge, "itemBtn2");
    // Spray and sponge rub the same area, but the spray lists no layers, so the dust remains for
    // the sponge to remove. Both tools start hidden and are picked up through their tray button,
    // not through their own node.
    fridgeSpray = std::make_unique<DragTool>(*this, DragTool::Setup{
        .gate = &fridgeSprayGate,
        .node = spray,
        .pickArea = sprayButton,
        .target = [rubbed] { return rubbed; },
        .scrub = true,
        .parkTimeline = timeline,
        .parkFrame = 145,
        .hand = kSprayHand,
        .trayIcon = childOf(sprayButton, "item"),
        .home = kFridgeToolRest,
        .hint = [timeline] { screen::play(timeline, "btn2", true); },
        .particle = stoppedParticle(spray, "sprayPart"),
        .loopSound = "sounds/tool/spray.mp3",
        .onDone = [this] { fridgeSprayed(); },
    });
    Node* spongeButton = childOf(fridge, "itemBtn3");
    fridgeSponge = std::make_unique<DragTool>(*this, DragTool::Setup{
        .gate = &fridgeSpongeGate,
        .node = childOf(fridge, "sponge"),
        .pickArea = spongeButton,
        .target = [rubbed] { return rubbed; },
        .scrub = true,
        .parkTimeline = timeline,
        .parkFrame = 145,
        .hand = kSpongeHand,
        .trayIcon = childOf(spongeButton, "item"),
        .home = kFridgeToolRest,
        .hint = [timeline] { screen::play(timeline, "btn3", true); },
        .particle = stoppedParticle(fridge, "dustPart1"),
        .layers = {{childOf(fridge, "fridgeDust")}, {}},
        .loopSound = "sounds/tool/dust-clean.mp3",
        .onDone = [this] { fridgeWiped(); },
    });
}

void GamePlaySceneLevel2::openFridge() {
    stopTrail();
    hideHand();
    openPanel({.panel = 3, .hint = "btn1", .armDelay = 0}, [this] { fridgeBinGate = 1; });
}

void GamePlaySceneLevel2::openFridgeBin() {
    stopTrail();
    Steps()
        .wait(0.5)
        .then([this] {
            screen::play(panelTimeline(3), "binIn", false);
            playEffect("sounds/tool/binItem.mp3");
        })
        .wait(1.5)
        .then([this] {
            binCount = 0;
            pickedItem = 0;
            // The items are armed together and may be binned in any order. That is why the end of
            // the stage is found by counting drops and not by the index of the item.
            for (int k = 0; k < kFridgeItems; ++k) scaleUpDown(fridgeItems->piece(k), 0.3f, 1.1f, 1.0f);
            fridgeItems->armAll();
        })
        .runOn(this);
}

// The item and the count are those of this drop, whatever is picked or dropped while it settles.
void GamePlaySceneLevel2::fridgeItemBinned(int k) {
    const int count = ++binCount;
    Steps steps;
    steps
        .then([this, k] {
            fridgeItemDrop_->setVisible(true);
            setPicture(fridgeItemDrop_, numbered("fDust/", k + 1, ".png"));
            // The item is shrunk to nothing at the moment its drop picture appears over the bin,
            // so it is not seen twice.
            fridgeItems->piece(k)->setScale(0);
            screen::play(panelTimeline(3), "itemDrop", false);
            playEffect("sounds/tool/drag.mp3");
        })
        .wait(1)
        .wait(0.5);
    // The last drop closes the bin and disarms the items before the spray's gate opens, so
    // leftover item touches cannot mix with spraying. Earlier drops praise and turn touch back on
    // 1.5 seconds after the drop.
    if (count == kFridgeItems) {
        steps.then([this] {
            completionSteps()
                .then([this] { screen::play(panelTimeline(3), "binOut", false); })
                .wait(2)
                .then([this] { fridgeItems->disarmAll(); })
                .hintAndArm(panelTimeline(3), "btn2", fridgeSprayGate)
                .runOn(this);
        });
    } else {
        steps.then([this] {
            praiseVoice();
            burst();
            touchOn();
        });
    }
    steps.runOn(this);
}

void GamePlaySceneLevel2::fridgeSprayed() {
    fridgeSpray->scrubbedHome(1.5)
        .then([this] { hideTray(); })
        .hintAndArm(panelTimeline(3), "btn3", fridgeSpongeGate)
        .runOn(fridgeSpray->node());
}

void GamePlaySceneLevel2::fridgeWiped() {
    fridgeSponge->scrubbedHome(1.5)
        .then([this] { showTick(fridgeTickGate); })
        .runOn(fridgeSponge->node());
}

void GamePlaySceneLevel2::fridgeConfirmed() {
    stopTrail();
    // The door picture is changed while the panel still covers the main scene, so the player does
    // not see the switch.
    setPicture(fridgeDoor_, "level2/f.png");
    swapPanels(3, 4, {.fadeIn = 2})
        .then([this] { panel(4)->setScale(1); })
        .wait(1)
        .then([this] { screen::play(panelTimeline(4), "plateIn", false); })
        .wait(2)
        .hintAndArm(panelTimeline(4), "spongeBlink", plateSpongeGate[0])
        .runOn(this);
}

// ----------------------------------------------------------------------------------- plates

void GamePlaySceneLevel2::buildPlates() {
    Node* sink = panel(4);
    Node* sponge = childOf(sink, "sponge");
    Node* plate = plate_;
    ParticleSystem* soap = stoppedParticle(sink, "soapPart");
    ActionTimeline* timeline = panelTimeline(4);
    // p is captured by value, so each tool keeps its own plate number. Picking up the sponge
    // copies it into plateIndex, which plateScrubbed and rinse then read to know which plate is in
    // the sink.
    for (int p = 0; p < kPlates; ++p) {
        plateSponge[p] = std::make_unique<DragTool>(*this, DragTool::Setup{
            .gate = &plateSpongeGate[p],
            .node = sponge,
            .target = [plate] { return plate; },
            .scrub = true,
            .parkTimeline = timeline,
            .parkFrame = 115,
            .hand = kPlateHand,
            .onPick = [this, p](Vec2) { plateIndex = p; },
            .home = kPlateSpongeHome,
            .hint = [timeline] { screen::play(timeline, "spongeBlink", true); },
            .particle = soap,
            .layers = {{}, {plateSoap_}},
            .loopSound = "sounds/tool/water-clean.mp3",
            .onDone = [this] { plateScrubbed(); },
        });
    }
}

void GamePlaySceneLevel2::plateScrubbed() {
    playEffect("sounds/completion.mp3");
    burst();
    // The plates share one sponge node, so tool 0 can supply it whichever plate was scrubbed.
    Node* sponge = plateSponge[0]->node();
    Steps()
        .then([this] { playEffect("sounds/brush-rub-on-floor.mp3"); })
        .action(MoveTo::create(0.2, kPlateSpongeScrubbed))
        .then([this] {
            stopAllEffect();
            burst();
            playEffect(randomSound("sounds/expressions/", 9));
        })
        .wait(2)
        .then([this] {
            showHand(kRinseHand);
            // Rinsing opens about 2.2 seconds after the scrub, and for the current plate alone:
            // plateIndex 1 opens rinseGate[1].
            rinseGate[plateIndex] = 1;
        })
        .runOn(sponge);
}

// The rinse leaves the touch unclaimed: no move or end of it reaches the level.
LevelFrame::BeganTest GamePlaySceneLevel2::rinseTap() {
    for (const Gate& gate : rinseGate) offerTap(gate, tap_);
    return [this](Vec2 point) {
        for (int p = 0; p < kPlates; ++p) {
            // A closed gate or a touch outside the tap leaves the loop running. When no plate
            // matches, the touch falls through to the rest of the chain.
            if (!rinseGate[p] || !inside(tap_, point)) continue;
            selectionSound();
            // Cleared before the rinse starts, so a second tap during the sequence finds the gate
            // shut and cannot start another rinse.
            rinseGate[p] = 0;
            stopTrail();
            hideHand();
            screen::restart(washedPart_);
            // The new picture goes in before the soap begins to fade, about 1.1 seconds later, so
            // the fade uncovers it gradually.
            setPicture(plate_, numbered("plate/", p + 1, ".png"));
            rinse(p + 1);
            return Claim::RefuseNow;
        }
        return Claim::FallThrough;
    };
}

void GamePlaySceneLevel2::rinse(int p) {
    Steps steps;
    steps.wait(0.1)
        .then([this] { playEffect("sounds/tool/shower.mp3", true); })
        .wait(1)
        .then([this] { plateSoap_->runAction(FadeOut::create(3)); })
        .wait(4)
        .then([this] {
            screen::stop(washedPart_);
            praise();
        })
        .wait(2)
        .then([this] { screen::play(panelTimeline(4), "plateOut", false); });
    // p counts from 1. After rinse(1), plateIndex is still 0, so the next picture is
    // "plate/plate1/2.png" and plateSpongeGate[1] opens. After the last plate the tick appears
    // instead.
    if (p < kPlates) {
        steps.wait(1.5)
            .then([this] { setPicture(plate_, numbered("plate/plate1/", plateIndex + 2, ".png")); })
            .wait(0.5)
            .then([this] { screen::play(panelTimeline(4), "plateIn", false); })
            .wait(2)
            .then([this] {
                screen::play(panelTimeline(4), "spongeBlink", true);
                if (plateIndex + 1 < kPlates) plateSpongeGate[plateIndex + 1] = 1;
            });
    } else {
        steps.wait(2).wait(1.5).then([this] { showTick(platesTickGate); });
    }
    steps.runOn(this);
}

void GamePlaySceneLevel2::platesConfirmed() {
    stopTrail();
    closePanel(4, 0.5, [this] {
        playMain("clothIn", false);
        // The cloth comes in once the panel has closed and can be used 1.5 seconds later. The
        // closing stages see this gate open at the same moment.
        Steps().wait(1.5).hintAndArm(mainTimeline, "clothBlink", clothGate).runOn(this);
    });
}

// ------------------------------------------------------------------------------------ cloth

void GamePlaySceneLevel2::buildCloth() {
    Node* dust = child("cabnetDust");
    // The dust is both the area to rub and the layer to remove. The setup has no fixed hand
    // position: onPick places the pointer on the dust wherever the scene has put it.
    cloth = std::make_unique<DragTool>(*this, DragTool::Setup{
        .gate = &clothGate,
        .node = child("cloth"),
        .target = [dust] { return dust; },
        .scrub = true,
        .parkTimeline = mainTimeline,
        .parkFrame = 2465,
        .onPick = [this, dust](Vec2) { showHand(dust->getPosition()); },
        .home = kClothHome,
        .hint = [this] { playMain("clothBlink", true); },
        .layers = {{dust}, {}},
        .loopSound = "sounds/tool/dust-clean.mp3",
        .onDone = [this] { cabinetDusted(); },
    });
}

void GamePlaySceneLevel2::cabinetDusted() {
    // Set at once, before the sequence that opens the gift box. From here on sprayNotYet lets
    // touches on the spray pass to the closing stages, and without the flag it would keep
    // swallowing them while the gate is open.
    cabinetDusted_ = true;
    screen::stop(dustPart_);
    cloth->scrubbedHome(0.5)
        .then([this] { playMain("clothOut", false); })
        .wait(3)
        .then([this] { closing->openBoxPanel(); })
        .runOn(cloth->node());
}

// The spray shares the cloth's gate, which is the cloth's alone until the cabinet is dusted: a touch
// on the (hidden) spray then ends the chain like any unmatched touch instead of ending the level
// before the gift box.
LevelFrame::BeganTest GamePlaySceneLevel2::sprayNotYet() {
    Node* spray = child("spray");
    return [this, spray](Vec2 point) {
        // The touch is held back when three things are true together: the gate is open, the
        // cabinet is still dusty, and the point lies on the spray. In all other cases the chain
        // goes on.
        if (!clothGate || cabinetDusted_ || !inside(spray, point)) return Claim::FallThrough;
        // Claiming the touch ends the chain here, so the finger trail is started by hand at the
        // touched point.
        fingerTrail->setPosition(point);
        fingerTrail->resetSystem();
        return Claim::ClaimNow;
    };
}

// ------------------------------------------------------------------------- unused leftovers

void GamePlaySceneLevel2::gridFun() {
    for (Node* node : gridNodes_) node->setVisible(true);
}

void GamePlaySceneLevel2::gridFunOut() {
    for (Node* node : gridNodes_) node->setVisible(false);
    child("btnGrid")->setVisible(false);
}

void GamePlaySceneLevel2::onScreenShot() {
    touchOn();
    for (int k = 1; k <= 4; ++k) opening->trayButtons[k]->setVisible(true);
    child("btnGrid")->setVisible(false);
    homeButton->setVisible(true);
    nextButton->setVisible(true);
    cameraSprite->setVisible(true);
    showSoundBtn();
}
