// The first scene of every launch: a looping loading animation, a closing one, then the main menu.
// Building it also resets a set of older promotion keys.
#pragma once
#include "engine/csb.h"
#include "engine/engine.h"
#include "shell/Music.h"

class Splash : public engine::Layer, public Music {
public:
    static engine::Scene* createScene();
    static Splash* create();
    ~Splash() override;

    std::string getDescription() const override { return "Splash"; }
    bool init() override;
    // The splash has nothing to start when its fade-in ends.
    void onEnterTransitionDidFinish() override;

    void showLoading();
    void makeLoad();
    void loadNextScene();

private:
    Splash() = default;
    static void resetPromotionKeys();
    void openMainMenu();

    engine::Node* loadingNode = nullptr;
    engine::ActionTimeline* loadingTimeline = nullptr;
};
