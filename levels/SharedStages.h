// The stages that open and close every level, written once and driven by each level's values:
// the wand assembly and its cut scene, the bin, the objects put back, the floor tools, the traced
// gift box, the box and the spray that ends the level.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/Stages.h"

namespace stage {

// A timed scene written as points in time from its start (the steps are spaced by waits).
struct TimedStep {
    double at;
    std::function<void()> step;
};
void runTimed(engine::Node* node, const std::vector<TimedStep>& steps);

struct PlacedObject {
    int frame;          // main timeline frame parked while it is carried
    engine::Vec2 home;  // where a drag return sends it
    std::optional<engine::Vec2> hand = {};  // hint point while carried (default: its place)
    std::optional<engine::Vec2> bandHome = {};  // where the top band sends it (default: home)
};

// Required: at least one loose item and one object to put back.
struct OpeningValues {
    std::vector<int> wandFrames{30, 130, 235, 340};
    engine::Vec2 wandDoneHand{435, 320};
    std::function<void()> cutSceneCleanUp;  // what the magic shine uncovers besides "bgClean"
    int itemCount = 10;
    std::string itemPictureStem = "binItems/";
    engine::Vec2 itemHand{220, 175};
    std::vector<PlacedObject> objects{{835, {268, 290}}, {935, {171, 190}}};
    std::string placeStem = "replace";  // the objects' places: placeStem + j
    bool placesMarked = false;          // places pulse, shown only while their object is carried
    double girl2InAt = 10.8;            // the cut scene's second half runs from girl 2's entrance
    std::string girl2InAnimation = "girl2In";
    bool girlsOutAgain = false;  // "girlOut1" 2 s after "popOut", the tray 1 s later than otherwise
    // The loose items' particles (stem + k): restarted when the bin comes in, in place of the pulse;
    // an item's particle stops while it is carried and restarts as a drag return begins, before the
    // glide home and the pulse.
    std::string itemParticleStem = {};
    double binSettleWait = 0.5;  // after an item lands in the bin, before the praise or the completion
    // The tray's entrance and the bin button's hint, when a level times them otherwise than 9 s and
    // 12 s after girl 2's entrance.
    std::optional<double> btnInAt = {}, btn1At = {};
};

// The wand assembly of work panel 1, piece k parked at frames[k]; onComplete runs 2 s after the
// completion sound. LevelIntro arms its first piece.
std::unique_ptr<PieceSet> makeWand(LevelFrame& level, std::vector<int> frames, std::function<void()> onComplete);

class OpeningStages {
public:
    OpeningStages(LevelFrame& level, OpeningValues values);

    // Adds the stages to the touch chains, in the order every level tests them.
    void addTo();
    // The values the stages were built from, once checked.
    const OpeningValues& values() const { return values_; }

    std::unique_ptr<PieceSet> wand;
    std::unique_ptr<PieceSet> items;
    std::vector<std::unique_ptr<DragTool>> objects;
    Gate fullStickGate = 0;
    std::vector<Gate> objectGates;
    std::array<engine::Node*, 6> trayButtons{};  // "btn" + k, index k

private:
    void buildWand();
    void buildBin();
    void buildObjects();
    void cutScene();
    void openBin();
    void dropInBin(int k);
    void placed(int j);
    void showTray(bool shown);

    LevelFrame& level_;
    OpeningValues values_;
    engine::Node* fullStick_ = nullptr;
    engine::Node* bgClean_ = nullptr;
    engine::ParticleSystem* magicShine_[2] = {nullptr, nullptr};
    engine::Node* btnGrid_ = nullptr;
    engine::Node* binBack_ = nullptr;
    engine::Sprite* itemDrop_ = nullptr;
    engine::ParticleSystem* binPart_ = nullptr;
    std::vector<engine::ParticleSystem*> itemParticles_;
};

struct FloorTool {
    int button;               // tray button "btn" + button
    std::string tool;         // the tool's node
    std::vector<std::string> falling, rising;  // dirt layers
    std::string particle;
    std::string loopSound;
    bool particleInTool = false;  // the particle is the tool's own child, else a root node
};
// The floor tools most levels start their closing with, under tray buttons 2 and 3.
inline const FloorTool kFloorBrush{2, "brush", {"florDust"}, {}, "dustPart", "sounds/tool/dust-clean.mp3"};
inline const FloorTool kFloorWiper{3, "wiper", {"florWater"}, {}, "waterPart", "sounds/tool/water-clean.mp3"};

// Required: a tray button (1 to 5) for every floor tool, a home and a frame for every box dot.
struct ClosingValues {
    std::vector<FloorTool> tools;
    engine::Vec2 toolRest{900, 369};
    int floorFrame = 1050;
    engine::Vec2 floorHand{450, 200};
    std::vector<engine::Vec2> dotHomes{{385, 187}, {466, 287}, {634, 267}};
    std::vector<int> dotFrames{60, 120, 170};
    engine::Vec2 boxHand{588, 344};
    bool hasShinePart = true;
    bool giftTickHidesBox = true;  // else "box" keeps its scale and goes with work panel 5
    Gate* sprayGate = nullptr;      // a level flag that also serves the spray (default: its own)
    double sprayPraiseAt = 7;
};

class ClosingStages {
public:
    ClosingStages(LevelFrame& level, OpeningStages& opening, ClosingValues values);

    // The floor tools and the box stages go into the touch chains at different places of a level's
    // order.
    void addFloorTo();
    void addBoxTo();
    const ClosingValues& values() const { return values_; }

    // What the stage before BoxTrace does at its end: panel 5 in, its first hint, dot 1 armed.
    void openBoxPanel();
    // The end of a decoration stage: the grid and the decorated spots go out ("gridOut1",
    // "clothOut1" 1.5 s later), and 3 s after that panel 5 comes in.
    void openBoxPanelAfterDecoration();

    std::vector<std::unique_ptr<DragTool>> tools;
    std::vector<std::unique_ptr<DragTool>> dots;
    std::vector<Gate> dotGates;
    Gate boxGate = 0, giftTickGate = 0, sprayGate = 0;
    Gate& sprayGateUsed() { return values_.sprayGate ? *values_.sprayGate : sprayGate; }

private:
    void buildFloor();
    void buildDots();
    void toolDone(size_t t);
    void dotDone(int i);
    void openBox();
    void closeGift();
    void spray();

    LevelFrame& level_;
    OpeningStages& opening_;
    ClosingValues values_;
    engine::Node* panel5_ = nullptr;
    engine::ParticleSystem* round_ = nullptr;
    engine::ParticleSystem* shineStar_ = nullptr;
    engine::ParticleSystem* shinePart_ = nullptr;
    engine::Node* box_ = nullptr;
    engine::Node* spray_ = nullptr;
};

}  // namespace stage
