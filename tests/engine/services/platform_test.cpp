/*
 * Checks which links may be opened, what is recorded of links and of an exit, how settings fall
 * back, and what a process reset clears or keeps. Requests pass through the Platform singleton to
 * a fake set of services that notes each one in the fixture's `handed` list, so no link is opened
 * and the test process does not end. Platform outlives the single test, so the fixture installs
 * the fake before each test and afterwards removes it, along with the settings and the other
 * engine singletons.
 */
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "temp_dir.h"

using engine::Platform;

namespace {

// Writes through a plain pointer to a list it does not own, so the list must outlive it: TearDown
// takes the fake out of Platform while the fixture's list still exists. Its exitProcess returns,
// which lets a test go on after asking for an exit.
struct FakeServices : engine::PlatformServices {
    std::vector<std::string>* seen;
    explicit FakeServices(std::vector<std::string>* s) : seen(s) {}
    bool openURL(const std::string& url) override {
        seen->push_back("open " + url);
        return true;
    }
    void exitProcess(int status) override { seen->push_back("exit " + std::to_string(status)); }
};

}  // namespace

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().setEcho(false);
        engine::Log::instance().clear();
        platform().setServices(std::make_unique<FakeServices>(&handed));
        platform().reset();
    }
    void TearDown() override {
        platform().setServices(nullptr);
        platform().reset();
        platform().clearSettings();
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::destroyInstance();
        engine::Director::destroyInstance();
        engine::FileUtils::destroyInstance();
    }
    static Platform& platform() { return Platform::instance(); }
    std::vector<std::string> handed;
};

TEST_F(PlatformTest, OnlyAbsoluteWebAndStoreLinksAreOpenable) {
    const struct {
        std::string url;
        bool openable;
    } cases[] = {
        {"http://host/path", true},
        {"https://play.example.com/store/apps/details?id=com.x&hl=en", true},
        {"market://details?id=com.x", true},
        {"HTTPS://host", true},
        {"", false},
        {"http://", false},
        {"http:///etc/passwd", false},
        {"http:host", false},
        {"market:details?id=com.x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"ftp://host/file", false},
        {"details?id=com.x", false},
        {"/relative/path", false},
        {"//host/path", false},
        {"http://host/a b", false},
        {" http://host/", false},
        {"http://host/\n", false},
        {"http://host/\r\nE/engine: forged", false},
        {"http://host/\t", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Platform::isOpenableURL(c.url), c.openable) << c.url;
    EXPECT_FALSE(Platform::isOpenableURL(std::string("http://host/\0x", 14)));
    // DEL lies above the printable characters, so a check for codes below the space would miss it.
    EXPECT_FALSE(Platform::isOpenableURL("http://host/\x7f"));
}

TEST_F(PlatformTest, OpenedLinksGoToTheServicesRefusedOnesAreLoggedOnly) {
    EXPECT_TRUE(platform().openURL("market://details?id=com.x"));
    EXPECT_FALSE(platform().openURL("javascript:alert(1)"));
    EXPECT_FALSE(platform().openURL("http://host/\nD/game: forged"));
    EXPECT_EQ(handed, (std::vector<std::string>{"open market://details?id=com.x"}));
    EXPECT_EQ(platform().openedURLs(), (std::vector<std::string>{"market://details?id=com.x"}));
    // The record keeps a refused link exactly as it came, newline included; only the log line has
    // it escaped.
    EXPECT_EQ(platform().refusedURLs(),
              (std::vector<std::string>{"javascript:alert(1)", "http://host/\nD/game: forged"}));
    const auto lines = engine::Log::instance().lines();
    // One line for each refusal; the opened link logs nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("E/engine: ", 0), 0u);
    EXPECT_NE(lines[0].find("javascript:alert(1)"), std::string::npos);
    EXPECT_EQ(lines[1].find('\n'), std::string::npos) << "a link cannot forge log lines";
}

TEST_F(PlatformTest, ExitIsRecordedAndHandedToTheServices) {
    EXPECT_FALSE(platform().hasExited());
    platform().exitProcess(0);
    EXPECT_TRUE(platform().hasExited());
    EXPECT_EQ(platform().exitStatus(), 0);
    EXPECT_EQ(handed, (std::vector<std::string>{"exit 0"}));
}

TEST_F(PlatformTest, SettingsFallBackUntilSet) {
    EXPECT_EQ(platform().setting("promotion.url", "http://127.0.0.1:1"), "http://127.0.0.1:1");
    platform().setSetting("promotion.url", "http://127.0.0.1:8765");
    EXPECT_EQ(platform().setting("promotion.url", "x"), "http://127.0.0.1:8765");
}

TEST_F(PlatformTest, AProcessResetRunsTheHooksNewestFirstAndEndsTheServicesState) {
    testing_support::TempDir data;
    engine::FileUtils::instance()->setWritablePath(data.path());
    engine::FileUtils::instance()->setResourceRoot(data.path());  // where the music is found
    data.write("welcome.mp3", "");
    engine::UserDefault::instance()->setIntegerForKey("levelCount", 2);
    engine::AudioEngine::instance()->playBackgroundMusic("welcome.mp3");
    // Gives the director a frame before the reset, so that a total time of 0.0 afterwards points
    // to a new one.
    engine::Director::instance()->mainLoop(1.0);
    engine::logTag("main", "before");
    platform().openURL("http://host/");
    platform().exitProcess(0);
    platform().setSetting("assets.strict", "1");
    std::vector<int> order;
    // Registered once for the life of the process; hooks run at every reset.
    static std::vector<int>* hookOrder = nullptr;
    // The hooks stay registered after this test, so they reach the list through a static pointer
    // that each run aims at its own `order`.
    hookOrder = &order;
    static bool registered = false;
    // If the test is repeated in one process, registering again would give {2, 1, 2, 1}.
    if (!registered) {
        platform().onProcessReset([] { hookOrder->push_back(1); });
        platform().onProcessReset([] { hookOrder->push_back(2); });
        registered = true;
    }

    platform().resetProcess();

    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_TRUE(platform().openedURLs().empty());
    EXPECT_FALSE(platform().hasExited());
    EXPECT_EQ(platform().setting("assets.strict", ""), "1") << "settings stay";
    EXPECT_EQ(engine::Director::instance()->getTotalTime(), 0.0) << "a new director";
    EXPECT_TRUE(engine::AudioEngine::instance()->calls().empty()) << "a new audio engine";
    EXPECT_FALSE(engine::AudioEngine::instance()->isBackgroundMusicPlaying());
    // The fallback is 0, so the 2 can only be the value stored before the reset.
    EXPECT_EQ(engine::UserDefault::instance()->getIntegerForKey("levelCount", 0), 2) << "the store reopens";
    // Being first also shows that the store, the music and the frame above logged nothing.
    EXPECT_EQ(engine::Log::instance().lines().front(), "D/main: before") << "the log is kept";
    platform().openURL("http://host/again");
    EXPECT_EQ(handed.back(), "open http://host/again") << "the installed services stay";
}
