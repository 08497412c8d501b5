// The stage mechanisms every level is built from, each written once and driven by data: sets of
// pieces that claim the touch when picked up (wand, lamp, mirror, hammer hits, loose items), tools
// and objects that are carried while the touch goes on down the chain (with a drop target or a
// scrub area), one-shot taps and tap series, and the paged design grid.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/LevelFrame.h"

// The shared drag rules: follow below the top band, otherwise send the target home.
bool followTouch(LevelFrame& level, engine::Node* node, engine::Vec2 point, Gate& drag,
                 const std::function<void()>& dragReturn);

// Pieces picked up with a claim (no later gate sees the touch), carried one at a time; the one
// carried is named by an index that several sets may share.
class PieceSet {
public:
    struct Spec {
        std::vector<engine::Node*> pieces;
        std::function<engine::Node*(int k)> target;  // drop target of piece k (0-based)
        int32_t* index = nullptr;                   // the picked-piece or picked-item index
        bool stopPieceActions = true;
        std::function<void(int k)> onPick;  // park a panel, show an outline or the hand pointer
        std::function<void(PieceSet&, int k)> onDrop;  // after the drag flag and gate are cleared, hand hidden
        std::function<void(int k)> hint;    // restarts piece k's hint after a drag return
        std::vector<engine::Vec2> homes;    // empty: the pieces' positions now
    };
    PieceSet(LevelFrame& level, Spec spec);

    LevelFrame::BeganTest began();
    LevelFrame::MovedStep moved();
    LevelFrame::EndedStep ended();
    void arm(int k) { gates[k] = 1; }
    void armAll();
    void disarmAll();
    int size() const { return int(spec_.pieces.size()); }
    engine::Node* piece(int k) const { return spec_.pieces[k]; }

    std::vector<Gate> gates, drags;

private:
    // The carried piece, or -1 when the shared index names no piece of this set.
    int carried() const;
    void dragReturn(int k);

    LevelFrame& level_;
    Spec spec_;
};

// A piece assembly in a work panel: piece k is picked with the panel parked at its frame, settles
// on its outline with "stickMove" + (k + 1), and the last one completes the set.
struct AssemblySpec {
    int panel = 1;
    std::string pieceStem = "stickBtn", outlineStem = "stickShadow";
    int count = 4;
    std::vector<int> frames;
    double settleExtraWait = 0;             // a short extra wait before the 1.5 s (the mirror's)
    std::function<void()> beforeCompletion;  // first step of the completion
    std::function<void()> onComplete;        // 2 s after the completion sound
    int32_t* index = nullptr;
};
std::unique_ptr<PieceSet> makeAssembly(LevelFrame& level, const AssemblySpec& spec);

// A target picked up without a claim: an object to drop on its place, or a tool to scrub with.
class DragTool {
public:
    struct Spec {
        Gate* gate = nullptr;
        engine::Node* node = nullptr;      // what follows the finger
        engine::Node* pickArea = nullptr;  // where it is picked up (default: the node)
        std::function<engine::Node*()> target;  // drop target or scrub area
        bool scrub = false;
        engine::ActionTimeline* parkTimeline = nullptr;
        int parkFrame = -1;
        std::optional<engine::Vec2> hand;  // hand pointer at pick-up
        engine::Node* trayIcon = nullptr;   // a tray tool: shown at pick-up, icon hidden
        std::function<void(engine::Vec2)> onPick, onFollow, onEveryMove;
        engine::Vec2 home;
        std::function<void()> hint;        // restarted at the end of a drag return
        engine::ParticleSystem* particle = nullptr;  // the scrub particle (stopped on return)
        LevelFrame::ScrubLayers layers;
        std::string loopSound;
        std::function<void()> onDone;  // the drop steps or the scrub's completion steps
    };
    DragTool(LevelFrame& level, Spec spec) : level_(level), spec_(std::move(spec)) {}

    LevelFrame::BeganTest began();
    LevelFrame::MovedStep moved();
    LevelFrame::EndedStep ended();
    void dragReturn();
    engine::Node* node() const { return spec_.node; }

    Gate drag = 0;

private:
    LevelFrame& level_;
    Spec spec_;
};

// A one-shot tap: selection sound, gate cleared, then the stage's steps; the touch goes on.
LevelFrame::BeganTest oneShotTap(LevelFrame& level, Gate& gate, engine::Node* node, std::function<void()> steps,
                                 engine::Node* space = nullptr);

// A series of one-shot taps on one node; gate k accepts the k-th tap.
class TapSeries {
public:
    TapSeries(LevelFrame& level, engine::Node* node, int count, std::function<void(int k)> onTap)
        : gates(count, 0), level_(level), node_(node), onTap_(std::move(onTap)) {}
    void addTo(LevelFrame& level);
    std::vector<Gate> gates;

private:
    LevelFrame& level_;
    engine::Node* node_;
    std::function<void(int k)> onTap_;
};

// The paged grid of six design cells shown three at a time. It never resets its page; each use has
// its own cell gates, the arrows serve every use.
class DesignGrid {
public:
    struct Use {
        std::array<Gate, 6> cellGates{};
        std::function<void(int n)> onPick;  // n = 1..6
    };
    DesignGrid(LevelFrame& level, engine::Node* grid);

    void loadPictures(const std::string& stem);  // stem + n + ".png"
    void showPage(int page);
    void open(Use& use);
    void close(Use& use);
    LevelFrame::BeganTest arrows();
    LevelFrame::BeganTest cells(Use& use);
    int page() const { return page_; }

    Gate upGate = 0, downGate = 0;

private:
    LevelFrame& level_;
    engine::Node* grid_;
    engine::Node* up_;
    engine::Node* down_;
    std::array<engine::Node*, 6> cells_{};
    int page_ = 1;
};
