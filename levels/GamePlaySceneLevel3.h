// The washroom: after the shared opening stages the player scrubs the floor with four tools
// (cleaner, brush, shower, wiper), cleans the basin, the commode and the tub in their close-ups
// with the cleaner, the brush and the shower, decorates three spots from the decoration picker,
// and closes with the shared closing stages.
#pragma once
#include <array>
#include <memory>

#include "levels/DecorationPicker.h"
#include "levels/SharedStages.h"

class GamePlaySceneLevel3 : public LevelScene<GamePlaySceneLevel3> {
public:
    GamePlaySceneLevel3() : LevelScene(3) {}

    // The washroom's numbered stage gates. Gate 0 (btn1) and gates 3 to 6 (the floor tools under
    // btn2 to btn5) are the frame's tray gates, gates 1 and 2 the opening stages' object gates;
    // the fixtures use 7 to 21 (per fixture: its tap, its three tools, its tick), the decoration's
    // tick 25. A carried tool's drag flag is its DragTool's own.
    static constexpr int kBasinGate = 7, kCommodeGate = 12, kTubGate = 17, kDecorationTickGate = 25;
    std::array<Gate, 30> gates{};
    Gate& gate(int g);

    std::unique_ptr<stage::DecorationPicker> decoration;
    std::array<std::unique_ptr<stage::DragTool>, 4> floorTools;                    // cleaner, brush, shower, wiper
    std::array<std::array<std::unique_ptr<stage::DragTool>, 3>, 3> fixtureTools;  // [basin, commode, tub][tool]

protected:
    void prepareNodes() override;
    stage::OpeningValues openingValues() override;
    stage::ClosingValues closingValues() override;
    void buildOwnStages() override;
    void fillTouchChains() override;

private:
    // Where and how a scrubbing tool is used: on the floor or in one fixture's close-up.
    struct ToolUse {
        Gate* gate;
        engine::Node* button;
        engine::Node* area;
        engine::ActionTimeline* timeline;  // the one that holds the button's hint
        engine::Vec2 hand;
        std::function<void()> hint;
        LevelFrame::ScrubLayers layers;
        std::function<void()> onDone;
    };
    stage::DragTool::Setup toolSetup(int t, const ToolUse& use);
    void buildFloor();
    void buildFixtures();
    void buildDecoration();

    void floorToolDone(int t);
    void openFixture(int f);
    void fixtureToolDone(int f, int k);
    void fixtureConfirmed(int f);
    // The cleaner turns to its wet picture over the dirt and back to the dry one off it, where its
    // drops and every sound stop.
    void cleanerOver(engine::Node* area);

    engine::Node* cleaner_ = nullptr;
    engine::ParticleSystem* dropPart_ = nullptr;
    engine::ParticleSystem* dustPart1_ = nullptr;
    std::array<engine::Node*, 3> fixtureTargets_{};  // the tap targets: clean basin, commode, tub
};
