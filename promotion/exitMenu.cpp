#include "promotion/exitMenu.h"

#include "promotion/OverlayKit.h"
#include "promotion/OverlayPoll.h"

namespace {
constexpr const char* kPopupFile = "exitMenu.csb";
constexpr const char* kDimFile = "Armatures/black.csb";
// Fixed priority of the back-key listener, behind every scene-graph listener.
constexpr int kKeyPriority = 3;
// The roots only; the scene files' own sprites sit higher, above an open banner or more-games page.
constexpr float kGlobalZ = 2;
constexpr double kTouchBackDelay = 1.5;
constexpr double kExitVisibleDelay = 0.1;

engine::UserDefault* store() { return engine::UserDefault::instance(); }

bool isBackKey(engine::KeyCode key) {
    // The device's back key arrives with the escape code.
    return key == engine::KeyCode::KEY_ESCAPE || key == engine::KeyCode::KEY_BACKSPACE;
}
}  // namespace

exitMenu* exitMenu::createExitMenu(engine::Menu* menu, engine::Layer* layer) {
    return overlay::initialised(new exitMenu(), menu, layer);
}

exitMenu* exitMenu::create(engine::Menu* menu, engine::Layer* layer) { return createExitMenu(menu, layer); }

exitMenu::~exitMenu() = default;

void exitMenu::onEnterTransitionDidFinish() {}

// Leaving the stage with its screen (a tap beneath it changed the screen) while shown or while a
// hide's timed writes are still due: those writes would end with the layer, leaving the next screen
// with the popup marked visible and the scene touch off, so they land at once.
void exitMenu::onExit() {
    const bool hideWritesDue = getNumberOfRunningActions() > 0;  // the layer runs nothing else
    if (shown || hideWritesDue) {
        shown = false;
        store()->setBoolForKey("exitVisible", false);
        store()->setBoolForKey("touchState", true);
    }
    engine::Layer::onExit();
}

bool exitMenu::init(engine::Menu* menu, engine::Layer* layer) {
    if (!engine::Layer::init()) return false;
    setName("exitMenu");
    hostMenu = menu;
    hostLayer = layer;
    const bool exitImagesReady = store()->getBoolForKey("downloadExitImageComplete", false);
    touchListener = overlay::listenToTouchesBegan(this);
    if (!exitImagesReady) loadDefault();
    return true;
}

void exitMenu::loadDefault() {
    store()->setBoolForKey("touchState", true);
    shown = false;
    listenToBackKey();
    loadScenes();
    lookUpButtons();
}

void exitMenu::listenToBackKey() {
    keyListener = engine::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](engine::KeyCode k, engine::Event* e) { onKeyReleased(k, e); };
    // Not tied to the layer's place in the tree, but it must not outlive the popup it calls.
    keyListener->setOwner(this);
    engine::Director::instance()->getEventDispatcher()->addEventListenerWithFixedPriority(keyListener, kKeyPriority);
}

void exitMenu::loadScenes() {
    dimNode = overlay::addCentredScene(this, kDimFile, kGlobalZ);
    dimNode->setVisible(false);
    popupNode = overlay::addCentredScene(this, kPopupFile, kGlobalZ);
    timeline = overlay::runParkedTimeline(popupNode, kPopupFile);
}

void exitMenu::lookUpButtons() {
    textNode = engine::requireChild(popupNode, "text");
    yesButton = textNode ? engine::requireChild(textNode, "yes") : nullptr;
    noButton = textNode ? engine::requireChild(textNode, "no") : nullptr;
}

void exitMenu::onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (!isBackKey(key)) return;
    if (shown)
        hideByBackKey();
    else
        show();
}

void exitMenu::show() {
    shown = true;
    if (hostLayer) hostLayer->setScaleY(1.0f);
    store()->setBoolForKey("touchState", false);
    timeline->play("exitIn", false);
    dimNode->setVisible(true);
    store()->setBoolForKey("exitVisible", true);
    if (hostMenu) hostMenu->setEnabled(false);
}

void exitMenu::startHide() {
    shown = false;
    overlay::writeBoolAfter(this, kTouchBackDelay, "touchState", true);
    timeline->play("exitOut", false);
    dimNode->setVisible(false);
}

void exitMenu::hideByBackKey() {
    startHide();
    store()->setBoolForKey("exitVisible", false);
    overlay::writeBoolAfter(this, kExitVisibleDelay, "exitVisible", false);
    if (hostMenu) hostMenu->setEnabled(true);
}

void exitMenu::hideByNo() {
    startHide();
    overlay::writeBoolAfter(this, kExitVisibleDelay, "exitVisible", false);
    if (hostMenu) hostMenu->setEnabled(true);
}

bool exitMenu::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!textNode) return false;
    const engine::Vec2 point = textNode->convertToNodeSpace(touch->getLocation());
    // The buttons are tested wherever the animation left them; off screen they cannot be reached.
    if (overlay::hit(noButton, point)) hideByNo();
    if (overlay::hit(yesButton, point)) endApp();
    return false;
}

void exitMenu::endApp() {
    store()->setBoolForKey("exitVisible", false);
    engine::Director::instance()->end();
    engine::Platform::instance().exitProcess(0);
}

void exitMenu::exitEventHandler() {}
