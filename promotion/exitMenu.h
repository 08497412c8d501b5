// The back key's leave-the-game popup. Every host builds one on entry; it stays out of view until
// the back key shows it, never claims a touch and reports only through "exitVisible" and
// "touchState".
#pragma once
#include <string>

#include "engine/csb.h"
#include "engine/engine.h"

class exitMenu : public engine::Layer {
public:
    // Null when the popup cannot be set up. Hosts pass no menu.
    static exitMenu* createExitMenu(engine::Menu* menu, engine::Layer* layer);
    static exitMenu* create(engine::Menu* menu, engine::Layer* layer);
    ~exitMenu() override;

    std::string getDescription() const override { return "exitMenu"; }
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);
    virtual bool init(engine::Menu* menu, engine::Layer* layer);

    void loadDefault();
    void exitEventHandler();

    bool isShown() const { return shown; }

protected:
    exitMenu() = default;

private:
    using engine::Layer::init;
    void listenToBackKey();
    void loadScenes();
    void lookUpButtons();
    void show();
    void hideByBackKey();
    void hideByNo();
    // What both hides share: the popup leaves and the scene touch comes back later.
    void startHide();
    void endApp();

    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::Layer* hostLayer = nullptr;
    engine::Node* noButton = nullptr;
    engine::Node* yesButton = nullptr;
    engine::Node* textNode = nullptr;
    engine::Menu* hostMenu = nullptr;
    engine::EventListenerKeyboard* keyListener = nullptr;
    engine::Node* popupNode = nullptr;
    engine::Node* dimNode = nullptr;
    engine::ActionTimeline* timeline = nullptr;
    bool shown = false;
};
