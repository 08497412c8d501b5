// The level selection: a board for each level of the level table, home, more games and the sound
// button, behind the entry banner.
#pragma once
#include <functional>
#include <vector>

#include "engine/csb.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "promotion/loadAd.h"

class exitMenu;

class GamePlaySceneSelection : public engine::Layer, public loadAd {
public:
    static engine::Scene* createScene();
    static GamePlaySceneSelection* create();
    ~GamePlaySceneSelection() override;

    std::string getDescription() const override { return "GamePlaySceneSelection"; }
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    void onAcceleration(engine::Acceleration* acceleration, engine::Event* event);

    // Close-key polls of the banner and the more-games layer.
    void loadBigBanner();
    void moreappCheck();

private:
    GamePlaySceneSelection() = default;
    void loadSelectionScene();
    void loadBoards();
    void addHomeButton();
    void openMoreGames();
    void leaveTo(const std::function<engine::Scene*()>& createNext);

    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    exitMenu* exitPopup = nullptr;
    engine::Node* selectionRoot = nullptr;
    engine::Node* moreGamesButton = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::ActionTimeline* selectionTimeline = nullptr;
    // Board "select" + n leads to level n.
    struct Board {
        int level = 0;
        engine::Node* node = nullptr;
        engine::ActionTimeline* timeline = nullptr;
        bool enabled = false;
    };
    std::vector<Board> boards;
    engine::ParticleSystem* fingerTrail = nullptr;
    bool busy = false;
};
