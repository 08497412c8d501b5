/*
 * Shows the privacy notice, a few sprites and a web page, and closes it on a tap of the cross.
 * Creating the layer only prepares its name and touch listener; showpolicyBg must follow to put
 * the notice on screen. Closing stores "privacyload" as true, removes the web view and hides the
 * sprites, while the layer itself stays with its parent.
 */
#include "promotion/zephPolicy.h"

#include "promotion/OverlayKit.h"
#include "promotion/OverlayPoll.h"

#ifndef GAME_PRIVACY_URL
#define GAME_PRIVACY_URL "http://127.0.0.1:8765"
#endif

namespace {
constexpr const char* kCloseKey = "privacyload";
constexpr const char* kPagePath = "/privacy-mobile.html";

engine::UserDefault* store() { return engine::UserDefault::instance(); }
}  // namespace

zephPolicy* zephPolicy::createzephPolicy(engine::Menu* menu, engine::Layer* layer) { return create(menu, layer); }

zephPolicy* zephPolicy::create(engine::Menu* menu, engine::Layer* layer) {
    return overlay::initialised(new zephPolicy(), menu, layer);
}

zephPolicy::~zephPolicy() = default;

void zephPolicy::onEnterTransitionDidFinish() {}

bool zephPolicy::init(engine::Menu* menu, engine::Layer*) {
    if (!engine::Layer::init()) return false;
    setName("zephPolicy");
    touchListener = overlay::listenToTouchesBegan(this);
    if (menu) {
        menu->setEnabled(false);
        menu->setVisible(false);
    }
    return true;
}

std::string zephPolicy::privacyPageURL() {
    // The "privacy.url" setting takes the place of the built-in base. Trailing slashes go because
    // kPagePath begins with one: a base ending in two slashes still gets a single slash before the
    // page name.
    std::string base = engine::Platform::instance().setting("privacy.url", GAME_PRIVACY_URL);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + kPagePath;
}

void zephPolicy::showpolicyBg() {
    panel = overlay::addSprite(this, "panel", "privecypolicy/backPenal.png", {480, 320}, 4);
    backdrop = overlay::addSprite(this, "backdrop", "privecypolicy/white.png", {480, 320}, 0);
    // Once a notice has been closed, a notice reopened without resetting the key shows no page.
    if (!store()->getBoolForKey(kCloseKey, false)) addPage();
    closeButton = overlay::addSprite(this, "closeButton", "privecypolicy/cross.png", {926.2f, 45.63f}, 8);
    closeButton->setScale(0.72f);
}

void zephPolicy::addPage() {
    webView = engine::WebView::create();
    webView->setName("webView");
    webView->loadURL(privacyPageURL());
    // Our web view is anchored at its corner; the page's position is meant as its centre, in the panel.
    webView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    webView->setPosition(475.26f, 304.47f);
    webView->setContentSize(engine::Size(800, 400));
    webView->setScalesPageToFit(true);
    addChild(webView, 0);
}

void zephPolicy::loadcookiesBg() {}

bool zephPolicy::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    if (overlay::visibleAndHit(closeButton, point)) close();
    // The touch is not claimed even when it closed the notice, so listeners behind this one still
    // receive it.
    return false;
}

void zephPolicy::close() {
    store()->setBoolForKey(kCloseKey, true);
    if (panel) panel->setVisible(false);
    if (webView) {
        webView->removeFromParent();
        // The removed view may already be freed, so the pointer is cleared; a second close then
        // skips this block.
        webView = nullptr;
    }
    if (closeButton) closeButton->setVisible(false);
    if (backdrop) backdrop->setVisible(false);
}
