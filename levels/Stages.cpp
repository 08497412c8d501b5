#include "levels/Stages.h"

using namespace engine;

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

// ------------------------------------------------------------------------------------ PieceSet

PieceSet::PieceSet(LevelFrame& level, Spec spec)
    : gates(spec.pieces.size(), 0), drags(spec.pieces.size(), 0), level_(level), spec_(std::move(spec)) {
    if (spec_.homes.empty())
        for (Node* piece : spec_.pieces) spec_.homes.push_back(piece->getPosition());
}

void PieceSet::armAll() { std::fill(gates.begin(), gates.end(), Gate(1)); }
void PieceSet::disarmAll() { std::fill(gates.begin(), gates.end(), Gate(0)); }

int PieceSet::carried() const {
    int k = *spec_.index;
    return k >= 0 && k < size() ? k : -1;
}

LevelFrame::BeganTest PieceSet::began() {
    return [this](Vec2 point) {
        for (int k = 0; k < size(); ++k) {
            if (!gates[k] || !LevelFrame::inside(spec_.pieces[k], point)) continue;
            level_.selectionSound();
            if (spec_.stopPieceActions) spec_.pieces[k]->stopAllActions();
            *spec_.index = k;
            drags[k] = 1;
            if (spec_.onPick) spec_.onPick(k);
            return Claim::ClaimNow;
        }
        return Claim::FallThrough;
    };
}

LevelFrame::MovedStep PieceSet::moved() {
    return [this](Vec2 point) {
        int k = carried();
        if (k < 0 || !gates[k] || !drags[k]) return;
        Node* piece = spec_.pieces[k];
        followTouch(level_, piece, point, drags[k], [this, k] { dragReturn(k); });
        piece->setLocalZOrder(1);
        level_.stopTrail();
        if (!LevelFrame::overlaps(piece, spec_.target(k))) return;
        level_.hideHand();
        drags[k] = 0;
        gates[k] = 0;
        level_.touchOff();
        spec_.onDrop(*this, k);
    };
}

LevelFrame::EndedStep PieceSet::ended() {
    return [this] {
        int k = carried();
        if (k >= 0 && drags[k]) dragReturn(k);
    };
}

void PieceSet::dragReturn(int k) {
    drags[k] = 0;
    level_.loopSound = 0;
    level_.touchOff();
    level_.stopAllEffect();
    spec_.pieces[k]->runAction(MoveTo::create(0.2, spec_.homes[k]));
    Steps()
        .wait(0.2)
        .then([this, k] {
            spec_.hint(k);
            level_.touchOn();
        })
        .runOn(&level_);
}

std::unique_ptr<PieceSet> makeAssembly(LevelFrame& level, const AssemblySpec& spec) {
    Node* panel = level.panel(spec.panel);
    ActionTimeline* timeline = level.panelTimeline(spec.panel);
    std::vector<Node*> outlines;
    PieceSet::Spec set;
    for (int k = 1; k <= spec.count; ++k) {
        set.pieces.push_back(LevelFrame::childOf(panel, spec.pieceStem + std::to_string(k)));
        outlines.push_back(LevelFrame::childOf(panel, spec.outlineStem + std::to_string(k)));
        outlines.back()->setVisible(false);
    }
    set.index = spec.index;
    set.target = [outlines](int k) { return outlines[k]; };
    set.onPick = [timeline, outlines, frames = spec.frames](int k) {
        LevelFrame::park(timeline, frames[k]);
        outlines[k]->setVisible(true);
    };
    set.hint = [timeline](int k) { LevelFrame::play(timeline, "stick" + std::to_string(k + 1), true); };
    set.onDrop = [&level, timeline, outlines, spec](PieceSet& pieces, int k) {
        outlines[k]->setVisible(false);
        Steps steps;
        steps.then([&level, timeline, k] {
            LevelFrame::play(timeline, "stickMove" + std::to_string(k + 1), false);
            level.playEffect("sounds/tool/drag.mp3");
        });
        if (spec.settleExtraWait > 0) steps.wait(spec.settleExtraWait);
        steps.wait(1.5);
        if (k + 1 < spec.count) {
            steps.then([&level, &pieces, timeline, k] {
                level.voiceAndBurst();
                LevelFrame::play(timeline, "stick" + std::to_string(k + 2), true);
                pieces.arm(k + 1);
                level.touchOn();
            });
        } else {
            steps.then([&level, spec] {
                Steps completion;
                if (spec.beforeCompletion) completion.then(spec.beforeCompletion);
                completion
                    .then([&level] {
                        level.playEffect("sounds/completion.mp3");
                        level.touchOn();
                    })
                    .then([&level] { level.burst(); })
                    .then([&level] { level.praiseVoice(); })
                    .wait(2)
                    .then(spec.onComplete)
                    .runOn(&level);
            });
        }
        steps.runOn(&level);
    };
    return std::make_unique<PieceSet>(level, std::move(set));
}

