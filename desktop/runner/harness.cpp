// The headless harness, in the order of this file:
//   helpers                  makeTemporaryFolder, splitPath, frontMostNamed (a node path's step),
//                            worldBox, writePresetValue (the preset store), describe and dumpNode
//   names and folders        defaultResourceRoot, hasPngName
//   lifetime                 Game(), ~Game (the "process" end), launch, relaunch, start, stop
//   time                     oneFrame, frames, advance (whole frames), syncNetwork (real time)
//   touches and keys         press, move, release, tap, drag, rub, back
//   inspection               find, require, centerOf, screenLayer, sceneClass, storeValue, dumpTree,
//                            dumpStore
//   records                  logLines, sounds, urls, adCalls, exited; sawLog ... sawAd (since the
//                            last check, by sawSince)
//   pictures                 renderFrame, screenshot
#include "harness.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include "engine/app_entry.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/network.h"
#include "engine/render_sdl.h"
#include "engine/sprite.h"
#include "engine/store.h"

namespace harness {
namespace {

// There is one finger, so began, moved and ended carry the same id and the dispatcher can match
// them up.
constexpr int kTouchId = 0;

// Asked for anew on each use, so that no pointer to a director is kept across a relaunch.
engine::Director* director() { return engine::Director::instance(); }
engine::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

std::string makeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "game-data-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the X's in place, so `pattern` is
    // the path afterwards.
    if (!mkdtemp(pattern.data())) throw Error("cannot create a temporary writable folder");
    return pattern;
}

// Empty parts between slashes are kept: "a//b" gives "a", "", "b" and "/a" starts with "". A slash
// at the end adds nothing, so "a/" is just "a".
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    return parts;
}

// Front-most (last drawn) node named `name` below `root`, hidden ones included.
engine::Node* frontMostNamed(const engine::Node* root, const std::string& name) {
    // Walked from the back, since what is drawn last lies in front: of two nodes with the same
    // name, the later drawn is returned.
    const std::vector<engine::Node*> order = engine::Node::drawOrder(root, false);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it != root && (*it)->getName() == name) return *it;
    return nullptr;
}

// The content box starts at the node's own origin and goes through its whole transform, so the
// parents' position and scale are counted in.
engine::Rect worldBox(const engine::Node* node) {
    const engine::Size cs = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, cs.width, cs.height));
}

void writePresetValue(const StoreValue& v) {
    auto* store = engine::UserDefault::instance();
    if (v.type == "bool") {
        // Any text other than "true" or "1" is stored as false, without an error.
        store->setBoolForKey(v.key, v.value == "true" || v.value == "1");
    } else if (v.type == "int") {
        char* end = nullptr;
        const long n = std::strtol(v.value.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "12a" leaves `end` on the 'a'. An
        // empty value leaves it on the terminator and would pass as 0, hence the check of its own.
        if (v.value.empty() || *end != '\0') throw Error("store " + v.key + ": not a whole number: " + v.value);
        store->setIntegerForKey(v.key, int(n));
    } else if (v.type == "string") {
        store->setStringForKey(v.key, v.value);
    } else {
        throw Error("store " + v.key + ": unknown type " + v.type + " (bool, int or string)");
    }
}

// One line for a node. Scale, rotation, orders, opacity and visibility appear only when they
// differ from the default, so a plain node shows its description, name, position and size.
std::string describe(const engine::Node* node) {
    std::ostringstream out;
    out << node->getDescription();
    if (!node->getName().empty()) out << " \"" << node->getName() << '"';
    const engine::Vec2 p = node->getPosition();
    const engine::Size s = node->getContentSize();
    out << " pos=(" << p.x << ',' << p.y << ") size=" << s.width << 'x' << s.height;
    if (node->getScaleX() != 1.f || node->getScaleY() != 1.f) out << " scale=" << node->getScaleX() << ',' << node->getScaleY();
    if (node->getRotation() != 0.f) out << " rot=" << node->getRotation();
    if (node->getLocalZOrder() != 0) out << " z=" << node->getLocalZOrder();
    if (node->getGlobalZOrder() != 0.f) out << " gz=" << node->getGlobalZOrder();
    if (node->getOpacity() != 255) out << " opacity=" << int(node->getOpacity());
    if (!node->isVisible()) out << " hidden";
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node); sprite && !sprite->getPictureName().empty())
        out << " picture=" << sprite->getPictureName();
    return out.str();
}

