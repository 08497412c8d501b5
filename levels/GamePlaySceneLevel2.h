// The kitchen: after the shared opening stages the player mends a cracked wall (water into the bowl,
// mortar mixed, filled in and smoothed, a wall pattern chosen), nails and hammers a cabinet hinge,
// empties and cleans the fridge, washes three plates, dusts the cabinet, and closes with the shared
// closing stages. A wall clock turns for as long as the kitchen is shown.
#pragma once
#include <memory>
#include <vector>

#include "levels/SharedStages.h"

class GamePlaySceneLevel2 : public LevelScene<GamePlaySceneLevel2> {
public:
    GamePlaySceneLevel2() : LevelScene(2) {}

    static constexpr int kPlates = 3;
    static constexpr int kFridgeItems = 6;

    // Wall
    Gate jugGate = 0, spoonMixGate = 0, mixTickGate = 0, spoonScoopGate = 0, spoonFillGate = 0,
         spoonSmoothGate = 0, wallTickGate = 0;
    std::unique_ptr<stage::DragTool> jug, spoonFill, spoonSmooth;
    std::unique_ptr<stage::DesignGrid> grid;
    stage::DesignGrid::Use wallCells;
    // Hinge
    Gate hingeTickGate = 0;
    int32_t hammerRound = 0;
    std::unique_ptr<stage::PieceSet> nails;
    std::unique_ptr<stage::TapSeries> hammer;
    // Fridge
    Gate fridgeDoorGate = 0, fridgeBinGate = 0, fridgeSprayGate = 0, fridgeSpongeGate = 0, fridgeTickGate = 0;
    std::unique_ptr<stage::PieceSet> fridgeItems;
    std::unique_ptr<stage::DragTool> fridgeSpray, fridgeSponge;
    // Plates and cabinet; the cloth's gate also serves the spray that ends the level.
    Gate plateSpongeGate[kPlates] = {0, 0, 0}, rinseGate[kPlates] = {0, 0, 0}, platesTickGate = 0;
    int32_t plateIndex = 0;
    std::unique_ptr<stage::DragTool> plateSponge[kPlates];
    Gate clothGate = 0;
    std::unique_ptr<stage::DragTool> cloth;

    // Never called by the kitchen: the grid table stays empty.
    void gridFun();
    void gridFunOut();
    void onScreenShot();

protected:
    void prepareNodes() override;
    stage::OpeningValues openingValues() override;
    stage::ClosingValues closingValues() override;
    void buildOwnStages() override;
    void fillTouchChains() override;

private:
    void prepareKitchenNodes();
    void startClock();
    void buildWall();
    void buildHinge();
    void buildFridge();
    void buildPlates();
    void buildCloth();

    // 0.5 s after a tap the main timeline plays the step's animation once.
    Steps afterTap(const std::string& animation);
    void openWall();
    void jugPoured();
    void mixMortar();
    void mixConfirmed();
    void scoopMortar();
    void crackFilled();
    void wallSmoothed();
    void wallPicked(int n);
    void wallConfirmed();
    void openHinge();
    void hammerTap(int r);
    void openFridge();
    void openFridgeBin();
    void fridgeItemBinned(int k);
    void fridgeSprayed();
    void fridgeWiped();
    void fridgeConfirmed();
    void plateScrubbed();
    LevelFrame::BeganTest rinseTap();
    void rinse(int p);
    void platesConfirmed();
    void cabinetDusted();
    LevelFrame::BeganTest sprayNotYet();
    void hideTray();

    engine::Node* wallPatternNode_ = nullptr;
    engine::Node* cement_ = nullptr;
    engine::Node* fridgeDoor_ = nullptr;
    engine::Node* fridgeBin_ = nullptr;
    engine::Sprite* fridgeItemDrop_ = nullptr;
    engine::Node* plate_ = nullptr;
    engine::Node* plateSoap_ = nullptr;
    engine::Node* tap_ = nullptr;
    engine::ParticleSystem* washedPart_ = nullptr;
    engine::ParticleSystem* dustPart_ = nullptr;
    std::vector<engine::Node*> gridNodes_;
    bool cabinetDusted_ = false;
};
