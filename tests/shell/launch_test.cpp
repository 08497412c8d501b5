// Start-up: the entry point, the application object, the launch sequence and its stored flags.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "app/GameApp.h"
#include "engine/app_entry.h"
#include "shell_fixture.h"

using namespace shelltest;

namespace {

// What an earlier run may have left: every flag the launch or the splash must reset.
std::vector<harness::StoreValue> dirtyEarlierRun() {
    // Each value is the opposite of what the reset must leave behind: the flags expected false are
    // stored as true, and laodingImages, expected true, is stored as false. A flag that the launch
    // forgets therefore still shows its old value in the recorder.
    return {{"downloadBigBanner", "bool", "true"},      {"downloadmoreapps", "bool", "true"},
            {"dDone", "bool", "true"},                  {"exitVisible", "bool", "true"},
            {"downloadExitImageComplete", "bool", "true"}, {"rulesExitMetaResponce", "string", "old"},
            {"laodingImages", "bool", "false"},         {"status", "bool", "true"}};
}

// A promotion server on loopback that notes, at each request, what the store says at that moment.
class RecordingPromotionServer {
public:
    RecordingPromotionServer() {
        // The pattern matches every path, so one handler records whatever is requested. It runs on
        // the server's worker thread while the test thread polls seen(), which is why both take
        // the mutex before touching seen_.
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            auto* store = engine::UserDefault::instance();
            std::lock_guard<std::mutex> lock(mutex_);
            // Indexing creates the entry at a path's first request. A repeated request raises the
            // count but overwrites the flags, so a snapshot describes the latest request for its
            // path.
            Snapshot& s = seen_[req.path];
            s.count++;
            // The default of true makes an absent key look like a leftover, so the six flags that
            // the test expects to be false must really have been stored as false.
            for (const char* key : {"downloadBigBanner", "downloadmoreapps", "dDone", "exitVisible",
                                    "downloadExitImageComplete", "laodingImages", "status"})
                s.flags[key] = store->getBoolForKey(key, true);
            s.exitMeta = store->getStringForKey("rulesExitMetaResponce", "");
            // A 404 hands the game no list. The test needs only the fact and the moment of the
            // request.
            res.status = 404;
        });
        // One worker, one request per connection: the library's pool workers share state that it
        // guards in ways ThreadSanitizer cannot see, and the recorder needs no parallel requests.
        server_.new_task_queue = [] { return new httplib::ThreadPool(1); };
        // Closing the connection after one response frees the single worker for the next
        // connection, instead of leaving it waiting on an idle one.
        server_.set_keep_alive_max_count(1);
        // Binding happens before the thread starts, so the port is known by the time url() is
        // called. The system picks a free port, which avoids clashes between test runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until the server is stopped, so it needs its own thread. The
        // wait below ensures that the destructor's stop() meets a running server; a stop that came
        // too early could leave join() waiting forever.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RecordingPromotionServer() {
        // stop() must come before join(), because it is what ends the listening call. The join
        // must then finish before the members go, since the thread uses server_ and destroying a
        // joinable std::thread terminates the process.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    struct Snapshot {
        int count = 0;
        std::map<std::string, bool> flags;
        std::string exitMeta;
    };
    // Returns a copy made under the lock, so the caller can read it while requests still arrive. A
    // path that was not requested yet yields a snapshot with count 0, which lets callers poll.
    Snapshot seen(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_[path];
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Snapshot> seen_;
};

