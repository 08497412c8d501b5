// Level 4 scene.
#pragma once
#include "engine/engine.h"
#include "shell/Music.h"

class GamePlaySceneLevel4 : public engine::Layer, public Music {
public:
    static engine::Scene* createScene();
    static GamePlaySceneLevel4* create(engine::PhysicsWorld* world);
    bool initWithWorld(engine::PhysicsWorld* world);
    std::string getDescription() const override { return "GamePlaySceneLevel4"; }
};
