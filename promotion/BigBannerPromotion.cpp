#include "promotion/BigBannerPromotion.h"

#include "promotion/OverlayPoll.h"
#include "promotion/Promotion.h"
#include "promotion/Root.h"

namespace {
constexpr const char* kSceneFile = "promotion/BigBannerland.csb";
constexpr const char* kCloseKey = "BigBannerCross";
// The close button sits lower on screen than in the scene file.
constexpr float kCloseButtonDrop = 90.f;

engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
}  // namespace

BigBannerPromotion* BigBannerPromotion::scene(int a, int b) {
    auto* banner = new BigBannerPromotion(a, b);
    banner->autorelease();
    return banner;
}

BigBannerPromotion::BigBannerPromotion(int, int) {
    setName("BigBannerPromotion");
    touchPoint = engine::Vec2();
    (void)engine::Layer::init();
    createAllListener();
    initGame();
}

BigBannerPromotion::~BigBannerPromotion() = default;

void BigBannerPromotion::onEnter() { engine::Layer::onEnter(); }
void BigBannerPromotion::onEnterTransitionDidFinish() {}
void BigBannerPromotion::onExit() { engine::Layer::onExit(); }

void BigBannerPromotion::createAllListener() {
    overlay::listenToAllTouches(this);
}

void BigBannerPromotion::initGame() {
    engine::log("21.1");
    Root::getInstance()->hideAds(1);
    Promotion::getInstance()->callForLinks();
    // A close written by an earlier banner (or an earlier run) must not end this banner's wait.
    store()->setBoolForKey(kCloseKey, false);

    rootNode = overlay::addCentredScene(this, kSceneFile, 3);
    timeline = overlay::runParkedTimeline(rootNode, kSceneFile);
    timeline->play("ShowAdd", false);
    engine::log("21.2");

    closeButton = engine::requireChild(rootNode, "cross");
    if (closeButton) closeButton->setPositionY(closeButton->getPositionY() - kCloseButtonDrop);
    pictureNode = engine::requireChild(rootNode, "white");

    bannerReady = store()->getBoolForKey("downloadBigBanner", false);
    if (bannerReady) {
        if (auto* picture = dynamic_cast<engine::Sprite*>(pictureNode))
            picture->setTexture(store()->getStringForKey("ImagePathgameName1.png", ""));
    }
    engine::log("21.3");
    returnfromAdCheck();
}

void BigBannerPromotion::returnfromAdCheck() {
    if (store()->getBoolForKey("BigBannerload", false)) return;
    overlay::runAfter(this, overlay::kPollInterval, [this] { returnfromAdCheck(); });
}

void BigBannerPromotion::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    touchPoint = rootNode->convertToNodeSpace(touches.front()->getLocation());
    engine::log("21.4");
    playEffect("sounds/selection.mp3");
    if (overlay::visibleAndHit(closeButton, touchPoint)) closeBanner();
    if (overlay::visibleAndHit(pictureNode, touchPoint)) openPromotedGame();
}

void BigBannerPromotion::closeBanner() {
    engine::log("21.5");
    store()->setBoolForKey(kCloseKey, true);
    overlay::writeBoolAfter(this, 0.5, "touchState", true);
    timeline->play("Empty", false);
    Root::getInstance()->loadAds(1);
    Root::getInstance()->showAds(1);
}

void BigBannerPromotion::openPromotedGame() {
    // While the exit popup is up the player is deciding whether to leave, not shopping.
    if (store()->getBoolForKey("exitVisible", false)) return;
    if (!bannerReady) return;
    const std::string link = store()->getStringForKey("BiggBannerlinkget0", "");
    engine::log("21.6");
    if (!link.empty()) engine::Platform::instance().openURL(link);
}

void BigBannerPromotion::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!touches.empty()) touchPoint = touches.front()->getLocation();
}

void BigBannerPromotion::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!touches.empty()) touchPoint = touches.front()->getLocation();
}

void BigBannerPromotion::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}