// Depth first: a node's line comes before its children's, which are indented two spaces more, in
// the order getChildren gives.
void dumpNode(const engine::Node* node, int depth, std::ostringstream& out) {
    out << std::string(size_t(depth) * 2, ' ') << describe(node) << '\n';
    for (const engine::Node* child : node->getChildren()) dumpNode(child, depth + 1, out);
}

}  // namespace

std::string defaultResourceRoot() { return GAME_RESOURCES_DIR; }

// Looks at the last path part only and wants something before the ending: "out/a.png" passes,
// "out/.png" does not, and neither does "a.PNG", as case counts.
bool hasPngName(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

// Settles the folders only; the engine is not started before launch().
Game::Game(Options options) : options_(std::move(options)) {
    if (options_.dataDir.empty()) {
        options_.dataDir = makeTemporaryFolder();
        // Marks the folder for removal in the destructor; a folder the caller named is left in
        // place.
        ownsDataDir_ = true;
    }
    if (options_.resourceRoot.empty()) options_.resourceRoot = defaultResourceRoot();
}

Game::~Game() {
    try {
        // First of all, so that the game has ended before its data folder is removed.
        stop();
    } catch (...) {
        // A destructor must not throw; the reset is best effort here.
    }
    // stop() returns early when the game is not running, yet screenshot() may have made a renderer
    // even then.
    renderer_.reset();
    engine::Platform::instance().clearSettings();  // the next game gets only its own
    if (ownsDataDir_) {
        // With an error_code, remove_all reports a failure there and does not throw a filesystem
        // error out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(options_.dataDir, ignored);
    }
}

void Game::launch() {
    if (launched_) throw Error("the game is already running");
    start();
}

// stop() does nothing when the game is not running, so this also works as a first launch. The data
// folder stays, and with it what the game stored.
void Game::relaunch() {
    stop();
    start();
}

// The order matters: settings, services, the caller's hook and the folders are in place before
// app_native_init and the application's launch code run, as those may already use them.
void Game::start() {
    auto& platform = engine::Platform::instance();
    if (!options_.promotionURL.empty()) platform.setSetting("promotion.url", options_.promotionURL);
    if (!options_.privacyURL.empty()) platform.setSetting("privacy.url", options_.privacyURL);
    platform.setSetting("assets.strict", options_.strictAssets ? "1" : "0");
    // `services` is a factory, called at each start, so a relaunched game gets a new services
    // object.
    if (options_.services) platform.setServices(options_.services());
    if (options_.atLaunch) options_.atLaunch();

    std::error_code ignored;  // an unusable folder shows up as the store's own error
    std::filesystem::create_directories(options_.dataDir, ignored);
    auto* files = engine::FileUtils::instance();
    files->setResourceRoot(options_.resourceRoot);
    // Set before the preset values are written, because the store lives in this folder.
    files->setWritablePath(options_.dataDir);
    // Only the first launch: after a relaunch the store holds what the game itself wrote.
    if (launches_++ == 0)
        for (const StoreValue& v : options_.presetStore) writePresetValue(v);

    app_native_init(nullptr);
    engine::Application* app = engine::Application::instance();
    // app_native_init is expected to have created the application; this check comes before its
    // first use.
    if (!app) throw Error("the game's entry point created no application");
    app->initGLContextAttrs();
    // Set before the application's launch code runs: if that throws, stop() still resets the
    // process.
    launched_ = true;
    app->applicationDidFinishLaunching();
    if (options_.render && !renderer_) renderer_ = engine::SdlRenderer::createOffscreen(960, 640);
    // Launching includes one frame, so when launch() returns the first frame has already been
    // stepped.
    oneFrame();
}

void Game::stop() {
    if (!launched_) return;
    // Cleared before the resets, so if one of them throws, a later stop() does not run them a
    // second time.
    launched_ = false;
    // A finger held down does not outlast the process; the next launch can press at once.
    pressed_ = false;
    // Pictures the offscreen renderer holds belong to this "process" as well.
    renderer_.reset();
    engine::Platform::instance().resetProcess();
    app_process_reset();
    // Records a process end cleared start again from nothing.
    markSeen(logMark_, std::min(logMark_, logLines().size()));
    // The smaller of mark and list size: a list that was cleared brings a mark of 12 back to 0,
    // while one that still has its 12 records keeps the mark, so old records are not seen as new.
    markSeen(soundMark_, std::min(soundMark_, sounds().size()));
    markSeen(urlMark_, std::min(urlMark_, urls().size()));
    markSeen(adMark_, std::min(adMark_, adCalls().size()));
}

void Game::markSeen(size_t& mark, size_t size) { mark = size; }

// One frame of the director's interval; while the frame loop is stopped no time passes.
void Game::oneFrame() {
    engine::Director* d = director();
    // With the loop stopped neither the director nor time_ moves, but the afterFrame hook below is
    // still called.
    if (d->isAnimating()) {
        // Read before mainLoop, as the game may change the interval during the frame; time_ then
        // grows by the step that was really made. It is a fixed step and not the wall clock, which
        // keeps runs repeatable.
        const double dt = d->getAnimationInterval();
        d->mainLoop(dt);
        time_ += dt;
    }
    if (options_.afterFrame) options_.afterFrame();
}

double Game::frameInterval() { return director()->getAnimationInterval(); }

double Game::time() const { return time_; }

void Game::frames(int n) {
    for (int i = 0; i < n; ++i) oneFrame();
}

void Game::advance(double seconds) {
    // Written as a negation so that NaN returns here as well as zero and negative times.
    if (!(seconds > 0)) return;
    // The interval is a float (1/30 is 0.033333335): tolerate its rounding so 1 s is 30 frames.
    const double interval = frameInterval();
    // Guards the division below.
    if (!(interval > 0)) throw Error("the frame interval is not positive");
    // A part of a frame counts as a whole one: 0.04 s at 30 frames a second is 1.2 intervals, so 2
    // frames.
    const double exact = std::ceil(seconds / interval - 1e-6);
    // Must come before the cast, since converting a double beyond int's range is undefined; an
    // infinite time ends here too.
    if (exact > double(std::numeric_limits<int>::max())) throw Error("advance: too many frames");
    frames(int(exact));
}

// Waits in real time and runs no frames, so time() stands still. Returns true once no transfer is
// in flight and the queue is empty, false when the time is up.
bool Game::syncNetwork(double maxSeconds) {
    using Clock = std::chrono::steady_clock;
    // A negative limit counts as zero: the queue is still drained once before the deadline is
    // looked at.
    const auto deadline = Clock::now() + std::chrono::duration<double>(std::max(0.0, maxSeconds));
    auto& queue = director()->getMainThreadQueue();
    for (;;) {
        queue.drain();
        // Checked after the drain, since a callback run there can start another transfer or queue
        // more work. The transfers are read before the queue, so a callback queued by a transfer
        // just before it ended is still noticed.
        if (engine::network::transfersInFlight() == 0 && queue.pending() == 0) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Game::press(engine::Vec2 p) {
    if (pressed_) throw Error("press while the finger is already down (release first)");
    // Keeps the dispatcher's answer for this touch. pressed_ is set only after the call, so if a
    // handler throws, the finger still counts as up.
    lastClaimed_ = dispatcher()->dispatchTouchBegan(kTouchId, p);
    pressed_ = true;
    // touchPoint_ follows the finger through later moves, while pressPoint_ is not touched by
    // them.
    pressPoint_ = touchPoint_ = p;
    oneFrame();
}

void Game::press(const std::string& path) { press(centerOf(path)); }

// Sends the move without running a frame; move() and rub() run one after each call. The point is
// remembered because release() ends the touch there.
void Game::dispatchMove(engine::Vec2 p) {
    if (!pressed_) throw Error("move with no finger down (press first)");
    dispatcher()->dispatchTouchMoved(kTouchId, p);
    touchPoint_ = p;
}

void Game::move(engine::Vec2 p, int steps) {
    // Zero or negative steps become a single jump to the target.
    steps = std::max(1, steps);
    // Copied before the loop, because dispatchMove overwrites touchPoint_ and the steps must all
    // be measured from the same start.
    const engine::Vec2 from = touchPoint_;
    for (int i = 1; i <= steps; ++i) {
        // From x 0 to 100 in 4 steps the finger visits 25, 50, 75 and 100: the start is not sent
        // again, and the last t is exactly 1.
        const float t = float(i) / float(steps);
        dispatchMove(from + (p - from) * t);
        oneFrame();
    }
}

// The target's centre is worked out once, before the first step; a node that moves meanwhile is
// not followed, unlike in rub().
void Game::move(const std::string& path, int steps) { move(centerOf(path), steps); }

void Game::release() {
    if (!pressed_) throw Error("release with no finger down");
    // Cleared before the dispatch, so a handler that throws does not leave the finger down for the
    // next press.
    pressed_ = false;
    dispatcher()->dispatchTouchEnded(kTouchId, touchPoint_);
    oneFrame();
}

// Takes two frames, one with the finger down and one after it is lifted.
void Game::tap(engine::Vec2 p) {
    press(p);
    release();
}

void Game::tap(const std::string& path) { tap(centerOf(path)); }

void Game::drag(engine::Vec2 from, engine::Vec2 to, int steps) {
    press(from);
    move(to, steps);
    release();
}

void Game::drag(const std::string& from, const std::string& to, int steps) {
    press(from);
    // The target is looked up after the frame of the press, so a node that the press made appear
    // or shifted is found where it is now.
    move(to, steps);
    release();
}

// Each move lands on a different corner of a diamond inside the area, so every one is a real move.
void Game::rub(const std::string& tool, const std::string& area, int moves) {
    static constexpr engine::Vec2 kSpots[] = {{0.3f, 0.5f}, {0.5f, 0.3f}, {0.7f, 0.5f}, {0.5f, 0.7f}};
    press(tool);
    for (int i = 0; i < moves; ++i) {
        // Looked up again for each move, so the finger follows an area that shifts or is replaced
        // while it is rubbed; if it is gone, require() throws.
        const engine::Rect box = worldBox(require(area));
        // For a box 100 wide with its left edge at 200, the first four x are 230, 250, 270 and
        // 250; the fifth move starts the round again.
        const engine::Vec2 f = kSpots[i % 4];
        dispatchMove({box.getMinX() + box.size.width * f.x, box.getMinY() + box.size.height * f.y});
        oneFrame();
    }
    release();
}

void Game::back() {
    // Key down and key up reach the game within the same frame; the frame that follows lets it
    // react.
    dispatcher()->dispatchKey(engine::KeyCode::KEY_ESCAPE, true);
    dispatcher()->dispatchKey(engine::KeyCode::KEY_ESCAPE, false);
    oneFrame();
}

engine::Node* Game::find(const std::string& path) const {
    engine::Node* node = director()->getActiveScene();
    if (!node || path.empty()) return nullptr;
    // Each part is searched below the node the part before it found, so "panel/close" picks the
    // front-most "panel" first and does not try another if that one has no "close".
    for (const std::string& part : splitPath(path)) {
        if (part.empty()) return nullptr;
        node = frontMostNamed(node, part);
        if (!node) return nullptr;
    }
    return node;
}

// For callers that cannot go on without the node: where find() returns null, this throws with the
// path in the message.
engine::Node* Game::require(const std::string& path) const {
    engine::Node* node = find(path);
    if (!node) throw Error("no node at " + path);
    return node;
}

engine::Vec2 Game::centerOf(const std::string& path) const { return centerOf(require(path)); }

engine::Vec2 Game::centerOf(const engine::Node* node) const {
    const engine::Size cs = node->getContentSize();
    // The middle is taken in the node's own space and then converted, so scale and rotation are
    // respected.
    return node->convertToWorldSpace(engine::Vec2(cs.width * 0.5f, cs.height * 0.5f));
}

engine::Node* Game::screenLayer() const {
    engine::Scene* scene = director()->getActiveScene();
    // front() on an empty list is undefined, hence the check for children before it.
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

std::string Game::sceneClass() const {
    const engine::Node* layer = screenLayer();
    if (!layer) return "";
    // A layer without a name is told by its description; with no layer at all the result is "".
    return layer->getName().empty() ? layer->getDescription() : layer->getName();
}

std::string Game::storeValue(const std::string& key) const {
    return engine::UserDefault::instance()->valueAsText(key);
}

// With no running scene the result is an empty string, not an error.
std::string Game::dumpTree() const {
    std::ostringstream out;
    if (engine::Scene* scene = director()->getRunningScene()) dumpNode(scene, 0, out);
    return out.str();
}

std::string Game::dumpStore() const {
    std::ostringstream out;
    for (const auto& e : engine::UserDefault::instance()->entries())
        out << e.key << " (" << e.type << ") = " << e.text << '\n';
    return out.str();
}

// These lists are returned by value, so a caller holds a snapshot that later frames do not change.
std::vector<std::string> Game::logLines() const { return engine::Log::instance().lines(); }
std::vector<engine::AudioCall> Game::sounds() const { return engine::AudioEngine::instance()->calls(); }
std::vector<std::string> Game::urls() const { return engine::Platform::instance().openedURLs(); }
std::vector<engine::BridgeCall> Game::adCalls() const { return engine::JniBridge::calls(); }
bool Game::exited() const { return engine::Platform::instance().hasExited(); }
int Game::exitStatus() const { return engine::Platform::instance().exitStatus(); }

namespace {

// Looks through the records after `mark` (or all of them) and moves the mark to the end.
template <class T, class Match>
bool sawSince(const std::vector<T>& records, size_t& mark, bool sinceLastCheck, Match match) {
    // The mark may lie beyond a list that has become shorter; without the limit the search would
    // start past its end.
    const size_t from = sinceLastCheck ? std::min(mark, records.size()) : 0;
    const bool found = std::any_of(records.begin() + long(from), records.end(), match);
    // Moves to the end whether or not a match was found. With 5 records and a mark of 3, a match
    // at index 3 also uses up index 4, so the next check starts at 5. A search through all records
    // leaves the mark alone.
    if (sinceLastCheck) mark = records.size();
    return found;
}

}  // namespace

bool Game::sawLog(const std::string& text, bool sinceLastCheck) {
    // Any line as written with its tag: the game's debug lines and the engine's errors alike.
    return sawSince(logLines(), logMark_, sinceLastCheck,
                    [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

bool Game::sawSound(const std::string& text, bool sinceLastCheck) {
    return sawSince(sounds(), soundMark_, sinceLastCheck, [&](const engine::AudioCall& c) {
        // Only the calls that start a sound count; other audio calls naming the same file are
        // passed over.
        return (c.op == "playEffect" || c.op == "playMusic") && c.file.find(text) != std::string::npos;
    });
}

bool Game::sawURL(const std::string& text, bool sinceLastCheck) {
    return sawSince(urls(), urlMark_, sinceLastCheck,
                    [&](const std::string& url) { return url.find(text) != std::string::npos; });
}

// Unlike the text checks, this one wants the exact method name and argument, not a part of them.
bool Game::sawAd(const std::string& method, int arg, bool sinceLastCheck) {
    return sawSince(adCalls(), adMark_, sinceLastCheck,
                    [&](const engine::BridgeCall& c) { return c.method == method && c.argument == arg; });
}

void Game::renderFrame(engine::SdlRenderer& renderer) {
    engine::Director* d = director();
    // Passed on at each frame, so a change of the view's design size takes effect; without a view
    // the renderer keeps the size it has.
    if (const engine::GLView* view = d->getOpenGLView()) renderer.setDesignSize(view->getDesignResolutionSize());
    renderer.renderDirectorFrame();
}

bool Game::screenshot(const std::string& pngPath) {
    // Made on demand when the options did not ask for rendering at launch, then kept for later
    // pictures until stop().
    if (!renderer_) renderer_ = engine::SdlRenderer::createOffscreen(960, 640);
    if (!renderer_) return false;
    // Draws the state as it stands: no frame is stepped, so a screenshot does not move the game
    // on.
    renderFrame(*renderer_);
    return renderer_->savePNG(pngPath);
}

}  // namespace harness
