// The full-screen banner for one of the maker's other games. Hosts build it on entry and wait,
// busy, until its close key "BigBannerCross" reads true; it never talks to its host otherwise.
#pragma once
#include <string>
#include <vector>

#include "engine/csb.h"
#include "engine/engine.h"
#include "shell/Music.h"

class BigBannerPromotion : public engine::Layer, public Music {
public:
    // Both arguments are ignored; the layer is always built.
    static BigBannerPromotion* scene(int, int);
    BigBannerPromotion(int, int);
    ~BigBannerPromotion() override;

    std::string getDescription() const override { return "BigBannerPromotion"; }
    // Entering and leaving the stage are the engine layer's own; the end of the entry does nothing.
    void onEnterTransitionDidFinish() override;

    void createAllListener();
    void initGame();
    void returnfromAdCheck();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

private:
    void loadScene();
    void lookUpNodes();
    void closeBanner();
    void openPromotedGame();

    engine::Node* pictureNode = nullptr;
    engine::Node* closeButton = nullptr;
    bool bannerReady = false;
    engine::Node* rootNode = nullptr;
    engine::ActionTimeline* timeline = nullptr;
    engine::Vec2 touchPoint;
};