// ------------------------------------------------------------------------------------ DragTool

LevelFrame::BeganTest DragTool::began() {
    return [this](Vec2 point) {
        Node* area = spec_.pickArea ? spec_.pickArea : spec_.node;
        if (!*spec_.gate || !LevelFrame::inside(area, point)) return Claim::FallThrough;
        level_.selectionSound();
        drag = 1;
        if (spec_.parkFrame >= 0) LevelFrame::park(spec_.parkTimeline, spec_.parkFrame);
        if (spec_.hand) level_.showHand(*spec_.hand);
        if (spec_.trayIcon) {
            spec_.node->setVisible(true);
            spec_.trayIcon->setVisible(false);
        }
        if (spec_.onPick) spec_.onPick(point);
        return Claim::FallThrough;
    };
}

LevelFrame::MovedStep DragTool::moved() {
    return [this](Vec2 point) {
        if (!*spec_.gate || !drag) return;
        bool followed = followTouch(level_, spec_.node, point, drag, [this] { dragReturn(); });
        if (followed && spec_.onFollow) spec_.onFollow(point);
        if (spec_.onEveryMove) spec_.onEveryMove(point);
        level_.stopTrail();
        Node* target = spec_.target();
        if (!target || !LevelFrame::overlaps(spec_.node, target)) return;
        if (spec_.scrub) {
            if (!level_.scrubMove(spec_.particle, spec_.loopSound, spec_.layers)) return;
        } else {
            level_.hideHand();
        }
        drag = 0;
        *spec_.gate = 0;
        spec_.onDone();
    };
}

LevelFrame::EndedStep DragTool::ended() {
    return [this] {
        if (drag) dragReturn();
    };
}

void DragTool::dragReturn() {
    drag = 0;
    level_.loopSound = 0;
    level_.touchOff();
    level_.hideHand();
    level_.stopAllEffect();
    if (spec_.particle) spec_.particle->stopSystem();
    Steps steps;
    steps.action(MoveTo::create(0.2, spec_.home));
    if (spec_.trayIcon)
        steps.then([this] {
            spec_.node->setVisible(false);
            spec_.trayIcon->setVisible(true);
        });
    steps.wait(0.2).then([this] {
        if (spec_.hint) spec_.hint();
        level_.touchOn();
    });
    steps.runOn(spec_.node);
}

// ----------------------------------------------------------------------------- taps and series

LevelFrame::BeganTest oneShotTap(LevelFrame& level, Gate& gate, Node* node, std::function<void()> steps, Node* space) {
    return [&level, &gate, node, steps = std::move(steps), space](Vec2 point) {
        bool hit = space ? level.insideIn(node, space, point) : LevelFrame::inside(node, point);
        if (!gate || !hit) return Claim::FallThrough;
        level.selectionSound();
        gate = 0;
        steps();
        return Claim::FallThrough;
    };
}

void TapSeries::addTo(LevelFrame& level) {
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
    for (int n = 1; n <= 6; ++n) cells_[n - 1]->setScale(((n <= 3) == (page == 1)) ? 1.f : 0.f);
}

void DesignGrid::open(Use& use) {
    grid_->setVisible(true);
    use.cellGates.fill(1);
    upGate = downGate = 1;
}

void DesignGrid::close(Use& use) {
    use.cellGates.fill(0);
    upGate = downGate = 0;
    grid_->setVisible(false);
}

LevelFrame::BeganTest DesignGrid::arrows() {
    return [this](Vec2 point) {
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

LevelFrame::BeganTest DesignGrid::cells(Use& use) {
    return [this, &use](Vec2 point) {
        for (int n = 1; n <= 6; ++n) {
            if (!use.cellGates[n - 1] || !level_.insideIn(cells_[n - 1], grid_, point)) continue;
            level_.selectionSound();
            level_.stopTrail();
            level_.hideHand();
            use.onPick(n);
        }
        return Claim::FallThrough;
    };
}
