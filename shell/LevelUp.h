// The popup that ends every level: a reward sequence, then home, replay, next and more games.
#pragma once
#include "engine/csb.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "shell/Music.h"

// Creation and presentation are separate: create only prepares the popup, and showLevel has to be
// called before it reacts to touches. The node pointers below refer into the layout under root,
// which is a child of this layer.
class LevelUp : public engine::Layer, public Music {
public:
    static LevelUp* createLevelUp(engine::Menu* menu, engine::Layer* layer, int level);
    static LevelUp* create(engine::Menu* menu, engine::Layer* layer, int level);
    ~LevelUp() override;

    std::string getDescription() const override { return "LevelUp"; }
    void onEnterTransitionDidFinish() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    // An overload with its own arguments, not an override of the base init(), which the
    // using-declaration below makes private.
    virtual bool init(engine::Menu* menu, engine::Layer* layer, int level);

    void showLevel();
    engine::Node* returnAppppromotion();
    void returncapture();
    void runSceneNumber(int n);
    void moreappCheck();
    void returnnext();
    void removeNextBtn();
    void GameDoneBg();

    int getLevel() const { return level; }

private:
    LevelUp() = default;
    using engine::Layer::init;
    void placeRoot();
    void lookUpNodes();
    void openMoreGames();

    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::Layer* hostLayer = nullptr;
    engine::Node* replayButton = nullptr;
    engine::Node* homeButton = nullptr;
    engine::Node* nextButton = nullptr;
    engine::Node* capture = nullptr;
    engine::Sprite* popupText = nullptr;
    // The level that was just played: replay loads this number, next loads it plus one.
    int level = 0;
    engine::Node* popup = nullptr;
    engine::Node* root = nullptr;
    // Plays both "ToyRewardGiven" and, afterwards, the looping "TextAni".
    engine::ActionTimeline* timeline = nullptr;
    engine::ParticleSystem* heart0 = nullptr;
    engine::ParticleSystem* heart1 = nullptr;
    engine::ParticleSystem* star = nullptr;
    engine::Node* moreGamesButton = nullptr;
    // Set by the last step of showLevel; until then onTouchBegan returns at once.
    bool touchReady = false;
    bool moreGamesOpen = false;
};
