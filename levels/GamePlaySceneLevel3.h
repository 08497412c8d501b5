// Level 3: the shared frame and opening stages; its own stages are still to come.
#pragma once
#include <memory>

#include "levels/SharedStages.h"

class GamePlaySceneLevel3 : public LevelFrame {
public:
    static engine::Scene* createScene();
    static GamePlaySceneLevel3* create(engine::PhysicsWorld* world);
    GamePlaySceneLevel3();

    std::unique_ptr<PieceSet> wand;

protected:
    void buildStages() override;
};
