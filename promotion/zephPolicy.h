// The privacy notice over the main menu: a panel with the policy page in a web view and a close
// button. The menu waits, busy, until the close key "privacyload" reads true.
#pragma once
#include <string>

#include "engine/engine.h"
#include "engine/webview.h"
#include "shell/Music.h"

class zephPolicy : public engine::Layer, public Music {
public:
    // Null when the notice cannot be set up. The main menu passes no menu.
    static zephPolicy* createzephPolicy(engine::Menu* menu, engine::Layer* layer);
    static zephPolicy* create(engine::Menu* menu, engine::Layer* layer);
    ~zephPolicy() override;

    std::string getDescription() const override { return "zephPolicy"; }
    void onEnterTransitionDidFinish() override;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual bool init(engine::Menu* menu, engine::Layer* layer);

    // Builds the visible notice; called once, right after the notice is added.
    void showpolicyBg();
    void loadcookiesBg();

    // The page's address: the maker's site (a setting) and the fixed path.
    static std::string privacyPageURL();

protected:
    zephPolicy() = default;

private:
    using engine::Layer::init;
    void addPage();
    void close();

    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::WebView* webView = nullptr;
    engine::Sprite* panel = nullptr;
    engine::Sprite* closeButton = nullptr;
    engine::Sprite* backdrop = nullptr;
};
