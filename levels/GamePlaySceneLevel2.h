// Level 2: the shared frame and opening stages; its own stages are still to come.
#pragma once
#include <memory>

#include "levels/SharedStages.h"

class GamePlaySceneLevel2 : public LevelFrame {
public:
    static engine::Scene* createScene();
    static GamePlaySceneLevel2* create(engine::PhysicsWorld* world);
    GamePlaySceneLevel2();

    std::unique_ptr<PieceSet> wand;

protected:
    void buildStages() override;
};
