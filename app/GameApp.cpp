#include "app/GameApp.h"

#include "promotion/Promotion.h"
#include "shell/Splash.h"

namespace {

// Every screen is laid out in this space; exact fit stretches it over any screen shape.
const float kDesignWidth = 960.0f;
const float kDesignHeight = 640.0f;

int liveApps = 0;

}  // namespace

GameApp::GameApp() { ++liveApps; }
GameApp::~GameApp() { --liveApps; }

int GameApp::liveCount() { return liveApps; }

void GameApp::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    engine::GLView::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    auto* director = engine::Director::instance();
    setUpView(director);
    appendAssetFolders();
    // Building the splash already resets its promotion keys; the launch flags come after them.
    engine::Scene* splash = Splash::createScene();
    clearLaunchFlags();
    startPromotionRequests();
    director->runWithScene(splash);
    return true;
}

// Stopping the frame loop is all the game needs: pending sequences resume where they were.
void GameApp::applicationDidEnterBackground() { engine::Director::instance()->stopAnimation(); }
void GameApp::applicationWillEnterForeground() { engine::Director::instance()->startAnimation(); }

void GameApp::setUpView(engine::Director* director) {
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        view = engine::GLView::create("thisGame");
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 30);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::EXACT_FIT);
}

void GameApp::appendAssetFolders() {
    auto* files = engine::FileUtils::instance();
    for (const char* folder : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"}) {
        files->addSearchPath(folder);
    }
}

// Every launch asks for both promotion lists again and starts with the exit popup hidden.
void GameApp::clearLaunchFlags() {
    auto* store = engine::UserDefault::instance();
    for (const char* key : {"downloadBigBanner", "downloadmoreapps", "dDone", "exitVisible"}) {
        store->setBoolForKey(key, false);
    }
}

void GameApp::startPromotionRequests() {
    Promotion::instance()->callforMoreApps();
    Promotion::instance()->callForLinks();
}
