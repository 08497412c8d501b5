/*
 * Shows a page of promoted games whose thumbnails open stored links. Construction does all the
 * setup: buildPromotionPage adds the touch listener, then initGame requests the list, loads the
 * scene, finds the nodes and puts downloaded pictures on them. Each touch-began is tested against
 * the close, next and back buttons and then the thumbnails. Pictures and links reach the page only
 * through UserDefault keys that Promotion writes, and the close goes back to the host through a
 * key as well.
 */
#include "promotion/GamePlay.h"

#include "promotion/OverlayKit.h"
#include "promotion/OverlayPoll.h"
#include "promotion/Promotion.h"
#include "promotion/Root.h"

namespace {
constexpr const char* kSceneFile = "promotion/moreappPromotionland.csb";
constexpr const char* kCloseKey = "MoreAppClick";
// Thumbnails from this index on skip an empty link; the ones before pass it to the opener.
constexpr int kFirstThumbnailCheckingLink = 8;

engine::UserDefault* store() { return engine::UserDefault::instance(); }
}  // namespace

GamePlay* GamePlay::scene(int a, int b) { return overlay::autoreleased(new GamePlay(a, b)); }

GamePlay::GamePlay(int, int) {
    touchPoint = engine::Vec2();
    overlay::buildPromotionPage(this, "GamePlay");
}

GamePlay::~GamePlay() = default;

void GamePlay::onEnterTransitionDidFinish() {}

void GamePlay::createAllListener() { overlay::listenToAllTouches(this); }

// Unlike the banner, this page does not clear its own close key; openMoreGamesPage does so before
// it builds the page.
void GamePlay::initGame() {
    engine::log("31.1");
    Promotion::instance()->callforMoreApps();
    Root::instance()->hideAds(1);
    loadScene();
    lookUpNodes();
    // One snapshot rules both pictures and links: while it is false the scene file's own
    // thumbnails stay and taps on them do nothing, even if a download completes while the page is
    // open.
    picturesReady = store()->getBoolForKey("downloadmoreapps", false);
    engine::log("check 99 : %d", picturesReady ? 1 : 0);
    if (picturesReady) showDownloadedPictures();
    engine::log("31.2");
}

void GamePlay::loadScene() {
    const overlay::PromotionPage page = overlay::addPromotionPage(this, kSceneFile, "showScreen");
    rootNode = page.root;
    timeline = page.timeline;
}

void GamePlay::lookUpNodes() {
    closeButton = engine::requireChild(rootNode, "crossbtn");
    overlay::closeButtonOrClosed(closeButton, kCloseKey, "the more-games page",
                                 std::string("no node \"crossbtn\" in ") + kSceneFile);
    nextButton = engine::requireChild(rootNode, "nextbtn");
    backButton = engine::requireChild(rootNode, "backbtn");
    for (int i = 0; i < kThumbnailCount; ++i)
        thumbnails[size_t(i)] = engine::requireChild(rootNode, "exitAd_" + std::to_string(i));
}

void GamePlay::showDownloadedPictures() {
    // Keys must match those written by downloadImageMoreAppFromUrl; thumbnail 3 reads
    // "ImagePathmoregameName3.jpg".
    for (int i = 0; i < kThumbnailCount; ++i)
        overlay::showStoredPicture(thumbnails[size_t(i)], "ImagePathmoregameName" + std::to_string(i) + ".jpg");
}

void GamePlay::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!overlay::firstTouchIn(touches, rootNode, touchPoint)) return;
    engine::log("check internet : %d", picturesReady ? 1 : 0);
    // Every test runs for every touch: one tap may both close the page and open a game.
    if (overlay::visibleAndHit(closeButton, touchPoint)) closePage();
    if (overlay::visibleAndHit(nextButton, touchPoint)) timeline->play("nextScreen", false);
    // Going back replays the animation the page opened with.
    if (overlay::visibleAndHit(backButton, touchPoint)) timeline->play("showScreen", false);
    openTappedThumbnails();
}

void GamePlay::closePage() {
    engine::log("31.3");
    // Hosts see only this key. The remaining steps restore advertising and scene touches and play
    // the leaving animation on this layer, which has to stay in the scene for the delayed touch
    // write to happen.
    store()->setBoolForKey(kCloseKey, true);
    overlay::askForAdvertisingAgain();
    overlay::giveSceneTouchBackAfterClose(this);
    timeline->play("Empty", false);
}

void GamePlay::openTappedThumbnails() {
    if (!picturesReady) return;
    // The loop does not stop at a hit, so visible thumbnails that overlap at the point each open
    // their link.
    for (int i = 0; i < kThumbnailCount; ++i)
        if (overlay::visibleAndHit(thumbnails[size_t(i)], touchPoint)) openThumbnailLink(i);
}

void GamePlay::openThumbnailLink(int index) {
    const std::string link = store()->getStringForKey("moregamelinkget" + std::to_string(index), "");
    engine::log("31.4");
    // With no stored link, a tap on thumbnail 7 still reaches openURL with an empty string, while
    // a tap on thumbnail 8 ends here.
    if (link.empty() && index >= kFirstThumbnailCheckingLink) return;
    // An empty link goes to the opener, which refuses anything that is not a web or store link.
    engine::Platform::instance().openURL(link);
}

void GamePlay::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    overlay::noteFirstTouch(touches, touchPoint);
}

void GamePlay::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    overlay::noteFirstTouch(touches, touchPoint);
}

void GamePlay::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}
