#include "levels/GamePlaySceneLevel3.h"

engine::Scene* GamePlaySceneLevel3::createScene() {
    auto* scene = engine::Scene::createWithPhysics();
    if (auto* layer = create(scene->getPhysicsWorld())) scene->addChild(layer);
    return scene;
}

GamePlaySceneLevel3* GamePlaySceneLevel3::create(engine::PhysicsWorld* world) {
    auto* level = new GamePlaySceneLevel3();
    if (!level->initWithWorld(world)) {
        delete level;
        return nullptr;
    }
    level->autorelease();
    return level;
}

bool GamePlaySceneLevel3::initWithWorld(engine::PhysicsWorld*) {
    if (!engine::Layer::init()) return false;
    setName("GamePlaySceneLevel3");
    return true;
}
