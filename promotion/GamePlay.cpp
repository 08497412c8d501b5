#include "promotion/GamePlay.h"

#include "promotion/OverlayPoll.h"
#include "promotion/Promotion.h"
#include "promotion/Root.h"

namespace {
constexpr const char* kSceneFile = "promotion/moreappPromotionland.csb";
constexpr const char* kCloseKey = "MoreAppClick";
// Thumbnails from this index on skip an empty link; the ones before pass it to the opener.
constexpr int kFirstThumbnailCheckingLink = 8;

engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
}  // namespace

GamePlay* GamePlay::scene(int a, int b) {
    auto* page = new GamePlay(a, b);
    page->autorelease();
    return page;
}

GamePlay::GamePlay(int, int) {
    setName("GamePlay");
    touchPoint = engine::Vec2();
    (void)engine::Layer::init();
    createAllListener();
    initGame();
}

GamePlay::~GamePlay() = default;

void GamePlay::onEnter() { engine::Layer::onEnter(); }
void GamePlay::onEnterTransitionDidFinish() {}
void GamePlay::onExit() { engine::Layer::onExit(); }

void GamePlay::createAllListener() {
    overlay::listenToAllTouches(this);
}

void GamePlay::initGame() {
    engine::log("31.1");
    Promotion::getInstance()->callforMoreApps();
    Root::getInstance()->hideAds(1);

    rootNode = overlay::addCentredScene(this, kSceneFile, 3);
    timeline = overlay::runParkedTimeline(rootNode, kSceneFile);
    timeline->play("showScreen", false);

    lookUpNodes();
    picturesReady = store()->getBoolForKey("downloadmoreapps", false);
    engine::log("check 99 : %d", picturesReady ? 1 : 0);
    if (picturesReady) showDownloadedPictures();
    engine::log("31.2");
}

void GamePlay::lookUpNodes() {
    closeButton = engine::requireChild(rootNode, "crossbtn");
    nextButton = engine::requireChild(rootNode, "nextbtn");
    backButton = engine::requireChild(rootNode, "backbtn");
    for (int i = 0; i < kThumbnailCount; ++i)
        thumbnails[size_t(i)] = engine::requireChild(rootNode, "exitAd_" + std::to_string(i));
}

void GamePlay::showDownloadedPictures() {
    for (int i = 0; i < kThumbnailCount; ++i) {
        auto* picture = dynamic_cast<engine::Sprite*>(thumbnails[size_t(i)]);
        if (!picture) continue;
        picture->setTexture(store()->getStringForKey("ImagePathmoregameName" + std::to_string(i) + ".jpg", ""));
    }
}

void GamePlay::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    touchPoint = rootNode->convertToNodeSpace(touches.front()->getLocation());
    engine::log("check internet : %d", picturesReady ? 1 : 0);
    // Every test runs for every touch: one tap may both close the page and open a game.
    if (overlay::visibleAndHit(closeButton, touchPoint)) closePage();
    if (overlay::visibleAndHit(nextButton, touchPoint)) timeline->play("nextScreen", false);
    if (overlay::visibleAndHit(backButton, touchPoint)) timeline->play("showScreen", false);
    openThumbnailLinks();
}

void GamePlay::closePage() {
    engine::log("31.3");
    store()->setBoolForKey(kCloseKey, true);
    Root::getInstance()->loadAds(1);
    Root::getInstance()->showAds(1);
    overlay::writeBoolAfter(this, 0.5, "touchState", true);
    timeline->play("Empty", false);
}

void GamePlay::openThumbnailLinks() {
    if (!picturesReady) return;
    for (int i = 0; i < kThumbnailCount; ++i) {
        if (!overlay::visibleAndHit(thumbnails[size_t(i)], touchPoint)) continue;
        const std::string link = store()->getStringForKey("moregamelinkget" + std::to_string(i), "");
        engine::log("31.4");
        if (link.empty() && i >= kFirstThumbnailCheckingLink) continue;
        // An empty link goes to the opener, which refuses anything that is not a web or store link.
        engine::Platform::instance().openURL(link);
    }
}

void GamePlay::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!touches.empty()) touchPoint = touches.front()->getLocation();
}

void GamePlay::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!touches.empty()) touchPoint = touches.front()->getLocation();
}

void GamePlay::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}
