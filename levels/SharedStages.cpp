/*
 * Builds the drag and tap stages shared by the levels and chains them through gates, flags that
 * one stage sets to 1 at its end to let the next begin. The constructors look up nodes and set up
 * the tools, the add methods register the touch handlers, and the handlers start delayed step
 * sequences that play animations and open the next gate. The two classes meet in the frame's
 * trayGate: the last object put back opens entry 2, which a floor tool under button 2 uses. The
 * box stages start separately, when openBoxPanel is called. The callbacks capture this, so both
 * objects must stay in place while callbacks can run.
 */
#include "levels/SharedStages.h"

using namespace engine;

namespace stage {

// Turns absolute times into the waits between neighbouring steps: times 0.5, 0.5 and 1.5 give a
// wait of 0.5, no wait, then a wait of 1. The list has to be in ascending time order, because the
// steps run in list order and each wait is counted from the entry before.
void runTimed(Node* node, const std::vector<TimedStep>& steps) {
    Steps sequence;
    double now = 0;
    for (const auto& [at, step] : steps) {
        if (at > now) sequence.wait(at - now);
        now = at;
        sequence.then(step);
    }
    sequence.runOn(node);
}

// ------------------------------------------------------------------------------ OpeningStages

namespace {

// Replaces only the field that fails its check, so the level's other values survive. The later
// stages rely on this: the bin completes when the last item drops, and the object chain begins at
// objectGates[0].
OpeningValues checked(OpeningValues values) {
    const OpeningValues defaults;
    if (!ENGINE_CHECK(values.itemCount >= 1, "opening values have %d loose items", values.itemCount))
        values.itemCount = defaults.itemCount;
    if (!ENGINE_CHECK(!values.objects.empty(), "opening values have no objects to put back"))
        values.objects = defaults.objects;
    return values;
}

ClosingValues checked(ClosingValues values) {
    const ClosingValues defaults;
    // A tool with a button outside 1 to 5 is dropped here, before the tools are built, because the
    // button later indexes trayButtons and trayGate. Filtering first also keeps values_.tools and
    // the built tools at matching indexes.
    std::erase_if(values.tools, [](const FloorTool& tool) {
        return !ENGINE_CHECK(tool.button >= 1 && tool.button <= 5, "floor tool %s has no tray button %d",
                             tool.tool.c_str(), tool.button);
    });
    constexpr size_t kDots = 3;
    if (!ENGINE_CHECK(values.dotHomes.size() >= kDots && values.dotFrames.size() >= kDots,
                      "closing values have %zu dot homes and %zu dot frames for %zu dots", values.dotHomes.size(),
                      values.dotFrames.size(), kDots)) {
        // Homes and frames are replaced together even if only one list is too short, so that entry
        // i of both still belongs to the same dot.
        values.dotHomes = defaults.dotHomes;
        values.dotFrames = defaults.dotFrames;
    }
    return values;
}

}  // namespace

OpeningStages::OpeningStages(LevelFrame& level, OpeningValues values)
    : level_(level), values_(checked(std::move(values))) {
    // The index equals the button number, so entry 0 stays null and loops over trayButtons have to
    // start at 1.
    for (int k = 1; k <= 5; ++k) trayButtons[k] = level_.child("btn" + std::to_string(k));
    btnGrid_ = level_.child("btnGrid");
    buildWand();
    buildBin();
    buildObjects();
}

std::unique_ptr<PieceSet> makeWand(LevelFrame& level, std::vector<int> frames, std::function<void()> onComplete) {
    AssemblySetup setup;
    setup.panel = 1;
    setup.count = 4;
    setup.frames = std::move(frames);
    setup.index = &level.pickedPiece;
    setup.onComplete = std::move(onComplete);
    std::unique_ptr<PieceSet> wand = makeAssembly(level, setup);
    // The callback refers to the PieceSet on the heap, not to the local pointer, so it stays valid
    // when the caller takes over the returned unique_ptr. The caller must keep the set alive for
    // as long as the intro may still call it.
    level.onIntroDone = [&piece = *wand] { piece.arm(0); };
    return wand;
}

void OpeningStages::buildWand() {
    // The finished wand leads to the cut scene: the hand is shown at wandDoneHand and
    // fullStickGate opens for the tap registered in addTo.
    wand = makeWand(level_, values_.wandFrames, [this] {
        level_.showHand(values_.wandDoneHand);
        fullStickGate = 1;
    });
    fullStick_ = LevelFrame::childOf(level_.panel(1), "fullStick");
    bgClean_ = level_.child("bgClean");
    bgClean_->setLocalZOrder(1);
    bgClean_->setVisible(true);
    for (int i = 0; i < 2; ++i) {
        magicShine_[i] = LevelFrame::stoppedParticle(level_.levelRoot, "magicShine" + std::to_string(i + 1));
        if (magicShine_[i]) magicShine_[i]->setLocalZOrder(4);
    }
}

// Pieces are numbered from 0 in the callbacks but their nodes from 1, so piece 0 is "item1" and
// its picture in the bin is "binItem1". The bin's copies start hidden and appear one by one as the
// items land.
void OpeningStages::buildBin() {
    binBack_ = level_.child("binBack");
    itemDrop_ = LevelFrame::sprite(binBack_, "itemDrop");
    binPart_ = LevelFrame::stoppedParticle(level_.levelRoot, "binPart");
    PieceSet::Setup setup;
    for (int k = 1; k <= values_.itemCount; ++k) {
        setup.pieces.push_back(level_.child("item" + std::to_string(k)));
        LevelFrame::childOf(binBack_, "binItem" + std::to_string(k))->setVisible(false);
    }
    // itemParticles_ ends up either empty or with one entry per item at the piece's own index. The
    // callbacks therefore test only whether it is empty before they index it with k.
    if (!values_.itemParticleStem.empty())
        for (int k = 1; k <= values_.itemCount; ++k)
            itemParticles_.push_back(
                LevelFrame::stoppedParticle(level_.levelRoot, values_.itemParticleStem + std::to_string(k)));
    setup.index = &level_.pickedItem;
    setup.target = [this](int) { return binBack_; };
    setup.onPick = [this](int k) {
        level_.showHand(values_.itemHand);
        if (!itemParticles_.empty()) screen::stop(itemParticles_[k]);
    };
    setup.onReturn = [this](int k) {
        if (!itemParticles_.empty()) screen::restart(itemParticles_[k]);
    };
    // items is read through this when the hint is called, so the lambda can be written before the
    // set it refers to is created.
    setup.hint = [this](int k) { level_.scaleUpDown(items->piece(k), 0.3f, 1.1f, 1.0f); };
    setup.onDrop = [this](PieceSet&, int k) { dropInBin(k); };
    items = std::make_unique<PieceSet>(level_, std::move(setup));
}

void OpeningStages::buildObjects() {
    // The gates get their full size before the loop because each DragTool keeps the address of its
    // entry. Resizing the vector afterwards could move the entries and leave those pointers
    // dangling.
    objectGates.assign(values_.objects.size(), 0);
    for (size_t i = 0; i < values_.objects.size(); ++i) {
        int j = int(i) + 1;
        Node* place = level_.child("place" + std::to_string(j));
        Node* replace = level_.child(values_.placeStem + std::to_string(j));
        replace->setVisible(false);
        DragTool::Setup setup;
        setup.gate = &objectGates[i];
        setup.node = place;
        setup.target = [replace] { return replace; };
        setup.parkTimeline = level_.mainTimeline;
        setup.parkFrame = values_.objects[i].frame;
        // Without a hand point of its own, the object uses the position its place has now, at
        // build time; a later move of the place does not change it.
        setup.hand = values_.objects[i].hand.value_or(replace->getPosition());
        setup.home = values_.objects[i].home;
        setup.bandHome = values_.objects[i].bandHome;
        setup.hint = [this, j] { level_.playMain("place" + std::to_string(j), true); };
        setup.onDone = [this, j] { placed(j); };
        // For marked places the pulse is started once here while the place is still hidden.
        // Picking the object up only reveals it, and a drag return or the final placing hides it
        // again.
        if (values_.placesMarked) {
            level_.scaleUpDown(replace, 0.3f, 1.1f, 1.0f);
            setup.onPick = [replace](Vec2) { replace->setVisible(true); };
            setup.onReturn = [replace] { replace->setVisible(false); };
        }
        objects.push_back(std::make_unique<DragTool>(level_, std::move(setup)));
    }
}

void OpeningStages::addTo() {
    addDragTarget(level_, *wand);
    // fullStickGate is opened by the completed wand and trayGate[1] by the last step of the cut
    // scene, so both taps can be registered now, long before their turn.
    level_.onBegan(oneShotTap(level_, fullStickGate, fullStick_, [this] {
        level_.hideHand();
        cutScene();
    }));
    level_.onBegan(oneShotTap(level_, level_.trayGate[1], trayButtons[1], [this] { openBin(); }));
    addDragTarget(level_, *items);
    for (auto& object : objects) addDragTarget(level_, *object);
}

void OpeningStages::cutScene() {
    // Capturing l by reference binds to the LevelFrame itself and not to this local name, so the
    // steps may run after the method has returned.
    LevelFrame& l = level_;
    runTimed(fullStick_, {
        {0.5, [&l] { screen::play(l.panelTimeline(1), "stickOut", false); }},
        {0.5, [&l] { l.playEffect("sounds/tool/drag.mp3"); }},
        {1.5, [&l] {
             l.stickBone->setVisible(true);
             l.panel(1)->setScale(0);
         }},
        // Only the idle loop stops: a pending promo poll on the layer keeps running.
        {2.5, [&l] { l.stopActionByTag(LevelFrame::kIdleLoopTag); }},
        {2.5, [&l] { screen::play(l.girl2Timeline, "ani2", false); }},
        {5.5, [this] {
             screen::restart(magicShine_[0]);
             screen::restart(magicShine_[1]);
         }},
        {5.8, [this] {
             bgClean_->setVisible(false);
             if (values_.cutSceneCleanUp) values_.cutSceneCleanUp();
         }},
        {6.8, [&l] { screen::play(l.girl2Timeline, "ani1", true); }},
        {7.8, [&l] { l.playMain("girlOut", false); }},
        {7.8, [&l] { l.charAni(); }},
        {values_.girl2InAt, [this] { level_.playMain(values_.girl2InAnimation, false); }},
        {values_.girl2InAt + 2, [&l] { l.playMain("popIn", false); }},
        {values_.girl2InAt + 3, [&l] { l.playEffect("sounds/tool/pop1.mp3"); }},
        {values_.girl2InAt + 6, [&l] { l.playMain("popOut", false); }},
        {values_.girl2InAt + 8, [this] {
             if (values_.girlsOutAgain) level_.playMain("girlOut1", false);
         }},
        {values_.btnInAt.value_or(values_.girl2InAt + (values_.girlsOutAgain ? 10 : 9)), [&l] { l.playMain("btnIn", false); }},
        {values_.btn1At.value_or(values_.girl2InAt + (values_.girlsOutAgain ? 13 : 12)), [&l] {
             l.playMain("btn1", true);
             l.trayGate[1] = 1;
         }},
    });
}

// The items are armed 2 s after the tap, once "binIn" has had 1.5 s. The count is reset before
// armAll so that no drop can be counted and then wiped.
void OpeningStages::openBin() {
    Steps()
        .wait(0.5)
        .then([this] {
            level_.playMain("binIn", false);
            level_.playEffect("sounds/tool/binItem.mp3");
        })
        .wait(1.5)
        .then([this] {
            level_.binCount = 0;
            for (int k = 0; k < items->size(); ++k) {
                if (itemParticles_.empty())
                    level_.scaleUpDown(items->piece(k), 0.3f, 1.1f, 1.0f);
                else
                    screen::restart(itemParticles_[k]);
            }
            items->armAll();
        })
        .runOn(binBack_);
}

void OpeningStages::dropInBin(int k) {
    // The count is taken at the moment of the drop and kept in a local, so the choice between
    // praise and completion does not depend on what binCount holds when the delayed steps run.
    int count = ++level_.binCount;
    // k starts at 0 and the picture names at 1: with the default stem, piece 0 shows
    // "binItems/1.png".
    std::string picture = values_.itemPictureStem + std::to_string(k + 1) + ".png";
    Steps steps;
    steps
        .then([this, k, picture] {
            itemDrop_->setVisible(true);
            LevelFrame::setPicture(itemDrop_, picture);
            // The piece itself is scaled away while itemDrop_, now carrying its picture, plays the
            // fall into the bin.
            items->piece(k)->setScale(0);
            level_.playMain("itemDrop", false);
            level_.playEffect("sounds/tool/drag.mp3");
        })
        .wait(1)
        .then([this, k] {
            screen::restart(binPart_);
            LevelFrame::childOf(binBack_, "binItem" + std::to_string(k + 1))->setVisible(true);
        })
        .wait(values_.binSettleWait);
    // With ten items, drops one to nine take the else branch, which gives the praise and calls
    // touchOn for the next item. The tenth sends the bin out, and 2 s later hides the tray,
    // disarms the items and arms the first object.
    if (count == values_.itemCount) {
        steps.then([this] {
            level_.completionSteps()
                .then([this] { level_.playMain("binOut", false); })
                .wait(2)
                .then([this] {
                    showTray(false);
                    items->disarmAll();
                    level_.playMain("place1", true);
                    if (!objectGates.empty()) objectGates[0] = 1;
                })
                .runOn(&level_);
        });
    } else {
        steps.then([this] {
            level_.voiceAndBurst();
            level_.touchOn();
        });
    }
    steps.runOn(&level_);
}

// j counts from 1 and the gates from 0, so objectGates[j] belongs to object j + 1. With two
// objects, placed(1) hints "place2" and arms objectGates[1]; placed(2) brings back the tray hidden
// after the bin and, 1.5 s later, hints "btn2" and opens trayGate[2].
void OpeningStages::placed(int j) {
    if (values_.placesMarked) level_.child(values_.placeStem + std::to_string(j))->setVisible(false);
    Steps steps = level_.placedSteps(level_.mainTimeline, "placeMove" + std::to_string(j));
    steps.wait(1.5);
    if (j < int(objects.size())) {
        steps.hintAndArm(level_.mainTimeline, "place" + std::to_string(j + 1), objectGates[j]);
    } else {
        steps.then([this] { showTray(true); })
            .wait(1.5)
            .hintAndArm(level_.mainTimeline, "btn2", level_.trayGate[2]);
    }
    steps.runOn(objects[j - 1]->node());
}

void OpeningStages::showTray(bool shown) {
    for (int k = 1; k <= 5; ++k) trayButtons[k]->setVisible(shown);
    btnGrid_->setVisible(shown);
}

// ------------------------------------------------------------------------------ ClosingStages

ClosingStages::ClosingStages(LevelFrame& level, OpeningStages& opening, ClosingValues values)
    : level_(level), opening_(opening), values_(checked(std::move(values))) {
    // The floor reads opening_.trayButtons, so the OpeningStages object has to be fully
    // constructed before this one.
    buildFloor();
    buildDots();
    spray_ = level_.child("spray");
    // A null shinePart_ also tells spray() to leave out the particle step.
    shinePart_ = values_.hasShinePart ? LevelFrame::stoppedParticle(level_.levelRoot, "shinePart") : nullptr;
    if (shinePart_) shinePart_->setLocalZOrder(4);
}

void ClosingStages::buildFloor() {
    for (size_t t = 0; t < values_.tools.size(); ++t) {
        const FloorTool& tool = values_.tools[t];
        DragTool::Setup setup;
        // One button number picks both the gate that arms the tool and the tray button where it is
        // picked up. The tool's own node is hidden at first.
        setup.gate = &level_.trayGate[tool.button];
        setup.node = level_.child(tool.tool);
        setup.node->setVisible(false);
        setup.pickArea = opening_.trayButtons[tool.button];
        Node* area = level_.child("dummy");
        setup.target = [area] { return area; };
        setup.scrub = true;
        setup.parkTimeline = level_.mainTimeline;
        setup.parkFrame = values_.floorFrame;
        setup.hand = values_.floorHand;
        setup.trayIcon = LevelFrame::childOf(setup.pickArea, "item");
        setup.home = values_.toolRest;
        setup.hint = [this, button = tool.button] { level_.playMain("btn" + std::to_string(button), true); };
        setup.particle = LevelFrame::stoppedParticle(tool.particleInTool ? setup.node : level_.levelRoot, tool.particle);
        for (const auto& name : tool.falling) setup.layers.falling.push_back(level_.child(name));
        for (const auto& name : tool.rising) setup.layers.rising.push_back(level_.child(name));
        // The falling layers start fully opaque, so the dirt is there to be scrubbed away.
        for (Node* layer : setup.layers.falling) layer->setOpacity(255);
        setup.loopSound = tool.loopSound;
        // t is captured by value as an index, and toolDone uses it for values_.tools as well as
        // tools. Both lists must therefore keep the same order.
        setup.onDone = [this, t] { toolDone(t); };
        tools.push_back(std::make_unique<DragTool>(level_, std::move(setup)));
    }
}

void ClosingStages::toolDone(size_t t) {
    // The next stage is found by button number, not by position in the list: the tool under button
    // 2 hints "btn3" and opens trayGate[3]. Button 5 gives 6, hence the size test before the gate
    // is written.
    const int next = values_.tools[t].button + 1;
    tools[t]->scrubbedHome(0.5)
        .then([this, next] {
            level_.playMain("btn" + std::to_string(next), true);
            if (next < int(level_.trayGate.size())) level_.trayGate[next] = 1;
        })
        .runOn(tools[t]->node());
}

void ClosingStages::buildDots() {
    panel5_ = level_.panel(5);
    round_ = LevelFrame::stoppedParticle(panel5_, "round");
    shineStar_ = LevelFrame::stoppedParticle(panel5_, "shineStar");
    box_ = LevelFrame::childOf(panel5_, "box");
    for (int i = 1; i <= 3; ++i) LevelFrame::childOf(panel5_, "line" + std::to_string(i))->setOpacity(0);
    // Sized before the loop for the same reason as objectGates: each dot's tool holds the address
    // of its gate.
    dotGates.assign(3, 0);
    for (int i = 1; i <= 3; ++i) {
        DragTool::Setup setup;
        setup.gate = &dotGates[i - 1];
        setup.node = LevelFrame::childOf(panel5_, "dummy" + std::to_string(i));
        // Each dot is dragged to the following one, so three drags need four nodes: "dummy1" goes
        // to "dummy2", and the third drag ends at "dummy4".
        Node* next = LevelFrame::childOf(panel5_, "dummy" + std::to_string(i + 1));
        setup.target = [next] { return next; };
        setup.parkTimeline = level_.panelTimeline(5);
        setup.parkFrame = values_.dotFrames[i - 1];
        // The particle restarts at the touch point when a dot is picked up and then follows the
        // finger through onFollow. It may be null, so it is tested before it is moved.
        setup.onPick = [this](Vec2 point) {
            screen::restart(round_);
            if (round_) round_->setPosition(point);
        };
        setup.onFollow = [this](Vec2 point) {
            if (round_) round_->setPosition(point);
        };
        setup.home = values_.dotHomes[i - 1];
        setup.hint = [this, i] { screen::play(level_.panelTimeline(5), "hand" + std::to_string(i), true); };
        setup.particle = round_;
        setup.onDone = [this, i] { dotDone(i); };
        dots.push_back(std::make_unique<DragTool>(level_, std::move(setup)));
    }
}

void ClosingStages::openBoxPanel() {
    // Opens only the first dot's gate; dotDone opens the other two in turn, so the lines are
    // traced in order.
    level_.openPanel({.panel = 5, .hint = "hand1", .leadIn = 0, .armDelay = 0}, [this] { dotGates[0] = 1; });
}

void ClosingStages::openBoxPanelAfterDecoration() {
    Steps()
        .then([this] { level_.playMain("gridOut1", false); })
        .wait(1.5)
        .then([this] { level_.playMain("clothOut1", false); })
        .wait(3)
        .then([this] { openBoxPanel(); })
        .runOn(&level_);
}

// i counts from 1, so dotGates[i] is the next dot's gate: after dot 1 the hint is "hand2" and
// dotGates[1] opens. After dot 3 the box comes in instead, its shine starts 1.5 s later, and
// boxGate opens after another 2 s.
void ClosingStages::dotDone(int i) {
    Node* line = LevelFrame::childOf(panel5_, "line" + std::to_string(i));
    Steps steps;
    steps.action(FadeIn::create(1))
        .then([this] { level_.playEffect("sounds/star-particles-2.mp3"); })
        .wait(2)
        .then([this] {
            screen::stop(round_);
            level_.praise();
        });
    if (i < 3) {
        steps.wait(2).hintAndArm(level_.panelTimeline(5), "hand" + std::to_string(i + 1), dotGates[i]);
    } else {
        steps.wait(1.2)
            .then([this] { screen::play(level_.panelTimeline(5), "boxIn", false); })
            .wait(1.5)
            .then([this] { screen::restart(shineStar_); })
            .wait(2)
            .pointAndArm(level_, values_.boxHand, boxGate);
    }
    // The steps begin with a FadeIn, which acts on the node that runs it, so they have to run on
    // the line that was set to opacity 0 in buildDots.
    steps.runOn(line);
}

void ClosingStages::openBox() {
    level_.hideHand();
    Steps()
        .then([this] {
            screen::play(level_.panelTimeline(5), "open", false);
            level_.playEffect("sounds/star-particles-2.mp3");
        })
        .wait(2)
        .then([this] { level_.praise(); })
        .wait(2)
        .then([this] { level_.showTick(giftTickGate); })
        .runOn(&level_);
}

void ClosingStages::closeGift() {
    if (values_.giftTickHidesBox) box_->setScale(0);
    level_.closePanel(5, 0, [this] {
        level_.playMain("sprayIn", false);
        // The gate opened here must be the one the spray tap tests in addBoxTo. Both go through
        // sprayGateUsed(), which gives the level's own flag if there is one and otherwise
        // sprayGate.
        Steps().wait(1.5).hintAndArm(level_.mainTimeline, "sprayBlink", sprayGateUsed()).runOn(&level_);
    });
}

void ClosingStages::spray() {
    level_.hideHand();
    LevelFrame& l = level_;
    std::vector<TimedStep> steps{
        {0, [&l] {
             l.playMain("sprayMove", false);
             l.playEffect("sounds/tool/spray.mp3", true);
         }},
    };
    // The steps are appended in time order, as runTimed needs. sprayPraiseAt must therefore lie
    // between 5 and 9, or between 0 and 9 without the shine; the default 7 gives waits of 2 s
    // before and after the praise.
    if (shinePart_) steps.push_back({5, [this] { screen::restart(shinePart_); }});
    steps.push_back({values_.sprayPraiseAt, [&l] { l.praise(); }});
    steps.push_back({9, [&l] { l.playMain("popIn2", false); }});
    steps.push_back({10, [&l] { l.playEffect("sounds/tool/pop2.mp3"); }});
    steps.push_back({13, [&l] { l.playMain("popOut2", false); }});
    // This is the end of the chain: levelEnd runs 16 s after the spray is tapped, 3 s after
    // "popOut2" starts.
    steps.push_back({16, [&l] { l.levelEnd(); }});
    runTimed(spray_, steps);
}

void ClosingStages::addFloorTo() {
    for (auto& tool : tools) addDragTarget(level_, *tool);
}

void ClosingStages::addBoxTo() {
    for (auto& dot : dots) addDragTarget(level_, *dot);
    level_.onBegan(oneShotTap(level_, boxGate, box_, [this] { openBox(); }));
    level_.onBegan(tickTap(level_, giftTickGate, [this] { closeGift(); }));
    level_.onBegan(oneShotTap(level_, sprayGateUsed(), spray_, [this] { spray(); }));
}

}  // namespace stage
