// Level 4: the shared frame and opening stages; its own stages are still to come.
#pragma once
#include <memory>

#include "levels/SharedStages.h"

class GamePlaySceneLevel4 : public LevelFrame {
public:
    static engine::Scene* createScene();
    static GamePlaySceneLevel4* create(engine::PhysicsWorld* world);
    GamePlaySceneLevel4();

    std::unique_ptr<PieceSet> wand;

protected:
    void buildStages() override;
};
