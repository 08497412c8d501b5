// The headless harness: launches the game through its entry point and drives it as a player would,
// with a clock that advances in whole frames of the frame interval. Scripts and tests use it.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/jni_bridge.h"
#include "engine/node.h"
#include "engine/platform.h"

namespace engine {
class SdlRenderer;
}

namespace harness {

// A step the harness cannot take (a missing node, a move with no finger down, a bad screenshot).
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct StoreValue {
    std::string key, type, value;  // type: "bool", "int", "string"
};

struct Options {
    std::string dataDir;       // the writable folder; empty: a fresh temporary folder
    std::string resourceRoot;  // empty: the built Resources folder
    std::string promotionURL;  // empty: the build default
    std::string privacyURL;
    bool strictAssets = true;  // a missing node or animation name fails loudly
    std::vector<StoreValue> presetStore;  // written before launch, as an earlier run would have
    bool render = false;       // create the offscreen renderer at launch (else at the first screenshot)
    // The platform services to install at every launch (a window's URL opener); empty: recording.
    std::function<std::unique_ptr<engine::PlatformServices>()> services;
    // Run before the entry point at every launch (a window installs the device audio).
    std::function<void()> atLaunch;
    // Called after every frame (a window presents it).
    std::function<void()> afterFrame;
};

class Game {
public:
    explicit Game(Options options = {});
    ~Game();  // ends the "process": every engine and game singleton is reset
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void launch();    // entry point, launch, first frame
    void relaunch();  // end as if the process ended, launch again on the same writable folder
    const std::string& dataDir() const { return options_.dataDir; }

    // Time
    void advance(double seconds);  // whole frames covering it
    void frames(int n);
    // Waits in real time (at most maxSeconds) until no HTTP request or download is in flight and
    // their results have reached the game; game time does not move. The headless clock runs far
    // faster than any network, so a script that wants the promotion content says when to wait.
    // False when it timed out.
    bool syncNetwork(double maxSeconds = 5.0);
    double time() const;
    static double frameInterval();

    // Input at design points or at node paths ("a/b/c": front-most match at each step)
    void tap(engine::Vec2 p);
    void tap(const std::string& path);
    void press(engine::Vec2 p);
    void press(const std::string& path);
    void move(engine::Vec2 p, int steps = 1);
    void move(const std::string& path, int steps = 1);
    void release();
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 8);
    void drag(const std::string& from, const std::string& to, int steps = 8);
    void rub(const std::string& tool, const std::string& area, int moves);
    void back();
    bool lastTouchClaimed() const { return lastClaimed_; }

    // Inspection
    engine::Node* find(const std::string& path) const;  // nullptr when missing
    engine::Vec2 centerOf(const std::string& path) const;  // throws when missing
    engine::Vec2 centerOf(const engine::Node* node) const;
    std::string sceneClass() const;  // the running screen's layer's class (its name)
    engine::Node* screenLayer() const;
    std::string storeValue(const std::string& key) const;  // "-" when never written
    std::string dumpTree() const;
    std::string dumpStore() const;

    // Records since the start (the *Since forms: since the previous call of the same kind)
    std::vector<std::string> logLines() const;
    std::vector<engine::AudioCall> sounds() const;
    std::vector<std::string> urls() const;
    std::vector<engine::BridgeCall> adCalls() const;
    bool exited() const;
    int exitStatus() const;
    bool sawLog(const std::string& text, bool sinceLastCheck = true);
    bool sawSound(const std::string& text, bool sinceLastCheck = true);
    bool sawURL(const std::string& text, bool sinceLastCheck = true);
    bool sawAd(const std::string& method, int arg, bool sinceLastCheck = true);

    bool screenshot(const std::string& pngPath);
    // Draws the current frame into `renderer` (a window's, or the offscreen one).
    static void renderFrame(engine::SdlRenderer& renderer);

private:
    void start();
    void stop();
    void oneFrame();
    void dispatchMove(engine::Vec2 p);
    engine::Node* require(const std::string& path) const;
    static void markSeen(size_t& mark, size_t size);
    Options options_;
    bool ownsDataDir_ = false;
    bool launched_ = false;
    int launches_ = 0;
    bool lastClaimed_ = false;
    bool pressed_ = false;
    engine::Vec2 pressPoint_;
    engine::Vec2 touchPoint_;  // where the finger is now
    double time_ = 0;
    size_t logMark_ = 0, soundMark_ = 0, urlMark_ = 0, adMark_ = 0;
    std::unique_ptr<engine::SdlRenderer> renderer_;
};

// Screenshots are PNG files, and their names say so: "x.png" (a bare ".png" names nothing).
bool hasPngName(const std::string& path);

// The built Resources folder (compiled in), for tests.
std::string defaultResourceRoot();

}  // namespace harness
