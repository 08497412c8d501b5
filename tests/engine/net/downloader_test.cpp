// The engine's file downloader: one report per task, on the main thread, with the call-backs
// installed at that moment; a target never holds a partial file.
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/network.h"
#include "net_fixture.h"

using namespace std::chrono_literals;
using engine::network::DownloadTask;
using engine::network::Downloader;

namespace {

// Sets up a local HTTP server with one path per outcome: complete, not found, broken off and slow.
// Reports arrive while the test pumps the main thread, so a typical test starts a task, pumps
// until a report is in, then looks at the target file.
class DownloaderTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server.http().Get("/pic.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3000, 'P'), "image/jpeg");
        });
        server.http().Get("/missing.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // Promises 100000 bytes, sends a third of them and drops the connection.
        server.http().Get("/broken.jpg", [](const httplib::Request&, httplib::Response& res) {
            // At offsets 0, 10000 and 20000 this sends 10000 bytes; at 30000 it returns false,
            // which ends the transfer 70000 bytes short of the promise.
            res.set_content_provider(100000, "image/jpeg", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= 30000) return false;
                const std::string chunk(10000, 'B');
                sink.write(chunk.data(), chunk.size());
                return true;
            });
        });
        server.http().Get("/slow.jpg", [](const httplib::Request&, httplib::Response& res) {
            // Gives a test 400 ms in which to act while the download is under way.
            std::this_thread::sleep_for(400ms);
            res.set_content("slow", "image/jpeg");
        });
        target = writable() + "pic.jpg";
        // The old content shows later whether a failed download touched the target.
        std::ofstream(target) << "old picture";
        downloader.onFileTaskSuccess = [this](const DownloadTask& t) {
            successes.push_back(t.storagePath);
            threads.push_back(std::this_thread::get_id());
        };
        downloader.onTaskError = [this](const DownloadTask& t, int, int, const std::string&) {
            errors.push_back(t.storagePath);
            threads.push_back(std::this_thread::get_id());
        };
    }

    // Counts successes and errors together, so a wait also ends on the wrong outcome and the
    // checks after it can say so.
    bool finished(size_t n) const { return successes.size() + errors.size() >= n; }

    // Matches the file name alone, so a folder name higher up cannot count by mistake. Subfolders
    // are not entered.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(writable()))
            if (e.path().filename().string().find(".download") != std::string::npos) out.push_back(e.path());
        return out;
    }

    Downloader downloader;
    std::string target;
    std::vector<std::string> successes, errors;
    std::vector<std::thread::id> threads;
};

}  // namespace

