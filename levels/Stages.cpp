/*
 * Builds the touch-driven parts of a level: carried piece sets, a numbered assembly on top of
 * them, carried tools that drop or scrub, taps, and a paged grid. Each hands LevelFrame closures
 * for the touch chains; gates decide which closures react, and a drag flag links a pick-up to the
 * later moves and the lift. A carry ends either on its target, which clears flag and gate and
 * starts the next steps, or with a return home that leaves the gate open. The closures hold
 * references to their objects and gates, so these must stay alive and in place while the level can
 * call them.
 */
#include "levels/Stages.h"

using namespace engine;

namespace stage {

namespace {

// A list of values a piece each: too short, it is a failed check, and lenient runs pad it with
// `pad` (or, when `orNone`, leave it empty, as if it had not been given).
template <class T>
void requireEach(std::vector<T>& values, int count, const std::string& definition, const char* field, T pad,
                 bool orNone) {
    if (orNone && values.empty()) return;
    if (ENGINE_CHECK(int(values.size()) >= count, "%s has %zu %s for %d pieces", definition.c_str(), values.size(),
                     field, count))
        return;
    // A partly given optional list is dropped whole: 3 hands for 4 pieces end up as no hands. A
    // required one keeps what it has, so frames {10, 20, 30} for 4 pieces become {10, 20, 30, 0}.
    // Longer lists pass unchanged.
    if (orNone)
        values.clear();
    else
        values.resize(size_t(count), pad);
}

}  // namespace

// Answers true when the node was moved to the touch, false when the limit stopped it. With
// snapBack off there is no limit. On false the callback has normally cleared `drag`, so callers
// must look at the flag again before treating the target as carried.
bool followTouch(LevelFrame& level, Node* node, Vec2 point, Gate& drag, const std::function<void()>& dragReturn) {
    // The limit looks at where the target was before this move, so one move may carry it into the
    // band; the next one sends it home.
    if (node->getPositionY() < LevelFrame::kTopBand || !level.snapBack) {
        node->setPosition(point);
        return true;
    }
    if (drag) dragReturn();
    return false;
}

void PendingReturn::run(Node* node, FiniteTimeAction* steps) {
    // The list keeps its own reference to the action, so cancel() can still ask isDone() after the
    // node has finished with it. The node is stored too, because one return may run actions on
    // different nodes.
    steps_.emplace_back(node, steps);
    node->runAction(steps);
}

void PendingReturn::cancel(LevelFrame& level) {
    bool underWay = false;
    for (auto& [node, steps] : steps_) {
        // Finished actions stay listed until the next cancel(), so each one is asked. A single
        // unfinished one means that the step switching touch on may not have run yet.
        underWay = underWay || !steps->isDone();
        node->stopAction(steps.get());
    }
    steps_.clear();
    if (underWay) level.touchOn();
}

void addDragTarget(LevelFrame& level, DragTarget& target) {
    level.onBegan(target.began());
    level.onMoved(target.moved());
    level.onEnded(target.ended());
}

// ------------------------------------------------------------------------------------ PieceSet

PieceSet::PieceSet(LevelFrame& level, Setup setup)
    : gates(setup.pieces.size(), 0),
      drags(setup.pieces.size(), 0),
      level_(level),
      setup_(std::move(setup)),
      returns_(setup_.pieces.size()),
      placed_(setup_.pieces.size(), 0) {
    const std::string name = "piece set of " + std::string(size() ? setup_.pieces[0]->getName() : "no pieces");
    if (!requirePointer(setup_.index, name, "index")) setup_.index = &unusedIndex_;
    requireCall(setup_.target, name, "target");
    requireCall(setup_.onDrop, name, "onDrop");
    requireCall(setup_.hint, name, "hint");
    // Must come before the fallback below: a homes list that is too short is emptied here and then
    // filled from the pieces' present positions, so homes[k] exists for each piece.
    requireEach(setup_.homes, size(), name, "homes", Vec2(), true);
    if (setup_.homes.empty())
        for (Node* piece : setup_.pieces) setup_.homes.push_back(piece->getPosition());
    // The closures read gates[k] when they are called, not now, so arming a piece later is enough
    // to make it an aim. They capture `this`, so the set must not be moved or copied afterwards.
    for (int k = 0; k < size(); ++k)
        level_.offerAim({[this, k] { return gates[k] != 0; }, setup_.pieces[k], nullptr,
                         [this, k] { return setup_.target(k); }});
}

void PieceSet::armAll() { std::fill(gates.begin(), gates.end(), Gate(1)); }
void PieceSet::disarmAll() { std::fill(gates.begin(), gates.end(), Gate(0)); }

// A value beyond this set, such as 5 with 4 pieces, gives -1. A value in range may still have been
// written by another set sharing the index, which is why moved() and ended() also check drags[k].
int PieceSet::carried() const {
    int k = *setup_.index;
    return k >= 0 && k < size() ? k : -1;
}

LevelFrame::BeganTest PieceSet::began() {
    return [this](Vec2 point) {
        for (int k = 0; k < size(); ++k) {
            // Where armed pieces overlap, the one with the lowest index is taken.
            if (!gates[k] || !LevelFrame::inside(setup_.pieces[k], point)) continue;
            level_.selectionSound();
            // Has to precede the new carry: the return's timer runs on the level, so stopping the
            // piece's own actions would not reach it, and it would restart the hint during the
            // carry.
            returns_[k].cancel(level_);
            if (setup_.stopPieceActions) setup_.pieces[k]->stopAllActions();
            *setup_.index = k;
            drags[k] = 1;
            if (setup_.onPick) setup_.onPick(k);
            return Claim::ClaimNow;
        }
        return Claim::FallThrough;
    };
}

LevelFrame::MovedStep PieceSet::moved() {
    return [this](Vec2 point) {
        int k = carried();
        // The gate is tested as well as the flag, so disarming a piece in mid-carry freezes it
        // where it is; lifting the finger still sends it home, since ended() looks at the flag
        // alone.
        if (k < 0 || !gates[k] || !drags[k]) return;
        Node* piece = setup_.pieces[k];
        followTouch(level_, piece, point, drags[k], [this, k] { dragReturn(k); });
        if (setup_.raiseWhileCarried) piece->setLocalZOrder(1);
        level_.stopTrail();
        if (!LevelFrame::overlaps(piece, setup_.target(k))) return;
        level_.hideHand();
        // With the flag cleared, the lift that follows starts no return. Both are cleared before
        // onDrop, so that onDrop may arm pieces again. Touch is switched off here, and it is up to
        // the steps of onDrop to bring it back.
        drags[k] = 0;
        gates[k] = 0;
        placed_[k] = 1;
        level_.touchOff();
        setup_.onDrop(*this, k);
    };
}

LevelFrame::EndedStep PieceSet::ended() {
    return [this] {
        int k = carried();
        if (k >= 0 && drags[k]) dragReturn(k);
    };
}

// Leaves gates[k] alone, so the piece can be picked up again. The glide runs on the piece and the
// timer on the level, both for 0.2 s, and both are registered in returns_[k] so that one cancel()
// stops them together.
void PieceSet::dragReturn(int k) {
    drags[k] = 0;
    level_.loopSound = 0;
    level_.touchOff();
    level_.stopAllEffect();
    if (setup_.onReturn) setup_.onReturn(k);
    returns_[k].run(setup_.pieces[k], MoveTo::create(0.2, setup_.homes[k]));
    returns_[k].run(&level_, Steps()
                                 .wait(0.2)
                                 .then([this, k] {
                                     setup_.hint(k);
                                     level_.touchOn();
                                 })
                                 .build());
}

namespace {

// The assembly with its required fields checked and, in lenient runs, safe stand-ins for the missing.
AssemblySetup checked(AssemblySetup setup) {
    // `setup` is a copy, so the repairs never reach the caller's definition. The index is not
    // checked here because the PieceSet constructor does that.
    const std::string name = "assembly of " + setup.pieceStem + " in work panel " + std::to_string(setup.panel);
    requireEach(setup.frames, setup.count, name, "frames", 0, false);
    requireEach(setup.hands, setup.count, name, "hands", Vec2(), true);
    requireEach(setup.homes, setup.count, name, "homes", Vec2(), true);
    requireCall(setup.onComplete, name, "onComplete");
    return setup;
}

}  // namespace

// Children are numbered from 1 and the vectors from 0: "stickBtn1" is pieces[0] and uses
// frames[0]. No piece is armed here, so the caller has to arm the first one; each drop then arms
// the next.
std::unique_ptr<PieceSet> makeAssembly(LevelFrame& level, const AssemblySetup& given) {
    const AssemblySetup setup = checked(given);
    Node* panel = level.panel(setup.panel);
    ActionTimeline* timeline = level.panelTimeline(setup.panel);
    std::vector<Node*> outlines;
    PieceSet::Setup set;
    const bool outlined = setup.commonTarget.empty();
    for (int k = 1; k <= setup.count; ++k) {
        set.pieces.push_back(LevelFrame::childOf(panel, setup.pieceStem + std::to_string(k)));
        if (!outlined) continue;
        outlines.push_back(LevelFrame::childOf(panel, setup.outlineStem + std::to_string(k)));
        // An outline stays hidden until its piece is picked up, and is hidden again on the drop.
        if (!setup.spots) outlines.back()->setVisible(false);
    }
    set.index = setup.index;
    if (outlined) {
        set.target = [outlines](int k) { return outlines[k]; };
    } else {
        Node* common = LevelFrame::childOf(panel, setup.commonTarget);
        set.target = [common](int) { return common; };
    }
    set.onPick = [&level, timeline, outlines, frames = setup.frames, hands = setup.hands, spots = setup.spots](int k) {
        LevelFrame::park(timeline, frames[k]);
        if (!outlines.empty() && !spots) outlines[k]->setVisible(true);
        if (!hands.empty()) level.showHand(hands[k]);
    };
    set.hint = [timeline, stem = setup.hintStem](int k) { screen::play(timeline, stem + std::to_string(k + 1), true); };
    // With 4 pieces, dropping k = 0 plays "stickMove1", waits 1.5 s plus the extra wait, plays
    // "stick2" and arms piece 1. Dropping k = 3 fails the k + 1 < count test and goes to the
    // completion. The steps keep a reference to `pieces` across these waits, so the set must
    // outlive them.
    set.onDrop = [&level, timeline, outlines, setup](PieceSet& pieces, int k) {
        if (!outlines.empty() && !setup.spots) outlines[k]->setVisible(false);
        Steps steps;
        steps.then([&level, timeline, k, setup] {
            screen::play(timeline, setup.moveStem + std::to_string(k + 1), false);
            level.playEffect("sounds/tool/drag.mp3", setup.loopDropSound);
        });
        steps.wait(setup.settleExtraWait).wait(1.5);
        if (k + 1 < setup.count) {
            steps.then([&level, &pieces, timeline, k, setup] {
                if (setup.stopEffectsBeforeVoice) level.stopAllEffect();
                level.voiceAndBurst();
                screen::play(timeline, setup.hintStem + std::to_string(k + 2), true);
                pieces.arm(k + 1);
                level.touchOn();
            });
        } else {
            // The completion is put together only when this step runs, so completionSteps() is
            // called after the last piece has settled, not at the drop. Touch is not switched on
            // in this branch itself.
            steps.then([&level, setup] {
                Steps completion;
                if (setup.beforeCompletion) completion.then(setup.beforeCompletion);
                completion.append(level.completionSteps()).then(setup.onComplete).runOn(&level);
            });
        }
        steps.runOn(&level);
    };
    set.homes = setup.homes;
    set.raiseWhileCarried = setup.raiseWhileCarried;
    return std::make_unique<PieceSet>(level, std::move(set));
}

// ------------------------------------------------------------------------------------ DragTool

DragTool::DragTool(LevelFrame& level, Setup setup) : level_(level), setup_(std::move(setup)) {
    const std::string name = "drag tool " + std::string(setup_.node ? setup_.node->getName() : "(no node)");
    // Stored first so that a definition lacking both fields reports both; inside the `||` a
    // missing node would skip the gate's check.
    const bool gated = requirePointer(setup_.gate, name, "gate");
    if (!requirePointer(setup_.node, name, "node") || !gated) setup_.gate = &unusedGate_;
    requireCall(setup_.target, name, "target");
    requireCall(setup_.onDone, name, "onDone");
    level_.offerAim({[this] { return *setup_.gate != 0; }, setup_.pickArea ? setup_.pickArea : setup_.node, nullptr,
                     setup_.target, setup_.scrub});
}

LevelFrame::BeganTest DragTool::began() {
    return [this](Vec2 point) {
        Node* area = setup_.pickArea ? setup_.pickArea : setup_.node;
        // A hit falls through just like a miss, so tests later in the chain see the same touch.
        if (!*setup_.gate || !LevelFrame::inside(area, point)) return Claim::FallThrough;
        level_.selectionSound();
        return_.cancel(level_);
        // The cancelled return may have held the step that clears this flag.
        strayScrub_ = false;
        drag = 1;
        if (setup_.parkFrame >= 0) LevelFrame::park(setup_.parkTimeline, setup_.parkFrame);
        if (setup_.hand) level_.showHand(*setup_.hand);
        if (setup_.trayIcon) {
            setup_.node->setVisible(true);
            setup_.trayIcon->setVisible(false);
        }
        if (setup_.onPick) setup_.onPick(point);
        return Claim::FallThrough;
    };
}

LevelFrame::MovedStep DragTool::moved() {
    return [this](Vec2 point) {
        if (!*setup_.gate || !drag) return;
        // The band may have its own home, while a plain lift uses `home`. On a move that sends the
        // tool back, onFollow is skipped but onEveryMove still runs.
        bool followed = followTouch(level_, setup_.node, point, drag,
                                    [this] { dragReturn(setup_.bandHome.value_or(setup_.home)); });
        if (followed && setup_.onFollow) setup_.onFollow(point);
        if (setup_.onEveryMove) setup_.onEveryMove(point);
        level_.stopTrail();
        Node* target = setup_.target();
        // A null target means there is nowhere to drop or scrub at the moment.
        if (!target || !LevelFrame::overlaps(setup_.node, target)) return;
        if (setup_.scrub) {
            // The flag was set on entry, so if it is clear now the tool was sent home during this
            // very move. The return's steps are already queued by then; they read strayScrub_ only
            // when the glide is over.
            const bool sentHome = !drag;
            if (!level_.scrubMove(setup_.particle, setup_.loopSound, setup_.layers)) {
                strayScrub_ = sentHome;
                return;
            }
        } else {
            level_.hideHand();
        }
        // Cleared before onDone, so that the lift starts no return and onDone may open the gate
        // again for another round.
        drag = 0;
        *setup_.gate = 0;
        setup_.onDone();
    };
}

LevelFrame::EndedStep DragTool::ended() {
    return [this] {
        if (drag) dragReturn();
    };
}

void DragTool::dragReturn() { dragReturn(setup_.home); }

// Everything after the sounds is one sequence on the node: 0.2 s of glide, the tray swap, the
// stray scrub's end, then 0.2 s more. Hint and touch therefore come back 0.4 s after the return
// begins. The gate stays open for another try.
void DragTool::dragReturn(Vec2 to) {
    drag = 0;
    level_.loopSound = 0;
    level_.touchOff();
    level_.hideHand();
    if (setup_.onReturn) setup_.onReturn();
    level_.stopAllEffect();
    if (setup_.particle) setup_.particle->stopSystem();
    return_.run(setup_.node, wayHome(to)
                                 .then([this] { endStrayScrub(); })
                                 .wait(0.2)
                                 .then([this] {
                                     if (setup_.hint) setup_.hint();
                                     level_.touchOn();
                                 })
                                 .build());
}

// Back home in 0.2 s; a tray tool then hides and shows its icon in the tray again.
Steps DragTool::wayHome(Vec2 to) {
    Steps steps;
    steps.action(MoveTo::create(0.2, to));
    // The swap waits for the move to end, so the tool is seen gliding back before its icon
    // replaces it.
    if (setup_.trayIcon)
        steps.then([this] {
            setup_.node->setVisible(false);
            setup_.trayIcon->setVisible(true);
        });
    return steps;
}

// The count of that move is kept; what it started stops when the tool is home.
void DragTool::endStrayScrub() {
    // dragReturn() had already stopped sound and particle before the same move's scrub test could
    // start them again, hence this second stop.
    if (!strayScrub_) return;
    strayScrub_ = false;
    if (setup_.particle) setup_.particle->stopSystem();
    level_.stopEffect(level_.loopSoundId);
    level_.loopSound = 0;
}

// The sounds and the burst happen at the call, but the returned steps do nothing until the caller
// runs them. A pause of 1 puts the caller's own steps 0.2 + 0.22 + 1 = 1.42 s after the start.
Steps DragTool::scrubbedHome(double pause) {
    level_.playEffect("sounds/completion.mp3");
    level_.burst();
    level_.playEffect("sounds/tool/flor.mp3");
    Steps steps = wayHome(setup_.doneHome.value_or(setup_.home));
    steps.then([this] { level_.praiseBurst(); })
        .wait(0.22)
        .then([this] {
            if (setup_.voiceFolder)
                level_.playEffect(randomSound(setup_.voiceFolder, 9));
            else
                level_.praiseVoice();
        })
        .wait(pause);
    return steps;
}

// ----------------------------------------------------------------------------- taps and series

LevelFrame::BeganTest oneShotTap(LevelFrame& level, Gate& gate, Node* node, std::function<void()> steps, Node* space) {
    level.offerTap(gate, node, space);
    return [&level, &gate, node, steps = std::move(steps), space](Vec2 point) {
        bool hit = space ? level.insideIn(node, space, point) : LevelFrame::inside(node, point);
        if (!gate || !hit) return Claim::FallThrough;
        level.selectionSound();
        // Cleared before steps(), which may therefore open it again. As the touch goes on down the
        // chain, a gate that steps() opens at once can be hit by this same touch if its test
        // stands later.
        gate = 0;
        steps();
        return Claim::FallThrough;
    };
}

LevelFrame::BeganTest tickTap(LevelFrame& level, Gate& gate, std::function<void()> steps) {
    // The button is read here for the hit test, so level.tickButton must be set before this is
    // called.
    return oneShotTap(level, gate, level.tickButton, [&level, steps = std::move(steps)] {
        level.tickButton->setVisible(false);
        steps();
    });
}

TapSeries::TapSeries(LevelFrame& level, Node* node, int count, std::function<void(int k)> onTap)
    : gates(count, 0), level_(level), node_(node), onTap_(std::move(onTap)) {
    const std::string name = "tap series on " + std::string(node_ ? node_->getName() : "no node");
    requireCall(onTap_, name, "onTap");
    if (!requirePointer(node_, name, "node")) gates.clear();  // nothing to tap: no taps
}

void TapSeries::addTo(LevelFrame& level) {
    // Each test refers to an element of `gates`, so the vector must not be resized after this.
    // Gate 0 reports tap 1.
    for (size_t k = 0; k < gates.size(); ++k)
        level.onBegan(oneShotTap(level_, gates[k], node_, [this, k] { onTap_(int(k) + 1); }));
}

// ---------------------------------------------------------------------------------- DesignGrid

DesignGrid::DesignGrid(LevelFrame& level, Node* grid)
    : level_(level), grid_(grid), up_(LevelFrame::childOf(grid, "up")), down_(LevelFrame::childOf(grid, "down")) {
    for (int n = 1; n <= 6; ++n) cells_[n - 1] = LevelFrame::childOf(grid, "gridItem" + std::to_string(n));
}

void DesignGrid::loadPictures(const std::string& stem) {
    for (int n = 1; n <= 6; ++n) LevelFrame::setPicture(cells_[n - 1], stem + std::to_string(n) + ".png");
}

void DesignGrid::showPage(int page) {
    page_ = page;
    // Page 1 gives cells 1 to 3 scale 1 and the rest 0; another value does the opposite. For n = 5
    // on page 2, false == false gives 1. cells() does not consult page_, so the scale alone marks
    // a cell as off the page.
    for (int n = 1; n <= 6; ++n) cells_[n - 1]->setScale(((n <= 3) == (page == 1)) ? 1.f : 0.f);
}

void DesignGrid::open(Use& use) {
    grid_->setVisible(true);
    use.cellGates.fill(1);
    upGate = downGate = 1;
}

// The arrow gates are shared, so closing one use also stops the arrows for another that is still
// open.
void DesignGrid::close(Use& use) {
    use.cellGates.fill(0);
    upGate = downGate = 0;
    grid_->setVisible(false);
}

LevelFrame::BeganTest DesignGrid::arrows() {
    level_.offerTap(upGate, up_, grid_);
    level_.offerTap(downGate, down_, grid_);
    return [this](Vec2 point) {
        // The gate is not cleared, so the arrows go on working until close().
        if (upGate && level_.insideIn(up_, grid_, point)) {
            level_.selectionSound();
            level_.stopTrail();
            showPage(1);
        }
        if (downGate && level_.insideIn(down_, grid_, point)) {
            level_.selectionSound();
            level_.stopTrail();
            showPage(2);
        }
        return Claim::FallThrough;
    };
}

// Keeps a reference to `use`, whose gates and onPick are read at each touch, so it must outlive
// the chain. The gates stay open after a pick, so the player can choose again until close().
LevelFrame::BeganTest DesignGrid::cells(Use& use) {
    requireCall(use.onPick, "design grid use of " + grid_->getName(), "onPick");
    for (int n = 1; n <= 6; ++n) level_.offerTap(use.cellGates[n - 1], cells_[n - 1], grid_);
    return [this, &use](Vec2 point) {
        for (int n = 1; n <= 6; ++n) {
            if (!use.cellGates[n - 1] || !level_.insideIn(cells_[n - 1], grid_, point)) continue;
            level_.playEffect(use.pickSound);
            level_.stopTrail();
            level_.hideHand();
            // If onPick closes the grid, the remaining passes of the loop find their gates at 0
            // and do nothing.
            use.onPick(n);
        }
        return Claim::FallThrough;
    };
}

}  // namespace stage