// Frames pass until both lists were asked for (the requests run on worker threads).
void advanceUntilRequested(harness::Game& game, RecordingPromotionServer& server) {
    // The wait is bounded: 200 rounds of at least 5 ms give the workers about a second of real
    // time. Running out is not reported here, so the caller must check the counts itself.
    for (int i = 0; i < 200; ++i) {
        if (server.seen("/mobileGameAd.xml").count && server.seen("/mobileGameAd2.xml").count) return;
        game.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST(Launch, AFurtherEntryPointCallLeavesExactlyTheNewApplication) {
    harness::Game game(freshInstall());
    game.launch();
    ASSERT_EQ(GameApp::liveCount(), 1);
    engine::Application* first = engine::Application::instance();

    app_native_init(nullptr);

    EXPECT_EQ(GameApp::liveCount(), 1);
    // Only the pointer value is compared. The object behind first may already be gone, so it must
    // not be dereferenced after the second entry call.
    EXPECT_NE(engine::Application::instance(), first);
    EXPECT_NE(dynamic_cast<GameApp*>(engine::Application::instance()), nullptr);
    EXPECT_TRUE(game.sawLog("D/main: app_native_init"));
}

TEST(Launch, ResetsEarlierRunBeforeAskingForBothPromotionLists) {
    // Declared before the game, so it is destroyed after it and can still answer requests while
    // the game shuts down.
    RecordingPromotionServer server;
    harness::Options options = freshInstall(dirtyEarlierRun());
    options.promotionURL = server.url();
    harness::Game game(options);
    game.launch();
    advanceUntilRequested(game, server);

    // Each list was asked for although its ready flag was true from the earlier run, and at the
    // moment of the first request the splash's reset and the launch flags were already stored.
    for (const char* path : {"/mobileGameAd.xml", "/mobileGameAd2.xml"}) {
        SCOPED_TRACE(path);
        const auto seen = server.seen(path);
        // This has to be a fatal check: without a request the flags map is empty, and at() below
        // would throw.
        ASSERT_GE(seen.count, 1);
        for (const char* flag : {"downloadBigBanner", "downloadmoreapps", "dDone", "exitVisible",
                                 "downloadExitImageComplete", "status"})
            EXPECT_FALSE(seen.flags.at(flag)) << flag;
        EXPECT_TRUE(seen.flags.at("laodingImages"));
        EXPECT_EQ(seen.exitMeta, "NULL");
    }
    EXPECT_EQ(game.sceneClass(), "Splash");
}

TEST(Launch, ConfiguresContextViewAndSearchPath) {
    harness::Game game(freshInstall());
    game.launch();
    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits, attrs.depthBits,
                                attrs.stencilBits, attrs.multisamplingCount}),
              (std::vector<int>{8, 8, 8, 8, 24, 8, 0}));

    auto* director = engine::Director::instance();
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getViewName(), "thisGame");
    EXPECT_EQ(director->getOpenGLView()->getDesignResolutionSize(), engine::Size(960, 640));
    EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), engine::ResolutionPolicy::EXACT_FIT);
    EXPECT_FALSE(director->isDisplayStats());
    // 0.033333335f is the float nearest to 1/30 of a second, that is 30 frames per second. The
    // cast brings the interval to float precision so that exact equality can hold.
    EXPECT_EQ(float(director->getAnimationInterval()), 0.033333335f);

    const auto& paths = engine::FileUtils::instance()->getSearchPaths();
    const std::vector<std::string> folders = {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"};
    ASSERT_GE(paths.size(), folders.size());
    // Only the last six entries are compared, in order, so other search paths may stand in front
    // of them. The size check above keeps the iterator subtraction within the vector.
    std::vector<std::string> tail(paths.end() - long(folders.size()), paths.end());
    // A trailing slash is dropped, so "misc/" and "misc" count as the same folder.
    for (auto& p : tail)
        if (!p.empty() && p.back() == '/') p.pop_back();
    EXPECT_EQ(tail, folders);
}

TEST(Launch, ExactFitSpansAScreenOfAnyShape) {
    harness::Game game(freshInstall());
    game.launch();
    engine::GLView* view = engine::Director::instance()->getOpenGLView();
    // Exact fit scales each axis on its own: 2400 / 960 = 2.5 across and 1080 / 640 = 1.6875 down.
    // The centre (480, 320) thus lands on (1200, 540). Design y grows upwards and frame y
    // downwards, so (0, 640) becomes (0, 0).
    view->setFrameSize(2400, 1080);
    const engine::Vec2 centre = view->designToFrame(engine::Vec2(480, 320));
    const engine::Vec2 topLeft = view->designToFrame(engine::Vec2(0, 640));
    EXPECT_NEAR(centre.x, 1200, 0.5);
    EXPECT_NEAR(centre.y, 540, 0.5);
    EXPECT_NEAR(topLeft.x, 0, 0.5);
    EXPECT_NEAR(topLeft.y, 0, 0.5);
}

TEST(Launch, BackgroundStopsOnlyTheFrameLoop) {
    harness::Game game(freshInstall());
    game.launch();
    auto* app = engine::Application::instance();
    auto* director = engine::Director::instance();
    // Comparing the number of sound calls shows that neither going to the background nor returning
    // makes one.
    const size_t soundsBefore = game.sounds().size();
    app->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(game.sounds().size(), soundsBefore);
    EXPECT_EQ(game.sceneClass(), "Splash");
}

TEST(Launch, RelaunchInOneProcessStartsFromNothing) {
    harness::Game game(freshInstall());
    // Going as far as the menu first gives the relaunch a later screen to leave, so seeing the
    // splash again means something.
    launchToMenu(game);
    game.relaunch();
    EXPECT_EQ(GameApp::liveCount(), 1);
    EXPECT_EQ(game.sceneClass(), "Splash");
    game.advance(4.1);
    EXPECT_EQ(game.sceneClass(), "MainMenu");
}

TEST(Launch, KeepsTheViewThePlatformAlreadyMade) {
    harness::Options options = freshInstall();
    // Puts a view named "device" in the director. Had the launch replaced it, the name would be
    // "thisGame", as in the test of the default view; the design size must still be applied to the
    // view that was kept.
    options.atLaunch = [] {
        engine::Director::instance()->setOpenGLView(engine::GLView::create("device"));
    };
    harness::Game game(options);
    game.launch();
    engine::GLView* view = engine::Director::instance()->getOpenGLView();
    EXPECT_EQ(view->getViewName(), "device");
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(960, 640));
}