TEST_F(DownloaderTest, OutcomeAndTargetFileByCase) {
    struct Case {
        const char* path;
        bool succeeds;
        std::string fileAfter;
    };
    const Case cases[] = {
        {"/pic.jpg", true, std::string(3000, 'P')},
        {"/missing.jpg", false, "old picture"},
        {"/broken.jpg", false, "old picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case starts from the old content again, because a success replaces it.
        std::ofstream(target, std::ios::trunc) << "old picture";
        successes.clear();
        errors.clear();
        downloader.createDownloadFileTask(server.base() + c.path, target);
        ASSERT_TRUE(nettest::pumpUntil([&] { return finished(1); }));
        EXPECT_EQ(successes.size(), c.succeeds ? 1u : 0u);
        EXPECT_EQ(errors.size(), c.succeeds ? 0u : 1u);
        // The 404 answer has a body too, and its text must not end up in the target.
        EXPECT_EQ(nettest::readFile(target), c.fileAfter);
        EXPECT_TRUE(leftovers().empty());
    }
    // The thread list is not cleared between cases, so this covers the reports of all three.
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(DownloaderTest, RefusedConnectionIsAnError) {
    downloader.createDownloadFileTask("http://127.0.0.1:1/pic.jpg", target);
    ASSERT_TRUE(nettest::pumpUntil([&] { return finished(1); }));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(nettest::readFile(target), "old picture");
}

TEST_F(DownloaderTest, OnlyHttpSchemesAreFetched) {
    const std::string secret = writable() + "secret.txt";
    std::ofstream(secret) << "local data";
    // The file exists, so the error has to come from the scheme. Had it been fetched, the target
    // would hold "local data".
    downloader.createDownloadFileTask("file://" + secret, target);
    ASSERT_TRUE(nettest::pumpUntil([&] { return finished(1); }));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(nettest::readFile(target), "old picture");
}

TEST_F(DownloaderTest, ReportUsesTheCallBacksInstalledWhenTheTaskFinishes) {
    downloader.createDownloadFileTask(server.base() + "/slow.jpg", target);
    std::vector<std::string> lateSuccesses;
    // Swapped after the task was created but before any pumping, so no report has been delivered
    // yet. The empty successes list below shows that the earlier callback was not kept with the
    // task.
    downloader.onFileTaskSuccess = [&](const DownloadTask& t) { lateSuccesses.push_back(t.requestURL); };
    ASSERT_TRUE(nettest::pumpUntil([&] { return !lateSuccesses.empty(); }));
    EXPECT_TRUE(successes.empty());
    EXPECT_EQ(lateSuccesses, std::vector<std::string>{server.base() + "/slow.jpg"});
}

TEST_F(DownloaderTest, EmptySlotsRunNothing) {
    downloader.onFileTaskSuccess = nullptr;
    downloader.onTaskError = nullptr;
    downloader.createDownloadFileTask(server.base() + "/pic.jpg", target);
    downloader.createDownloadFileTask(server.base() + "/missing.jpg", writable() + "other.jpg");
    // With no callbacks there is no report to wait for, so the wait goes by the requests the
    // server has seen. The 200 ms after it leave time for the files to be finished.
    nettest::pumpUntil([&] { return server.requested().size() >= 2; });
    nettest::pumpFor(200ms);
    EXPECT_EQ(nettest::readFile(target), std::string(3000, 'P'));
}

TEST_F(DownloaderTest, DestroyingTheDownloaderCancelsAndLeavesNoPartialFile) {
    {
        Downloader local;
        bool reported = false;
        local.onFileTaskSuccess = [&](const DownloadTask&) { reported = true; };
        local.onTaskError = [&](const DownloadTask&, int, int, const std::string&) { reported = true; };
        local.createDownloadFileTask(server.base() + "/slow.jpg", target);
        // Lets the request start. The server answers after 400 ms, so the downloader is destroyed
        // in the middle of the download.
        std::this_thread::sleep_for(50ms);
    }
    // Longer than the server still needs, so a late write to the target would have happened before
    // the checks.
    nettest::pumpFor(600ms);
    EXPECT_EQ(nettest::readFile(target), "old picture");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(DownloaderTest, ProcessResetWhileDownloadingPostsNothingIntoTheOldDirector) {
    // Held by pointer, so that it can outlive the reset and be destroyed at a chosen point.
    auto local = std::make_unique<Downloader>();
    bool reported = false;
    local->onFileTaskSuccess = [&](const DownloadTask&) { reported = true; };
    local->createDownloadFileTask(server.base() + "/slow.jpg", target);
    std::this_thread::sleep_for(50ms);
    engine::Platform::instance().resetProcess();  // the director and its queue go
    std::this_thread::sleep_for(600ms);           // the task finishes meanwhile
    // Nothing was pumped while the task finished; this would now run a report that had been posted
    // after the reset.
    nettest::pumpFor(100ms);
    EXPECT_FALSE(reported);
    local.reset();
    EXPECT_EQ(nettest::readFile(target), "slow") << "the finished file itself is complete";
}

TEST_F(DownloaderTest, ItsFirstTaskRemovesOnlyThePartialFilesKilledRunsLeft) {
    // A run killed while it downloaded leaves its partial files, empty and held by nobody.
    const std::vector<std::string> leftByKilledRuns = {"pic.jpg.download1", "m3.jpg.download12", "x.download.download7"};
    // A partial file's name is some text, then .download, then digits up to the end. These names
    // fail that: no digits, a letter in place of or after them, more name behind, nothing in
    // front, or no such suffix.
    const std::vector<std::string> others = {"pic.jpg.download", "pic.jpg.downloadX", "pic.jpg.download1x",
                                             "notes.download2.txt", ".download3", "pic.jpg"};
    for (const auto& name : leftByKilledRuns) std::ofstream{writable() + name};
    // Appending keeps the content SetUp gave pic.jpg and creates the files that do not exist yet.
    for (const auto& name : others) std::ofstream(writable() + name, std::ios::app) << "kept";
    // A folder stays even when its name fits the pattern, and so do fitting files inside
    // subfolders.
    std::filesystem::create_directories(writable() + "cache.download4");
    std::filesystem::create_directories(writable() + "sub");
    std::ofstream{writable() + "sub/pic.jpg.download5"};

    downloader.createDownloadFileTask(server.base() + "/slow.jpg", writable() + "other.jpg");
    // There was no pumping since the task was created, so the clean-up has to be done by the time
    // that call returns.
    for (const auto& name : leftByKilledRuns) EXPECT_FALSE(std::filesystem::exists(writable() + name)) << name;
    for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(writable() + name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(writable() + "cache.download4"));
    EXPECT_TRUE(std::filesystem::exists(writable() + "sub/pic.jpg.download5"));

    // Another run starting on the folder meanwhile leaves the download under way alone.
    Downloader second;
    bool secondDone = false;
    second.onFileTaskSuccess = [&](const DownloadTask&) { secondDone = true; };
    // Being this downloader's first task, it cleans up as well, while the first download's partial
    // file lies in the same folder.
    second.createDownloadFileTask(server.base() + "/pic.jpg", writable() + "third.jpg");
    ASSERT_TRUE(nettest::pumpUntil([&] { return finished(1) && secondDone; }));
    EXPECT_EQ(successes, std::vector<std::string>{writable() + "other.jpg"});
    EXPECT_EQ(nettest::readFile(writable() + "other.jpg"), "slow");
}

TEST_F(DownloaderTest, TwoRunsDownloadingOneTargetEachWriteAFileOfTheirOwn) {
    // Both number their partial files from 1: the second must not empty the first one's file.
    downloader.createDownloadFileTask(server.base() + "/slow.jpg", target);
    Downloader second;
    bool secondDone = false;
    second.onFileTaskSuccess = [&](const DownloadTask&) { secondDone = true; };
    // This one is expected to finish first and put 3000 bytes in the target; the slow one,
    // answered after 400 ms, then replaces them with its four.
    second.createDownloadFileTask(server.base() + "/pic.jpg", target);
    ASSERT_TRUE(nettest::pumpUntil([&] { return finished(1) && secondDone; }));
    EXPECT_EQ(successes, std::vector<std::string>{target});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(nettest::readFile(target), "slow") << "the later download, whole";
    EXPECT_TRUE(leftovers().empty());
}
