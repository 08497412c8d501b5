/*
 * Runs overlays in a real director, in fixed frames instead of by the wall clock. SetUp gives a
 * test its own folder, empty logs and call records, and a scene holding one host layer; the
 * counting helpers rely on that clearing. Tests then move time with advanceTo and feed taps and
 * keys to the dispatcher. The host's waitFor starts a chain of poll steps that blocks its touches
 * until an overlay sets the close key.
 */
#include "overlay_fixture.h"

#include <cmath>
#include <random>

#include "engine/app_entry.h"
#include "engine/csb.h"
#include "engine/jni_bridge.h"
#include "engine/webview.h"
#include "promotion/OverlayPoll.h"

namespace overlaytest {

namespace {
// The game runs at the float 1/30 s frame interval.
const double kFrame = double(1.0f / 30.0f);
// Nothing listens here: promotion requests fail at once and change nothing.
constexpr const char* kDeadServer = "http://127.0.0.1:9";
}  // namespace

TestHost* TestHost::create() {
    auto* host = new TestHost();
    host->init();
    host->autorelease();
    host->setName("TestHost");
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [host](engine::Touch*, engine::Event*) {
        // Refusing while busy leaves the touch to the overlays, and tap() then returns false
        // unless another listener claims it.
        if (host->busy) return false;
        ++host->claimedTouches;
        return true;
    };
    engine::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, host);
    return host;
}

void TestHost::waitFor(const std::string& closeKey) {
    // Set before the first poll, which may find the key true already and clear the flag; in the
    // other order the host would stay busy.
    busy = true;
    poll(closeKey);
}

void TestHost::poll(const std::string& closeKey) {
    ++pollSteps;
    // The key is captured by value because the next step runs long after this call's reference may
    // have ended. Overlapping waits share one busy flag, so the first to finish clears it.
    overlay::pollStep(this, closeKey, [this] { busy = false; }, [this, closeKey] { poll(closeKey); });
}

void OverlayTest::SetUp() {
    engine::Platform::instance().resetProcess();
    app_process_reset();
    std::random_device seed;
    dataDir_ = std::filesystem::temp_directory_path() / ("overlays-" + std::to_string(seed()));
    std::filesystem::create_directories(dataDir_);
    engine::FileUtils::instance()->setResourceRoot(GAME_RESOURCES_DIR);
    engine::FileUtils::instance()->setWritablePath(dataDir_.string() + "/");
    engine::Platform::instance().setSetting("promotion.url", kDeadServer);
    engine::CSLoader::setStrict(true);
    engine::Log::instance().setEcho(false);
    engine::Log::instance().clear();
    engine::JniBridge::clearCalls();
    engine::WebView::clearRecords();

    scene_ = engine::Scene::create();
    host_ = TestHost::create();
    scene_->addChild(host_);
    engine::Director::instance()->runWithScene(scene_);
    // Runs the scene's first frame before the clock is zeroed, so test times count from a scene
    // already on screen.
    engine::Director::instance()->mainLoop(kFrame);
    now_ = 0;
}

void OverlayTest::TearDown() {
    engine::Platform::instance().resetProcess();
    app_process_reset();
    engine::CSLoader::setStrict(false);
    engine::Platform::instance().clearSettings();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

void OverlayTest::advanceTo(double seconds) {
    // Rounds to whole frames and adds the time really run, so errors do not pile up:
    // advanceTo(0.04) runs 1 frame, and advanceTo(0.1) then runs 2.
    const int frames = int(std::lround((seconds - now_) / kFrame));
    for (int i = 0; i < frames; ++i) engine::Director::instance()->mainLoop(kFrame);
    now_ += frames * kFrame;
}

bool OverlayTest::tap(engine::Vec2 point) {
    auto* dispatcher = engine::Director::instance()->getEventDispatcher();
    const int id = nextTouchId_++;
    const bool claimed = dispatcher->dispatchTouchBegan(id, point);
    dispatcher->dispatchTouchEnded(id, point);
    return claimed;
}

void OverlayTest::pressKey(engine::KeyCode key) {
    auto* dispatcher = engine::Director::instance()->getEventDispatcher();
    dispatcher->dispatchKey(key, true);
    dispatcher->dispatchKey(key, false);
}

// The box is in the parent's coordinates, so the parent converts its centre: origin (100, 40) and
// size 60 by 20 give (130, 50) before conversion.
engine::Vec2 OverlayTest::centerOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    const engine::Vec2 local(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    return node->getParent() ? node->getParent()->convertToWorldSpace(local) : local;
}

int OverlayTest::effectsPlayed(const std::string& file) {
    int n = 0;
    for (const auto& call : engine::AudioEngine::instance()->calls())
        n += call.op == "playEffect" && call.file == file;
    return n;
}

int OverlayTest::logLinesWith(const std::string& text) {
    int n = 0;
    for (const auto& line : engine::Log::instance().lines()) n += line.find(text) != std::string::npos;
    return n;
}

int OverlayTest::bridgeCalls(const std::string& method) {
    int n = 0;
    for (const auto& call : engine::JniBridge::calls()) n += call.method == method;
    return n;
}

}  // namespace overlaytest
