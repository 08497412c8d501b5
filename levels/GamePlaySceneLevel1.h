// Level 1 scene.
#pragma once
#include "engine/engine.h"
#include "shell/Music.h"

class GamePlaySceneLevel1 : public engine::Layer, public Music {
public:
    static engine::Scene* createScene();
    static GamePlaySceneLevel1* create(engine::PhysicsWorld* world);
    bool initWithWorld(engine::PhysicsWorld* world);
    std::string getDescription() const override { return "GamePlaySceneLevel1"; }
};
