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
#include <utility>
#include <vector>

#include "levels/LevelFrame.h"

namespace stage {

// A definition's required call-back, checked where the definition is handed over: missing, it is a
// failed check naming the definition and the field, and lenient runs go on with one that does nothing
// (or answers nothing).
template <class R, class... A>
bool requireCall(std::function<R(A...)>& fn, const std::string& definition, const char* field) {
    if (ENGINE_CHECK(bool(fn), "%s has no %s", definition.c_str(), field)) return true;
    fn = [](A...) { return R(); };
    return false;
}
// The same for a required pointer; false when it is missing.
inline bool requirePointer(const void* pointer, const std::string& definition, const char* field) {
    return ENGINE_CHECK(pointer != nullptr, "%s has no %s", definition.c_str(), field);
}

// The shared drag rules: follow below the top band, otherwise send the target home.
bool followTouch(LevelFrame& level, engine::Node* node, engine::Vec2 point, Gate& drag,
                 const std::function<void()>& dragReturn);

// The steps a drag return has still to take (the move home, a tray tool's hide, the hint restart).
// A new pick-up of the same target cancels them, so that, carried again, it is not moved home,
// hidden or pinned by its restarted hint under the finger.
class PendingReturn {
public:
    void run(engine::Node* node, engine::FiniteTimeAction* steps);
    // Scene touch comes back on at once when the cancelled steps were still to switch it on.
    void cancel(LevelFrame& level);

private:
    std::vector<std::pair<engine::Node*, engine::RefPtr<engine::Action>>> steps_;
};

// Something carried by the finger: its pick-up test in the touch-began chain, its follow and drop
// (or scrub) in the touch-moved chain and its drag return in the touch-ended chain.
class DragTarget {
public:
    virtual ~DragTarget() = default;
    virtual LevelFrame::BeganTest began() = 0;
    virtual LevelFrame::MovedStep moved() = 0;
    virtual LevelFrame::EndedStep ended() = 0;
};

// Adds the target to the three chains at once: the moved and ended chains keep the began chain's
// order of the carried targets.
void addDragTarget(LevelFrame& level, DragTarget& target);

// Pieces picked up with a claim (no later gate sees the touch), carried one at a time; the one
// carried is named by an index that several sets may share.
class PieceSet : public DragTarget {
public:
    struct Setup {
        std::vector<engine::Node*> pieces;
        std::function<engine::Node*(int k)> target;  // drop target of piece k (0-based; required)
        int32_t* index = nullptr;                   // the picked-piece or picked-item index (required)
        bool stopPieceActions = true;
        bool raiseWhileCarried = true;  // local z-order 1 on every move; else the piece keeps its own
        std::function<void(int k)> onPick;  // park a panel, show an outline or the hand pointer
        // After the drag flag and gate are cleared, hand hidden (required).
        std::function<void(PieceSet&, int k)> onDrop;
        std::function<void(int k)> hint;    // restarts piece k's hint after a drag return (required)
        std::function<void(int k)> onReturn;  // first steps of a drag return, before the glide home
        std::vector<engine::Vec2> homes;    // empty: the pieces' positions now
    };
    PieceSet(LevelFrame& level, Setup setup);

    LevelFrame::BeganTest began() override;
    LevelFrame::MovedStep moved() override;
    LevelFrame::EndedStep ended() override;
    void arm(int k) { gates[k] = 1; }
    void armAll();
    void disarmAll();
    int size() const { return int(setup_.pieces.size()); }
    engine::Node* piece(int k) const { return setup_.pieces[k]; }

    bool placed(int k) const { return placed_[k] != 0; }

    std::vector<Gate> gates, drags;

private:
    // The carried piece, or -1 when the shared index names no piece of this set.
    int carried() const;
    void dragReturn(int k);

