#include "shell_fixture.h"

#include <algorithm>

namespace shelltest {

harness::Options freshInstall(std::vector<harness::StoreValue> store) {
    // Records outlive a harness game in this process; each test reads only its own.
    engine::Log::instance().clear();
    engine::AudioEngine::instance()->clearCalls();
    harness::Options options;
    options.presetStore = std::move(store);
    // Nothing listens there: the promotion requests fail quickly, as without a network.
    options.promotionURL = "http://127.0.0.1:9";
    return options;
}

void launchToMenu(harness::Game& game) {
    game.launch();
    game.advance(4.1);
}

void finishMenuIntro(harness::Game& game) { game.advance(3.0); }

void acknowledgeCookies(harness::Game& game) {
    game.tap("okButton");
    game.advance(1.1);
}

void playToSelection(harness::Game& game) {
    game.tap("playBtn");
    game.advance(1.5 + 0.6);
}

void closeBanner(harness::Game& game) {
    game.tap("BigBannerland/cross");
    game.advance(2.1);
}

int countLog(const harness::Game& game, const std::string& text) {
    const auto lines = game.logLines();
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line == "D/game: " + text; }));
}

int countSound(const harness::Game& game, const std::string& file) {
    const auto calls = game.sounds();
    return int(std::count_if(calls.begin(), calls.end(), [&](const engine::AudioCall& c) {
        return c.op == "playEffect" && c.file == file;
    }));
}

std::string pictureOf(const engine::Node* node) {
    auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite ? sprite->getPictureName() : "";
}

bool storeBool(const std::string& key, bool fallback) {
    return engine::UserDefault::instance()->getBoolForKey(key, fallback);
}

}  // namespace shelltest
