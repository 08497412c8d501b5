#include "levels/GamePlaySceneLevel1.h"

engine::Scene* GamePlaySceneLevel1::createScene() {
    auto* scene = engine::Scene::createWithPhysics();
    if (auto* layer = create(scene->getPhysicsWorld())) scene->addChild(layer);
    return scene;
}

GamePlaySceneLevel1* GamePlaySceneLevel1::create(engine::PhysicsWorld* world) {
    auto* level = new GamePlaySceneLevel1();
    if (!level->initWithWorld(world)) {
        delete level;
        return nullptr;
    }
    level->autorelease();
    return level;
}

bool GamePlaySceneLevel1::initWithWorld(engine::PhysicsWorld*) {
    if (!engine::Layer::init()) return false;
    setName("GamePlaySceneLevel1");
    return true;
}
