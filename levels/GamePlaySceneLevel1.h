// The room: after the shared opening stages the player patches and stitches a curtain, breaks two
// ice blocks and frees two fish, assembles and decorates a lamp, mends a mirror, wipes three dusty
// areas, paints over a crack, and closes with the shared closing stages.
#pragma once
#include <memory>

#include "levels/SharedStages.h"

class GamePlaySceneLevel1 : public LevelScene<GamePlaySceneLevel1> {
public:
    GamePlaySceneLevel1() : LevelScene(1) {}

    // Curtain
    Gate patchGate = 0, patchTickGate = 0;
    int32_t needleCount = 0;
    std::unique_ptr<stage::DragTool> patch;
    std::unique_ptr<stage::TapSeries> needle;
    std::unique_ptr<stage::DesignGrid> grid;
    stage::DesignGrid::Use patchCells, lampCells;
    // Ice and fish
    std::unique_ptr<stage::PieceSet> hammerHits[2];
    Gate fishGate[2] = {0, 0};
    std::unique_ptr<stage::DragTool> fish[2];
    // Lamp and mirror
    Gate place3Gate = 0, lampTickGate = 0, brokenMirrorGate = 0, mirrorTickGate = 0;
    std::unique_ptr<stage::PieceSet> lamp, mirror;
    // Cloth and crack
    Gate clothGate[3] = {0, 0, 0};
    std::unique_ptr<stage::DragTool> cloth[3];
    Gate paintBrushGate = 0;
    std::unique_ptr<stage::DragTool> paintBrush;

protected:
    void prepareNodes() override;
    stage::OpeningValues openingValues() override;
    stage::ClosingValues closingValues() override;
    void buildOwnStages() override;
    void fillTouchChains() override;

private:
    void buildCurtain();
    void buildIce();
    void buildFish();
    void buildLamp();
    void buildMirror();
    void buildCloth();
    void buildPaint();

    void openCurtain();
    void patchPlaced();
    void stitched(int k);
    void patchPicked(int n);
    void patchConfirmed();
    void openIce();
    void hammerHit(int block, int k);
    void fishIn(int f);
    void openLamp();
    void lampPicked(int n);
    void lampConfirmed();
    void openMirror();
    void mirrorConfirmed();
    void clothDone(int area);
    void paintDone();
    // The taps that open a close-up: the finger trail stopped and the hand pointer hidden first.
    void openCloseUp(const PanelOpening& closeUp, std::function<void()> armed);

    engine::Node* bg2_ = nullptr;
    engine::Node* brokenMirror_ = nullptr;
    engine::Node* place3_ = nullptr;
    engine::ActionTimeline* aquarium_ = nullptr;
};
