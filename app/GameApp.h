// The application object: the engine asks it for the GL context attributes, launches the game
// through it and tells it when the app goes to the background and comes back.
#pragma once
#include "engine/engine.h"

class GameApp : public engine::Application {
public:
    GameApp();
    ~GameApp() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // How many GameApp objects are alive (one after every call of the entry point).
    static int liveCount();

private:
    static void setUpView(engine::Director* director);
    static void appendAssetFolders();
    static void clearLaunchFlags();
    static void startPromotionRequests();
};
