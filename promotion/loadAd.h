// The second base of the level-selection screen and the levels: the Music part plus an advertising
// loading screen (backdrop, strip and a filling bar over the host layer).
#pragma once
#include "engine/engine.h"
#include "engine/ui.h"
#include "shell/Music.h"

class loadAd : public Music {
public:
    void loadInterAd(engine::Layer* layer, engine::Menu* menu);
    void showImage();
    void onCloseReturn();
    void returnFromAD();

    engine::Layer* hostLayer = nullptr;
    engine::Menu* hostMenu = nullptr;
    engine::Sprite* loadingBackdrop = nullptr;
    engine::Sprite* loadingStrip = nullptr;
    engine::Vec2 barPosition{0, 0};
    engine::ProgressTimer* progressBar = nullptr;

private:
    // Takes the loading screen off the host and gives the host's menu back.
    void removeLoadingScreen();
};
