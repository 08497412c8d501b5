#include "shell/LevelUp.h"

LevelUp* LevelUp::createLevelUp(engine::Menu* menu, engine::Layer* layer, int level) {
    return create(menu, layer, level);
}
LevelUp* LevelUp::create(engine::Menu* menu, engine::Layer* layer, int level) {
    auto* popup = new LevelUp();
    if (!popup->init(menu, layer, level)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}
LevelUp::~LevelUp() = default;
void LevelUp::onEnterTransitionDidFinish() {}
bool LevelUp::onTouchBegan(engine::Touch*, engine::Event*) { return false; }
bool LevelUp::init(engine::Menu*, engine::Layer* layer, int lvl) {
    if (!engine::Layer::init()) return false;
    hostLayer = layer;
    level = lvl;
    return true;
}
void LevelUp::showLevel() {}
engine::Node* LevelUp::returnAppppromotion() { return moreGamesButton; }
void LevelUp::returncapture() {}
void LevelUp::runSceneNumber(int) {}
void LevelUp::moreappCheck() {}
void LevelUp::returnnext() {}
void LevelUp::removeNextBtn() {}
void LevelUp::GameDoneBg() {}
