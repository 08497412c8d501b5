// A heads-up coin counter: a basket with the total, a coin flying into it, and the level and
// score popups. The running game never shows it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/ui.h"
#include "shell/Music.h"

class Coins : public engine::Layer, public Music {
public:
    static constexpr int kDigitSlots = 5;
    static constexpr float kPopupHold = 3.5f;
    static constexpr float kCoinFlight = 1.5f;

    static Coins* createCoins();
    static Coins* create();
    ~Coins() override;

    std::string getDescription() const override { return "Coins"; }
    bool init() override;

    void setTotalCoins(int n);
    int getTotalCoins() const { return totalCoins; }
    void setSceneCoins(int n);
    int getSceneCoins() const { return sceneCoins; }
    void updateCoins1(int n);
    void updateCoins(int n);
    void setBucketPosition(const engine::Vec2& point);
    void setLevel(int n);
    int getLevel() const { return currentLevel; }
    void changeBuket(int n);

    void levelCompleted();
    void levelCompleted(float delay);
    void showLevel();
    void showLevel(float delay);
    void showScore();
    void showScore(float delay);

protected:
    Coins() = default;

private:
    void buildBasket();
    void buildPopup();
    void buildDigitSlots();
    void loadStoredState();
    void flyCoin();
    engine::Sprite* addSpinningCoin();
    void landCoin(engine::Sprite* coin);
    // What one popup shows: its two texts, the digit sprites picked for it, the nodes nudged right
    // while it is shown, and the sound it plays (none when empty).
    struct PopupContent {
        std::vector<engine::Node*> texts;
        std::vector<engine::Node*> digits;
        std::vector<std::pair<engine::Node*, float>> shifts;
        std::string sound;
    };
    PopupContent levelContent();
    PopupContent scoreContent();
    void runPopup(const PopupContent& content);
    engine::FiniteTimeAction* popupComesIn(const PopupContent& content);
    engine::FiniteTimeAction* popupGoesAway(const PopupContent& content);
    using Ease = engine::ActionInterval* (*)(engine::ActionInterval*);
    static void fadeContent(const PopupContent& content, std::uint8_t opacity, double seconds, Ease ease);
    // Nudges the popup's shifted nodes right (+1) while shown and back (-1) afterwards.
    static void shiftContent(const PopupContent& content, int direction);
    std::string asset(const std::string& name) const { return assetPrefix + name; }
    std::string sound(const std::string& name) const { return soundPrefix + name; }

    int totalCoins = 0;
    int sceneCoins = 0;
    int currentLevel = 0;
    std::string assetPrefix = "coins/";
    std::string soundPrefix = "coins/sounds/";
    engine::Sprite* basket = nullptr;
    engine::Sprite* bar = nullptr;
    engine::Label* totalLabel = nullptr;
    engine::Sprite* popup = nullptr;
    engine::Sprite* levelText = nullptr;
    engine::Sprite* completeText = nullptr;
    engine::Sprite* congratsText = nullptr;
    engine::Sprite* youEarnText = nullptr;
    // Ten digit sprites per slot; the one of the slot's digit is the one faded in.
    std::array<std::array<engine::Sprite*, 10>, kDigitSlots> digits{};
    engine::ParticleSystem* particles = nullptr;
    unsigned coinSoundId = 0;
};
