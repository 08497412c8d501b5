#include "levels/GamePlaySceneLevel4.h"

engine::Scene* GamePlaySceneLevel4::createScene() {
    auto* scene = engine::Scene::createWithPhysics();
    if (auto* layer = create(scene->getPhysicsWorld())) scene->addChild(layer);
    return scene;
}

GamePlaySceneLevel4* GamePlaySceneLevel4::create(engine::PhysicsWorld* world) {
    auto* level = new GamePlaySceneLevel4();
    if (!level->initWithWorld(world)) {
        delete level;
        return nullptr;
    }
    level->autorelease();
    return level;
}

bool GamePlaySceneLevel4::initWithWorld(engine::PhysicsWorld*) {
    if (!engine::Layer::init()) return false;
    setName("GamePlaySceneLevel4");
    return true;
}
