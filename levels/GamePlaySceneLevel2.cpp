#include "levels/GamePlaySceneLevel2.h"

engine::Scene* GamePlaySceneLevel2::createScene() {
    auto* scene = engine::Scene::createWithPhysics();
    if (auto* layer = create(scene->getPhysicsWorld())) scene->addChild(layer);
    return scene;
}

GamePlaySceneLevel2* GamePlaySceneLevel2::create(engine::PhysicsWorld* world) {
    auto* level = new GamePlaySceneLevel2();
    if (!level->initWithWorld(world)) {
        delete level;
        return nullptr;
    }
    level->autorelease();
    return level;
}

bool GamePlaySceneLevel2::initWithWorld(engine::PhysicsWorld*) {
    if (!engine::Layer::init()) return false;
    setName("GamePlaySceneLevel2");
    return true;
}
