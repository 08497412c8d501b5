// Drives the real game headless from its entry point, the way a new player would.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "harness.h"

namespace shelltest {

// A fresh install unless `store` says what an earlier run left.
harness::Options freshInstall(std::vector<harness::StoreValue> store = {});

// Splash (3.5 s) plus the 0.5 s fade: the menu has taken over and its intro has started.
void launchToMenu(harness::Game& game);
// The menu's intro is over (title and buttons animated in).
void finishMenuIntro(harness::Game& game);
// Acknowledges the cookie notice and waits until the buttons it held back are live.
void acknowledgeCookies(harness::Game& game);
// From the menu through play to the selection screen, its fade finished.
void playToSelection(harness::Game& game);
// Closes the entry banner of the running screen and waits for the screen's next poll.
void closeBanner(harness::Game& game);

// The built assets, linked entry by entry into a temporary folder, without one file: the folders on
// its path are made anew, everything else links to the build's own. Removed with the object.
class ResourcesWithout {
public:
    explicit ResourcesWithout(const std::string& file);
    ~ResourcesWithout();
    ResourcesWithout(const ResourcesWithout&) = delete;
    ResourcesWithout& operator=(const ResourcesWithout&) = delete;
    std::string path() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

int countLog(const harness::Game& game, const std::string& text);
int countSound(const harness::Game& game, const std::string& file);
std::string pictureOf(const engine::Node* node);
bool storeBool(const std::string& key, bool fallback);

}  // namespace shelltest
