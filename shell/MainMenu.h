// The hub of the game: play, more games, rate us, privacy, the cookie notice and the sound button.
#pragma once
#include <functional>

#include "engine/csb.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "shell/Music.h"

// A forward declaration is enough here because the class holds just a pointer; code that calls the
// popup needs its full header.
class exitMenu;

// Layer gives the menu its place in the scene graph. Music is a plain class, not a node, so its
// methods that need somewhere to attach a child or run an action take that node as an argument,
// and the menu can pass itself.
class MainMenu : public engine::Layer, public Music {
public:
    static engine::Scene* createScene();
    static MainMenu* create();
    ~MainMenu() override;

    std::string getDescription() const override { return "MainMenu"; }
    void onEnter() override;
    // The splash reaches the menu through a 0.5 s TransitionFade, so onEnter runs while the fade
    // is under way and this one once it has ended.
    void onEnterTransitionDidFinish() override;
    bool init() override;
    // The four touch handlers have the names, signatures and public access that
    // screen::listenToScreenTouches needs, since its lambdas call them from outside the class. The
    // result tells a one-by-one listener whether the touch is claimed; moved, ended and cancelled
    // follow for a claimed touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    void onAcceleration(engine::Acceleration* acceleration, engine::Event* event);

    // Close-key polls of the privacy notice and the more-games layer.
    void privacyload();
    void morefunload();
    void charAni();
    void clickBtnHandler();
    void crossBtnHandler();

private:
    // Private, so that outside code gets a menu from create() and cannot construct one that has
    // skipped init().
    MainMenu() = default;
    void askForMoreGamesOncePerLaunch();
    void armButtonsOrShowCookieNotice();
    void showCookieNotice();
    void loadMenuScene();
    void loadButtonTimelines();
    void loadRateUsPopup();
    void playIntro();
    // The callback is taken by value, so a delayed action can hold its own copy after the caller
    // has returned.
    void pollCloseKey(const char* key, std::function<void()> pollAgain);
    void enableMenuButtons();

    // The steps of the touch handler; leaving by play is the only one that ends it.
    void acknowledgeNoticeByOk(engine::Vec2 point);
    void openPrivacyFromNotice(engine::Vec2 point);
    void openPrivacyFromButton(engine::Vec2 point);
    void openMoreGames(engine::Vec2 point);
    bool leaveByPlay(engine::Vec2 point);
    void tapTitle(engine::Vec2 point);
    void openRateUs(engine::Vec2 point);
    void rateYes(engine::Vec2 point);
    void rateNo(engine::Vec2 point);
    void hideCookieNotice();
    void holdMenuForPrivacyNotice();
    void openPrivacyNotice();
    void closeRateUsPopup();

    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    exitMenu* exitPopup = nullptr;
    bool noticeTappable = false;
    // Node pointers start null, and screen::child also gives null for a piece the scene file
    // lacks, so null is a value to expect here.
    engine::Node* menuRoot = nullptr;
    engine::Node* playButton = nullptr;
    engine::Node* moreGamesButton = nullptr;
    engine::Node* title = nullptr;
    engine::Node* dust = nullptr;
    engine::Node* girls[2] = {nullptr, nullptr};
    // screen::play ignores a null timeline, so an animation started through it needs no check
    // first.
    engine::ActionTimeline* menuTimeline = nullptr;
    engine::ActionTimeline* moreGamesTimeline = nullptr;
    engine::ActionTimeline* playTimeline = nullptr;
    engine::ActionTimeline* titleTimeline = nullptr;
    engine::ActionTimeline* rateUsTimeline = nullptr;
    engine::ActionTimeline* girlTimelines[2] = {nullptr, nullptr};
    bool busy = false;
    bool titleTappable = false;
    engine::Sprite* cookieNotice = nullptr;
    engine::Sprite* okButton = nullptr;
    bool noticeOkArmed = false;
    engine::Node* rateUsPopup = nullptr;
    engine::ActionTimeline* rateUsPopupTimeline = nullptr;
    engine::Node* rateUsButton = nullptr;
    engine::Node* yesButton = nullptr;
    engine::Node* noButton = nullptr;
    bool moreGamesEnabled = false;
    bool playEnabled = false;
    bool yesEnabled = false;
    engine::Node* privacyButton = nullptr;
    bool privacyEnabled = false;
    bool noEnabled = false;
    // screen::restart and screen::stop accept a null system. screen::addFingerTrail and
    // screen::followFinger dereference theirs, so a trail must exist before it is passed to them.
    engine::ParticleSystem* fingerTrail = nullptr;
    engine::ParticleSystem* playBurst = nullptr;
    engine::ParticleSystem* explosion = nullptr;
    engine::ParticleSystem* thunder = nullptr;
    // Shown and hidden by clickBtnHandler / crossBtnHandler; nothing ever sets them.
    engine::Node* clickPanel = nullptr;
    engine::Node* crossPanel = nullptr;
};
