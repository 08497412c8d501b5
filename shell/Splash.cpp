/*
 * Shows the loading animation for a fixed time and then fades to the main menu. init() clears
 * cached textures, resets stored keys and starts one timed sequence on the layer, whose last step
 * opens the menu. Scene touch is off from showLoading until openMainMenu, and since that flag is
 * stored, both ends of the pair are needed.
 */
#include "shell/Splash.h"

#include "shell/MainMenu.h"
#include "shell/ScreenKit.h"

engine::Scene* Splash::createScene() { return screen::sceneWith(create()); }

Splash* Splash::create() { return screen::initialised(new Splash()); }

Splash::~Splash() = default;

bool Splash::init() {
    if (!engine::Layer::init()) return false;
    setName("Splash");
    engine::TextureCache::instance().removeAllTextures();
    resetPromotionKeys();
    showLoading();
    return true;
}

void Splash::onEnterTransitionDidFinish() {}

// Older promotion keys: the exit popup builds its content only while
// "downloadExitImageComplete" is false, which this reset guarantees at every start.
void Splash::resetPromotionKeys() {
    auto* store = engine::UserDefault::instance();
    for (const char* key :
         {"rulesMetaResponce", "rulesExitMetaResponce", "exitImagePath", "adImagePath", "newImagePath"}) {
        // The text "NULL" is stored, not an empty string, so readers must compare with that word.
        store->setStringForKey(key, "NULL");
    }
    // Keys match by exact text, so this spelling has to stay.
    store->setBoolForKey("laodingImages", true);
    for (const char* key :
         {"downloadAdImageComplete", "downloadExitImageComplete", "downloadThumbImageComplete", "status"}) {
        store->setBoolForKey(key, false);
    }
}

void Splash::showLoading() {
    disableSceneTouch();
    loadingNode = engine::CSLoader::createNode("promotion/loadingSc.csb");
    loadingTimeline = engine::CSLoader::createTimeline("promotion/loadingSc.csb");
    // The timeline must be running on the node before makeLoad plays anything on it.
    loadingNode->runAction(loadingTimeline);
    addChild(loadingNode, 20);
    makeLoad();
}

// The menu opens after 3.0 + 0.5 = 3.5 s, however long loading takes. The sequence belongs to this
// layer and is dropped if the layer leaves early.
void Splash::makeLoad() {
    runAction(engine::Sequence::create(
        engine::CallFunc::create([this] { loadingTimeline->play("loadingAni", true); }),
        engine::DelayTime::create(3.0),
        engine::CallFunc::create([this] { loadingTimeline->play("Empty", false); }),
        engine::DelayTime::create(0.5), engine::CallFunc::create([this] { openMainMenu(); })));
}

void Splash::loadNextScene() {}

void Splash::openMainMenu() {
    enableSceneTouch();
    // The menu is built only after the removal so that its own listeners survive.
    screen::removeAllListeners();
    runScene(MainMenu::createScene());
}
