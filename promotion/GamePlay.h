// The more-games page: up to eleven thumbnails of the maker's other games on two pages, and a
// close button. Hosts wait, busy, until its close key "MoreAppClick" reads true.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/csb.h"
#include "engine/engine.h"

class GamePlay : public engine::Layer {
public:
    static constexpr int kThumbnailCount = 11;

    // Both arguments are ignored; the layer is always built.
    static GamePlay* scene(int, int);
    GamePlay(int, int);
    ~GamePlay() override;

    std::string getDescription() const override { return "GamePlay"; }
    // Entering and leaving the stage are the engine layer's own; the end of the entry does nothing.
    void onEnterTransitionDidFinish() override;

    void createAllListener();
    void initGame();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

private:
    void loadScene();
    void lookUpNodes();
    void showDownloadedPictures();
    void closePage();
    void openTappedThumbnails();
    void openThumbnailLink(int index);

    std::array<engine::Node*, kThumbnailCount> thumbnails{};
    engine::Node* closeButton = nullptr;
    engine::Node* nextButton = nullptr;
    engine::Node* backButton = nullptr;
    bool picturesReady = false;
    engine::Node* rootNode = nullptr;
    engine::ActionTimeline* timeline = nullptr;
    engine::Vec2 touchPoint;
};
