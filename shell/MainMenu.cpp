#include "shell/MainMenu.h"

engine::Scene* MainMenu::createScene() { return engine::Scene::create(); }
MainMenu::~MainMenu() = default;
void MainMenu::onEnter() { engine::Layer::onEnter(); }
void MainMenu::onEnterTransitionDidFinish() { engine::Layer::onEnterTransitionDidFinish(); }
bool MainMenu::init() { return engine::Layer::init(); }
bool MainMenu::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
void MainMenu::onTouchMoved(engine::Touch*, engine::Event*) {}
void MainMenu::onTouchEnded(engine::Touch*, engine::Event*) {}
void MainMenu::onTouchCancelled(engine::Touch*, engine::Event*) {}
void MainMenu::onAcceleration(engine::Acceleration*, engine::Event*) {}
void MainMenu::privacyload() {}
void MainMenu::morefunload() {}
void MainMenu::charAni() {}
void MainMenu::clickBtnHandler() {}
void MainMenu::crossBtnHandler() {}
