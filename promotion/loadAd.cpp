/*
 * Covers a host layer with a loading screen while an advert loads, then shows the advert and takes
 * the screen away. The screen ends either when the bar's timed sequence runs out or when
 * onCloseReturn arrives while "isOnLoading" is still true. Both ways set "BigBannerload" to true
 * and give the menu back through removeLoadingScreen. Start with loadInterAd, which sets the host
 * that showImage builds on.
 */
#include "promotion/loadAd.h"

#include "promotion/Root.h"

namespace {

engine::UserDefault* store() { return engine::UserDefault::instance(); }

constexpr int kBackdropZ = 33;
constexpr int kStripZ = 3;
constexpr int kBarZ = 5;

}  // namespace

void loadAd::loadInterAd(engine::Layer* layer, engine::Menu* menu) {
    hostLayer = layer;
    hostMenu = menu;
    showImage();
}

void loadAd::showImage() {
    using namespace engine;
    const Size visible = Director::instance()->getVisibleSize();
    // Centred across, 34 percent of the height below the middle: a 960 by 640 view gives (480,
    // 102.4).
    barPosition = Vec2(visible.width * 0.5f, visible.height * 0.5f + visible.height * (-34) / 100);

    // The strip and the bar stand on the backdrop, so removing the backdrop takes the whole screen away.
    loadingBackdrop = Sprite::create("promotion/Adloading/bg.png");
    loadingBackdrop->setAnchorPoint(Vec2(0, 0));
    loadingBackdrop->setPosition(Vec2(0, 0));
    hostLayer->addChild(loadingBackdrop, kBackdropZ);

    loadingStrip = Sprite::create("promotion/Adloading/strip.png");
    loadingStrip->setPosition(barPosition);
    loadingBackdrop->addChild(loadingStrip, kStripZ);

    progressBar = ProgressTimer::create(Sprite::create("promotion/Adloading/bar.png"));
    progressBar->setType(ProgressTimer::Type::BAR);
    progressBar->setMidpoint(Vec2(0, 0));
    progressBar->setBarChangeRate(Vec2(1, 0));
    progressBar->setPercentage(0);
    progressBar->setPosition(barPosition);
    loadingBackdrop->addChild(progressBar, kBarZ);

    store()->setBoolForKey("BigBannerload", false);
    store()->setBoolForKey("isOnLoading", true);
    if (hostMenu) hostMenu->setEnabled(false);
    Root::instance()->loadAds(2);
    hostLayer->setScaleY(1.0f);

    store()->setIntegerForKey("load", 1);
    const int useCase = store()->getIntegerForKey("useCase", 2);
    // "load" was written as 1 just above, so the bar fills in one second after its one-second
    // wait.
    const int loadSeconds = store()->getIntegerForKey("load", 5);
    const int showSeconds = store()->getIntegerForKey("show", 1);
    // For other values no timer starts, and the screen stays until onCloseReturn.
    if (useCase != 1 && useCase != 2) return;

    progressBar->runAction(Sequence::create(
        DelayTime::create(1.0), ProgressTo::create(loadSeconds, 100),
        CallFunc::create([] { store()->setBoolForKey("isOnLoading", false); }),
        CallFunc::create([] { log("i am back form hell"); }), DelayTime::create(0.2), CallFunc::create([this] {
            removeLoadingScreen();
            store()->setBoolForKey("BigBannerload", true);
        })));
    // Runs on the host, not on the bar, so removing the loading screen does not cancel it. With
    // "show" at 1 the advert comes after two seconds, just as the bar fills.
    hostLayer->runAction(Sequence::create(DelayTime::create(showSeconds + 1),
                                          CallFunc::create([] { Root::instance()->showAds(2); })));
}

void loadAd::removeLoadingScreen() {
    if (loadingBackdrop) {
        loadingBackdrop->removeFromParentAndCleanup(true);
        loadingBackdrop = nullptr;
        loadingStrip = nullptr;
        progressBar = nullptr;
    }
    if (hostMenu) hostMenu->setEnabled(true);
}

void loadAd::onCloseReturn() {
    engine::log("i am called onCloseReturn");
    // Once the bar's sequence has cleared the flag, that sequence finishes the removal itself.
    if (!store()->getBoolForKey("isOnLoading", false)) return;
    store()->setBoolForKey("BigBannerload", true);
    store()->setBoolForKey("isOnLoading", false);
    engine::log("i am called onCloseReturn : removing the loading screen");
    removeLoadingScreen();
}

void loadAd::returnFromAD() { engine::log("i am called returnFromAD"); }
