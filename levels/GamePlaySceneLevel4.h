// The garden: after the shared opening stages the player cleans the floor with a brush, a wiper and
// a grass cutter, digs, seeds and waters three holes, mends the chair, lays the table cloth, makes
// the fisher fountain run, decorates the chair, the table and the cloth from the decoration picker,
// and closes with the shared closing stages. The garden shows no next button: it is the last level.
#pragma once
#include <memory>

#include "levels/DecorationPicker.h"
#include "levels/SharedStages.h"

class GamePlaySceneLevel4 : public LevelScene<GamePlaySceneLevel4> {
public:
    GamePlaySceneLevel4() : LevelScene(4) {}

    // Unused by the stages: the grid on the current page of the current category, and the grid
    // put away with its thumbnails.
    void gridFun();
    void gridFunOut();

    std::unique_ptr<stage::DecorationPicker> decoration;

    // Seed planting: the digger, the seed bag and the watering tool, three taps each.
    std::unique_ptr<stage::TapSeries> digging, seeding, watering;
    // Chair, table cloth and the fisher fountain.
    std::unique_ptr<stage::PieceSet> chair, cloth;
    std::unique_ptr<stage::TapSeries> fisherTaps;
    Gate brokenChairGate = 0, pipeGate = 0;
    // The tick button is one node; each confirmation has its own gate.
    Gate chairTickGate = 0, clothTickGate = 0, fisherTickGate = 0, decorationTickGate = 0;
    // The step last tapped in the current tap series (0-based).
    int32_t tapStep = 0;

protected:
    void prepareNodes() override;
    stage::OpeningValues openingValues() override;
    stage::ClosingValues closingValues() override;
    void buildOwnStages() override;
    void fillTouchChains() override;

private:
    struct PlantingTool;

    void buildSeedPlanting();
    void buildChairAndCloth();
    void buildDecoration();

    void openBed();
    void planted(const PlantingTool& tool, int k);
    void openChair();
    void chairConfirmed();
    void clothConfirmed();
    void fisherTapped(int l);
    void pipeTapped();
    void fisherConfirmed();

    engine::Node* chairBroken_ = nullptr;
    engine::Node* tableCloth_ = nullptr;
    engine::Node* fisher_ = nullptr;
    engine::Node* fisherHand_ = nullptr;  // "handd", the fisher's own hint hand
    engine::Node* pipe_ = nullptr;
};