    LevelFrame& level_;
    Setup setup_;
    std::vector<PendingReturn> returns_;
    std::vector<Gate> placed_;  // dropped on its target
    int32_t unusedIndex_ = -1;  // stands in for a missing index: no piece is ever carried
};

// A piece assembly in a work panel: piece k is picked with the panel parked at its frame, settles
// on its outline with "stickMove" + (k + 1), and the last one completes the set. Required: a frame
// for every piece, the index and onComplete; hands and homes, when given, for every piece.
struct AssemblySetup {
    int panel = 1;
    std::string pieceStem = "stickBtn", outlineStem = "stickShadow";
    int count = 4;
    std::vector<int> frames;
    double settleExtraWait = 0;             // a short extra wait before the 1.5 s (the mirror's)
    std::function<void()> beforeCompletion;  // first step of the completion
    std::function<void()> onComplete;        // 2 s after the completion sound
    int32_t* index = nullptr;
    // A set whose pieces all go into one part of the panel (the kitchen's nails into the hinge)
    // names it here and has no outlines; its pieces may point the hand at their own spots.
    std::string commonTarget = {};
    std::vector<engine::Vec2> hands = {};
    std::string hintStem = "stick", moveStem = "stickMove";
    bool loopDropSound = false;        // the drop sound lasts until the next step stops all effects
    bool stopEffectsBeforeVoice = false;
    // The targets are spots of the panel left as the scene shows them, never hidden or shown.
    bool spots = false;
    std::vector<engine::Vec2> homes = {};  // where a drag return sends piece k (default: where it lies)
    bool raiseWhileCarried = true;
};
std::unique_ptr<PieceSet> makeAssembly(LevelFrame& level, const AssemblySetup& setup);

// A target picked up without a claim: an object to drop on its place, or a tool to scrub with.
class DragTool : public DragTarget {
public:
    // Required: gate, node, target and onDone.
    struct Setup {
        Gate* gate = nullptr;
        engine::Node* node = nullptr;      // what follows the finger
        engine::Node* pickArea = nullptr;  // where it is picked up (default: the node)
        std::function<engine::Node*()> target = {};  // drop target or scrub area
        bool scrub = false;
        engine::ActionTimeline* parkTimeline = nullptr;
        int parkFrame = -1;
        std::optional<engine::Vec2> hand = {};  // hand pointer at pick-up
        engine::Node* trayIcon = nullptr;        // a tray tool: shown at pick-up, icon hidden
        std::function<void(engine::Vec2)> onPick = {}, onFollow = {}, onEveryMove = {};
        engine::Vec2 home = {};
        std::function<void()> hint = {};             // restarted at the end of a drag return
        engine::ParticleSystem* particle = nullptr;  // the scrub particle (stopped on return)
        LevelFrame::ScrubLayers layers = {};
        std::string loopSound = {};
        std::function<void()> onDone = {};  // the drop steps or the scrub's completion steps
        const char* voiceFolder = nullptr;          // this tool's praise voice, when not the level's
        std::optional<engine::Vec2> doneHome = {};  // where a completed tool goes (default: home)
        std::function<void()> onReturn = {};        // first steps of a drag return (a marked place hides)
        std::optional<engine::Vec2> bandHome = {};  // where the top band sends it (default: home)
    };
    DragTool(LevelFrame& level, Setup setup);

    LevelFrame::BeganTest began() override;
    LevelFrame::MovedStep moved() override;
    LevelFrame::EndedStep ended() override;
    void dragReturn();
    void dragReturn(engine::Vec2 to);
    engine::Node* node() const { return setup_.node; }
    // The way home of a tool whose scrub is complete: the completion and floor sounds and the burst
    // at once, then on the tool: back home in 0.2 s (a tray tool hides and shows its icon again),
    // the first half of the praise, 0.22 s, the voice clip, the pause. The stage appends its steps
    // and runs them on node().
    Steps scrubbedHome(double pause);

    Gate drag = 0;

private:
    Steps wayHome(engine::Vec2 to);
    void endStrayScrub();

    LevelFrame& level_;
    Setup setup_;
    PendingReturn return_;
    // The top band sent the tool home, yet the same move's scrub test restarted its sound and particle.
    bool strayScrub_ = false;
    Gate unusedGate_ = 0;  // stands in for a missing gate or node: the tool never takes a touch
};

// A one-shot tap: selection sound, gate cleared, then the stage's steps; the touch goes on.
LevelFrame::BeganTest oneShotTap(LevelFrame& level, Gate& gate, engine::Node* node, std::function<void()> steps,
                                 engine::Node* space = nullptr);

// A one-shot tap on the tick button, which several steps share: its gate alone tells which step it
// confirms. The tick is hidden before the step's own steps run.
LevelFrame::BeganTest tickTap(LevelFrame& level, Gate& gate, std::function<void()> steps);

// A series of one-shot taps on one node; gate k accepts the k-th tap.
class TapSeries {
public:
    // Required: the node and onTap.
    TapSeries(LevelFrame& level, engine::Node* node, int count, std::function<void(int k)> onTap);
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
        std::function<void(int n)> onPick;  // n = 1..6 (required)
        std::string pickSound = "sounds/selection.mp3";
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

}  // namespace stage
