/*
 * Shows a full-screen banner for one promoted game and handles its taps. The whole page is built
 * inside the constructor: buildPromotionPage installs the touch listener and then calls initGame,
 * which loads the scene, finds the nodes and reads the stored download state. A tap on the cross
 * writes the close key that the host polls; a tap on the picture opens the stored link. The
 * picture reflects what the store held when the page was built, the link what it holds at the tap.
 */
#include "promotion/BigBannerPromotion.h"

#include "promotion/OverlayKit.h"
#include "promotion/OverlayPoll.h"
#include "promotion/Promotion.h"
#include "promotion/Root.h"

namespace {
constexpr const char* kSceneFile = "promotion/BigBannerland.csb";
constexpr const char* kCloseKey = "BigBannerCross";
// The close button sits lower on screen than in the scene file.
constexpr float kCloseButtonDrop = 90.f;

engine::UserDefault* store() { return engine::UserDefault::instance(); }
}  // namespace

BigBannerPromotion* BigBannerPromotion::scene(int a, int b) {
    return overlay::autoreleased(new BigBannerPromotion(a, b));
}

BigBannerPromotion::BigBannerPromotion(int, int) {
    touchPoint = engine::Vec2();
    overlay::buildPromotionPage(this, "BigBannerPromotion");
}

BigBannerPromotion::~BigBannerPromotion() = default;

void BigBannerPromotion::onEnterTransitionDidFinish() {}

void BigBannerPromotion::createAllListener() { overlay::listenToAllTouches(this); }

void BigBannerPromotion::initGame() {
    engine::log("21.1");
    Root::instance()->hideAds(1);
    Promotion::instance()->callForLinks();
    // A close written by an earlier banner (or an earlier run) must not end this banner's wait.
    store()->setBoolForKey(kCloseKey, false);
    loadScene();
    engine::log("21.2");
    // Has to follow the clearing of the close key: with no cross in the scene this step sets the
    // key to true, and clearing it afterwards would leave the host waiting.
    lookUpNodes();
    // Read once per page, so a download that finishes later changes neither the picture nor the
    // link check of this banner.
    bannerReady = store()->getBoolForKey("downloadBigBanner", false);
    // Index 1 is the landscape picture: Promotion queues portrait then landscape, so this key
    // holds the path of gameName1.jpg although the key itself ends in .png.
    if (bannerReady) overlay::showStoredPicture(pictureNode, "ImagePathgameName1.png");
    engine::log("21.3");
    returnfromAdCheck();
}

void BigBannerPromotion::loadScene() {
    const overlay::PromotionPage page = overlay::addPromotionPage(this, kSceneFile, "ShowAdd");
    rootNode = page.root;
    timeline = page.timeline;
}

void BigBannerPromotion::lookUpNodes() {
    closeButton = engine::requireChild(rootNode, "cross");
    if (overlay::closeButtonOrClosed(closeButton, kCloseKey, "the banner",
                                     std::string("no node \"cross\" in ") + kSceneFile))
        closeButton->setPositionY(closeButton->getPositionY() - kCloseButtonDrop);
    pictureNode = engine::requireChild(rootNode, "white");
}

// Reads the flag once and, while it is false, schedules itself again as an action of this layer; a
// true flag ends the chain.
void BigBannerPromotion::returnfromAdCheck() {
    if (store()->getBoolForKey("BigBannerload", false)) return;
    overlay::runAfter(this, overlay::kPollInterval, [this] { returnfromAdCheck(); });
}

void BigBannerPromotion::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!overlay::firstTouchIn(touches, rootNode, touchPoint)) return;
    engine::log("21.4");
    playEffect("sounds/selection.mp3");
    // Both tests run for every touch: one tap may close the banner and then open the game.
    if (overlay::visibleAndHit(closeButton, touchPoint)) closeBanner();
    if (overlay::visibleAndHit(pictureNode, touchPoint)) openPromotedGame();
}

void BigBannerPromotion::closeBanner() {
    engine::log("21.5");
    // The host learns of the close at its next poll, so up to 2 seconds can pass before it reacts.
    store()->setBoolForKey(kCloseKey, true);
    overlay::giveSceneTouchBackAfterClose(this);
    timeline->play("Empty", false);
    overlay::askForAdvertisingAgain();
}

void BigBannerPromotion::openPromotedGame() {
    // While the exit popup is up the player is deciding whether to leave, not shopping.
    if (store()->getBoolForKey("exitVisible", false)) return;
    if (!bannerReady) return;
    const std::string link = store()->getStringForKey("BiggBannerlinkget0", "");
    engine::log("21.6");
    if (!link.empty()) engine::Platform::instance().openURL(link);
}

// Stores the unconverted location, while touch-began stores a point in rootNode's space. Hit tests
// run only in touch-began, right after it has rewritten touchPoint.
void BigBannerPromotion::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    overlay::noteFirstTouch(touches, touchPoint);
}

void BigBannerPromotion::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    overlay::noteFirstTouch(touches, touchPoint);
}

void BigBannerPromotion::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}
