// Two runs of the real game on one data folder, as a player who starts the game twice makes them:
// one owns the store; the other says so in one line, plays on the values it reads and never writes
// the file. A promotion server on 127.0.0.1 holds the runs' list requests, so that the runs overlap
// for as long as a test needs, and hands the first run a list long enough to be queued.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "store_file.h"
#include "store_fixture.h"
#include "store_game.h"

using engine::UserDefault;
using testing_support::finish;
using testing_support::GameOptions;
using testing_support::integrityCheck;
using testing_support::queryText;
using testing_support::readUntil;
using testing_support::Running;
using testing_support::startGame;

namespace {

constexpr int kNames = 40'000;  // names and links: 80,000 writes, well past a queued batch

// A more-games list of kNames names and links, each text made of `stem` and its index.
std::string listOf(const std::string& stem) {
    std::string text = "<image>http://127.0.0.1:9/m.jpg</image>";
    for (int i = 0; i < kNames; ++i) {
        const std::string n = std::to_string(i);
        text += "<name>" + stem + n + "</name><link>" + stem + "l" + n + "</link>";
    }
    return text;
}

// Every path is missing but the more-games list. Its first `held` requests wait until release()
// (20 s at most); the first `listed` get `list`, the others are missing too.
class PromotionServer {
public:
    PromotionServer() {
        server_.Get("/mobileGameAd2.xml", [this](const httplib::Request&, httplib::Response& reply) { answer(reply); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PromotionServer() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // From now on: counts the requests afresh.
    void serve(int held, int listed, std::string list) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
        listed_ = listed;
        list_ = std::move(list);
        asked_ = 0;
        released_ = false;
    }
    bool waitForRequests(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return asked_ >= n; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    void answer(httplib::Response& reply) {
        std::unique_lock<std::mutex> lock(mutex_);
        const int number = ++asked_;
        changed_.notify_all();
        if (number <= held_) changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
        if (number <= listed_)
            reply.set_content(list_, "text/xml");
        else
            reply.status = 404;
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0, listed_ = 0, asked_ = 0;
    bool released_ = false;
    std::string list_;
};

bool exitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// The lines of what a run printed that name the store file.
std::vector<std::string> storeLines(const std::string& said, const std::string& file) {
    std::vector<std::string> out;
    for (size_t at = 0; at < said.size();) {
        const size_t end = std::min(said.find('\n', at), said.size());
        const std::string line = said.substr(at, end - at);
        if (line.find(file) != std::string::npos) out.push_back(line);
        at = end + 1;
    }
    return out;
}

class StoreGameRunsTest : public StoreTest {
protected:
    std::string inUseLine() const {
        return "E/engine: cannot write the store file " + storePath() +
               " (in use by another run of the game); its values are read, and changes last only until the game "
               "ends";
    }
    Running start(const std::string& name, const std::string& script) {
        return startGame(dir.path(), dir.write(name, script), {.promotion = server.base(), .withErrors = true});
    }

    PromotionServer server;
};

}  // namespace

// A run killed just after a list landed leaves it queued. The next run owns the store and applies
// it, then its own list and the writes after that, in order, also after a relaunch; a second run
// meanwhile reads the killed run's values, and its own write never reaches the file.
TEST_F(StoreGameRunsTest, ASecondRunReadsTheStoreWhileTheFirstOwnsItAfterAKilledRunLeftWritesQueued) {
    server.serve(0, 1, listOf("k"));
    Running killed = start("killed.script", "sync network 20\necho listed\nwait 600\n");
    readUntil(killed, "listed\n", std::chrono::seconds(30));
    kill(killed.pid, SIGKILL);
    finish(killed);
    ASSERT_NE(killed.said.find("listed\n"), std::string::npos) << killed.said;
    ASSERT_GT(std::atoi(queryText(storePath(), "SELECT count(*) FROM pending").c_str()), 0)
        << "the kill left the list queued";

    server.serve(1, 1, listOf("a"));
    Running owner = start("owner.script",
                          "echo started\nsync network 30\nstore moregameName0 string after\nrelaunch\n"
                          "expect store moregameName0 after\nstore after.relaunch string yes\necho done\n");
    readUntil(owner, "started\n", std::chrono::seconds(30));
    ASSERT_TRUE(server.waitForRequests(1)) << owner.said;

    Running second = start("second.script",
                           "expect store moregameName0 k0\nexpect store moregamelinkget" + std::to_string(kNames - 1) +
                               " kl" + std::to_string(kNames - 1) + "\nstore second.only string b\n"
                               "expect store second.only b\necho second done\n");
    const int secondStatus = finish(second);
    EXPECT_TRUE(exitedCleanly(secondStatus)) << "status " << secondStatus << ": " << second.said;
    EXPECT_NE(second.said.find("second done"), std::string::npos) << second.said;
    EXPECT_EQ(storeLines(second.said, storePath()), std::vector<std::string>{inUseLine()}) << second.said;

    server.release();
    const int ownerStatus = finish(owner);
    EXPECT_TRUE(exitedCleanly(ownerStatus)) << "status " << ownerStatus << ": " << owner.said;
    EXPECT_NE(owner.said.find("done"), std::string::npos) << owner.said;
    EXPECT_EQ(storeLines(owner.said, storePath()), std::vector<std::string>{}) << owner.said;

    EXPECT_EQ(queryText(storePath(), "SELECT count(*) FROM pending"), "0") << "the owner applied its queue";
    auto& s = store();
    EXPECT_EQ(s.getStringForKey("moregameName0"), "after");
    EXPECT_EQ(s.valueAsText("after.relaunch"), "yes");
    EXPECT_EQ(s.valueAsText("second.only"), "-") << "the second run never writes the file";
    for (int i = 1; i < kNames; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(s.getStringForKey("moregameName" + n), "a" + n) << "the owner's list stands over the killed run's";
        ASSERT_EQ(s.getStringForKey("moregamelinkget" + n), "al" + n);
    }
    for (const auto& line : engine::Log::instance().lines()) EXPECT_EQ(line.find("E/"), std::string::npos) << line;
    UserDefault::destroyInstance();
    EXPECT_EQ(integrityCheck(storePath()), "ok");
}

// Two runs starting at once on a fresh folder, both kept running until both have opened the store:
// one owns it, the other reads, and neither plays in memory because of the other's brief locks.
TEST_F(StoreGameRunsTest, OfTwoRunsStartingTogetherOnAFreshFolderOneOwnsTheStore) {
    constexpr int kTries = 8;
    const char* const names[2] = {"one", "two"};
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        UserDefault::destroyInstance();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry);
        server.serve(2, 0, "");
        Running runs[2];
        for (int r = 0; r < 2; ++r)
            runs[r] = start(std::string(names[r]) + ".script", "store run." + std::string(names[r]) + " string " +
                                                                    names[r] + "\nsync network 30\necho done\n");
        ASSERT_TRUE(server.waitForRequests(2)) << runs[0].said << runs[1].said;
        server.release();
        int status[2];
        for (int r = 0; r < 2; ++r) status[r] = finish(runs[r]);
        int readers = 0;
        for (int r = 0; r < 2; ++r) {
            EXPECT_TRUE(exitedCleanly(status[r])) << names[r] << ": status " << status[r] << ": " << runs[r].said;
            const auto lines = storeLines(runs[r].said, storePath());
            const bool reader = lines == std::vector<std::string>{inUseLine()};
            EXPECT_TRUE(lines.empty() || reader) << names[r] << ": " << runs[r].said;
            readers += reader;
            EXPECT_EQ(store().valueAsText("run." + std::string(names[r])), reader ? "-" : names[r]);
        }
        EXPECT_EQ(readers, 1);
        if (HasFailure()) return;
    }
}
