#include "shell/GamePlaySceneSelection.h"

engine::Scene* GamePlaySceneSelection::createScene() { return engine::Scene::create(); }
GamePlaySceneSelection::~GamePlaySceneSelection() = default;
void GamePlaySceneSelection::onEnter() { engine::Layer::onEnter(); }
void GamePlaySceneSelection::onEnterTransitionDidFinish() { engine::Layer::onEnterTransitionDidFinish(); }
bool GamePlaySceneSelection::init() { return engine::Layer::init(); }
bool GamePlaySceneSelection::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
void GamePlaySceneSelection::onTouchMoved(engine::Touch*, engine::Event*) {}
void GamePlaySceneSelection::onTouchEnded(engine::Touch*, engine::Event*) {}
void GamePlaySceneSelection::onTouchCancelled(engine::Touch*, engine::Event*) {}
void GamePlaySceneSelection::onAcceleration(engine::Acceleration*, engine::Event*) {}
void GamePlaySceneSelection::loadBigBanner() {}
void GamePlaySceneSelection::moreappCheck() {}
