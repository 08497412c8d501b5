/*
 * Supplies the steps and queries that the shell tests share. freshInstall empties the process-wide
 * log and audio records and returns the options for a game; the navigation helpers then tap and
 * advance game time, each starting from the screen the step before it left. The counting helpers
 * read the same records afterwards, so freshInstall has to run before the game whose records are
 * counted. ResourcesWithout builds an asset folder that lacks one file.
 */
#include "shell_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

namespace shelltest {

namespace fs = std::filesystem;

namespace {

// Splits `left` into its first component and the rest. For "a/b.png" the top level links all but
// "a", makes "a" as a real folder and recurses with "b.png"; there the rest is ".", so that file
// is neither linked nor made.
void linkAllBut(const fs::path& from, const fs::path& to, const fs::path& left) {
    const fs::path first = *left.begin();
    const fs::path below = left.lexically_relative(first);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        if (name != first) {
            fs::create_symlink(entry.path(), to / name);
        } else if (below != ".") {
            fs::create_directory(to / name);
            linkAllBut(entry.path(), to / name, below);
        }
    }
}

}  // namespace

ResourcesWithout::ResourcesWithout(const std::string& file) {
    std::string pattern = (fs::temp_directory_path() / "resources-without-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the string's writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    linkAllBut(harness::defaultResourceRoot(), root_, file);
}

ResourcesWithout::~ResourcesWithout() {
    std::error_code ignored;
    // Removes the links, not the files they point to. The error code overload keeps a failed
    // removal from throwing out of the destructor.
    fs::remove_all(root_, ignored);
}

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

// Compares whole lines, so a longer message that merely contains the text is not counted.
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
