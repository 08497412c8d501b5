// The fetcher's picture batches: which call-backs serve which task, the count rule of the error
// call-backs and the path keys.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "net_fixture.h"
#include "promotion/Promotion.h"

using namespace std::chrono_literals;

namespace {

engine::UserDefault* store() { return engine::UserDefault::instance(); }

// Four server routes stand for the ways a picture can end: at once, late, with a 404 or cut off
// halfway. Tests start batches on the promotion, pump until its count of finished tasks is reached
// and then read the store.
class PromotionDownloadTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server.http().Get(R"(/ok/(.+))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("jpeg", "image/jpeg");
        });
        server.http().Get(R"(/slow/(.+))", [](const httplib::Request&, httplib::Response& res) {
            // Half a second keeps these tasks unfinished while a test reads the starting keys or
            // installs another batch.
            std::this_thread::sleep_for(500ms);
            res.set_content("jpeg", "image/jpeg");
        });
        server.http().Get(R"(/gone/(.+))", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // Promises 60000 bytes, sends half of them and drops the connection.
        server.http().Get(R"(/broken/(.+))", [](const httplib::Request&, httplib::Response& res) {
            // The provider is called again with a growing offset: it sends 10000 bytes at 0, 10000
            // and 20000, then returns false at 30000, which makes the server give up the reply.
            res.set_content_provider(60000, "image/jpeg", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= 30000) return false;
                const std::string chunk(10000, 'B');
                sink.write(chunk.data(), chunk.size());
                return true;
            });
        });
        promotion = Promotion::instance();
    }

    // For example, url("gone", 3) ends in /gone/3.jpg; the folder picks the route and so the
    // outcome.
    std::string url(const std::string& kind, int i) const {
        return server.base() + "/" + kind + "/" + std::to_string(i) + ".jpg";
    }

    static std::vector<std::string> bannerNames() { return {"gameName0.jpg", "gameName1.jpg"}; }
    static std::vector<std::string> moreNames() {
        std::vector<std::string> names;
        // Eleven names, more than the tests here have pictures for, so a batch also has names
        // without a link.
        for (int i = 0; i < 11; ++i) names.push_back("moregameName" + std::to_string(i) + ".jpg");
        return names;
    }

    // The count runs on through all batches, so n is a total and not the size of the last batch.
    // The second check catches a task too many. A failed ASSERT leaves this helper but not the
    // test that called it.
    void waitForCount(int n) {
        ASSERT_TRUE(nettest::pumpUntil([&] { return promotion->finishedTaskCount >= n; }))
            << "finished " << promotion->finishedTaskCount << " of " << n;
        EXPECT_EQ(promotion->finishedTaskCount, n);
    }

    // Fills both lists with values that differ from the cleared ones, "NULL" and "false", so a
    // clearing shows up.
    void seedListKeys() {
        store()->setStringForKey("rulesloadBiggerBannerResponce", "banner reply");
        store()->setStringForKey("rulesloadMoreAppResponce", "more reply");
        store()->setBoolForKey("downloadBigBanner", true);
        store()->setBoolForKey("downloadmoreapps", true);
    }

    // Order of the texts: banner reply, banner flag, more-games reply, more-games flag. The
    // expected vectors depend on it.
    std::vector<std::string> listKeys() {
        return {store()->valueAsText("rulesloadBiggerBannerResponce"), store()->valueAsText("downloadBigBanner"),
                store()->valueAsText("rulesloadMoreAppResponce"), store()->valueAsText("downloadmoreapps")};
    }

    Promotion* promotion = nullptr;
};

}  // namespace

// The n-th task of the process to finish decides what an error clears, whichever batch it came from.
TEST_F(PromotionDownloadTest, ErrorCountRule) {
    using Keys = std::vector<std::string>;
    struct Step {
        const char* kind;  // "ok" or "gone"
        bool moreGamesBatch;
        Keys after;  // banner reply, banner flag, more reply, more flag
    };
    // The batches are crossed on purpose: the first failure comes from a more-games task and
    // clears the banner list, the second from a banner task and clears the more-games list.
    const Step steps[] = {
        {"gone", true, {"NULL", "false", "more reply", "true"}},
        {"gone", false, {"NULL", "false", "NULL", "false"}},
    };
    // Seeded once for both steps, because the second row expects what the first failure cleared to
    // be still cleared.
    seedListKeys();
    for (const auto& step : steps) {
        // The count so far numbers the picture and sets the target: 0 gives gone/0.jpg and a wait
        // for 1, then 1 gives gone/1.jpg and a wait for 2.
        const int before = promotion->finishedTaskCount;
        if (step.moreGamesBatch)
            promotion->downloadImageMoreAppFromUrl({url(step.kind, before)}, moreNames(), "moreappsimages");
        else
            promotion->downloadImageFromUrlForNewClient({url(step.kind, before)}, bannerNames(), "portrait1");
        waitForCount(before + 1);
        EXPECT_EQ(listKeys(), step.after) << "after task " << before + 1;
    }
    // A third failure changes no key.
    seedListKeys();
    promotion->downloadImageFromUrlForNewClient({url("gone", 3)}, bannerNames(), "portrait1");
    waitForCount(3);
    EXPECT_EQ(listKeys(), (Keys{"banner reply", "true", "more reply", "true"}));
}

TEST_F(PromotionDownloadTest, SuccessesCountTooSoTheNextFailureClearsTheMoreGamesList) {
    seedListKeys();
    promotion->downloadImageFromUrlForNewClient({url("ok", 0)}, bannerNames(), "portrait1");
    waitForCount(1);
    // The success took place 1, so this first failure is the second task to finish. It clears the
    // more-games list, although the picture belongs to the banner and the banner keys stay.
    promotion->downloadImageFromUrlForNewClient({url("gone", 1)}, bannerNames(), "portrait1");
    waitForCount(2);
    EXPECT_EQ(listKeys(), (std::vector<std::string>{"banner reply", "true", "NULL", "false"}));
    const auto lines = gameLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Set True False 0"), lines.end());
}

TEST_F(PromotionDownloadTest, BannerBatchBothSucceed) {
    promotion->downloadImageFromUrlForNewClient({url("ok", 0), url("ok", 1)}, bannerNames(), "portrait1");
    // Read before any frame is pumped: starting the batch already writes the flag and the path, so
    // the path key says nothing about whether the file has arrived.
    EXPECT_EQ(store()->valueAsText("downloadComplete1gameName0"), "false");
    // The key ends in .png while the file it names ends in .jpg; both spellings have to match
    // exactly.
    EXPECT_EQ(store()->valueAsText("ImagePathgameName1.png"), writable() + "gameName1.jpg");
    waitForCount(2);
    EXPECT_EQ(store()->valueAsText("downloadBigBanner"), "true");
    EXPECT_EQ(store()->valueAsText("downloadComplete1gameName0"), "true");
    EXPECT_EQ(store()->valueAsText("downloadComplete1gameName1"), "true");
    EXPECT_EQ(store()->valueAsText("internetoff"), "true");
    EXPECT_EQ(store()->valueAsText("laodingImages"), "true");
    EXPECT_EQ(nettest::readFile(writable() + "gameName1.jpg"), "jpeg");
    const auto lines = gameLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "d 8"), 2);
}

TEST_F(PromotionDownloadTest, MoreGamesBatchOfFive) {
    std::vector<std::string> urls;
    for (int i = 0; i < 5; ++i) urls.push_back(url("slow", i));
    // The slow route leaves time to read the "false" flags before a task can finish.
    promotion->downloadImageMoreAppFromUrl(urls, moreNames(), "moreappsimages");
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(store()->valueAsText("downloadCompletemoregameName" + n), "false");
        EXPECT_EQ(store()->valueAsText("ImagePathmoregameName" + n + ".jpg"), writable() + "moregameName" + n + ".jpg");
    }
    // Five links write paths for names 0 to 4, so the sixth name has none.
    EXPECT_EQ(store()->valueAsText("ImagePathmoregameName5.jpg"), "-");
    waitForCount(5);
    // The flags go further than the paths: all eleven names are marked complete after five
    // pictures.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(store()->valueAsText("downloadCompletemoregameName" + std::to_string(i)), "true") << i;
    EXPECT_EQ(store()->valueAsText("downloadmoreapps"), "true");
    const auto lines = gameLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "fName : " + writable() + "moregameName0.jpg"), lines.end());
}

// The batch that installed last serves every task that finishes afterwards.
TEST_F(PromotionDownloadTest, LaterBatchCallBacksServeEarlierTasks) {
    struct Case {
        const char* name;
        bool moreGamesFirst;
        const char* writtenFlag;
        const char* untouchedFlag;
    };
    const Case cases[] = {
        {"banner_tasks_under_more_games_callbacks", false, "downloadmoreapps", "downloadBigBanner"},
        {"more_games_tasks_under_banner_callbacks", true, "downloadBigBanner", "downloadmoreapps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // waitForCount(4) needs a count that starts at 0, so each case begins as a new process and
        // fetches the promotion again.
        freshProcess();
        promotion = Promotion::instance();
        auto banner = [&](const char* kind) {
            promotion->downloadImageFromUrlForNewClient({url(kind, 0), url(kind, 1)}, bannerNames(), "portrait1");
        };
        auto more = [&](const char* kind) {
            promotion->downloadImageMoreAppFromUrl({url(kind, 0), url(kind, 1)}, moreNames(), "moreappsimages");
        };
        // The slow batch starts first and the failing batch installs its call-backs over it. The
        // failures are tasks 1 and 2, which set both flags to false; the slow successes are tasks
        // 3 and 4 and write the flag of the batch installed last.
        if (c.moreGamesFirst) {
            more("slow");
            banner("gone");  // its tasks fail fast, under its own call-backs: counts 1 and 2
        } else {
            banner("slow");
            more("gone");
        }
        waitForCount(4);
        // The slow tasks of the first batch finished last, under the other batch's success call-back.
        EXPECT_EQ(store()->valueAsText(c.writtenFlag), "true");
        // Still false from the failures, although this flag belongs to the batch whose pictures
        // did arrive.
        EXPECT_EQ(store()->valueAsText(c.untouchedFlag), "false");
    }
}

TEST_F(PromotionDownloadTest, BannerAndMoreGamesRaceAtLaunch) {
    // The more-games list answers later, so its call-backs serve the slow banner pictures too.
    std::string moreImages;
    for (int i = 0; i < 3; ++i) moreImages += "<image>" + url("ok", 10 + i) + "</image>";
    server.http().Get("/mobileGameAd2.xml", [&](const httplib::Request&, httplib::Response& res) {
        // 150 ms puts this reply after the banner list but before the banner pictures, which take
        // 500 ms. The more-games call-backs are therefore in place when those pictures finish.
        std::this_thread::sleep_for(150ms);
        res.set_content("<name>A</name><name>B</name><name>C</name><link>1</link>" + moreImages, "text/xml");
    });
    const std::string bannerList = "<name>Alpha</name><portrait>" + url("slow", 0) + "</portrait><landscape>" +
                                   url("slow", 1) + "</landscape><link>market://details?id=x</link>";
    server.http().Get("/mobileGameAd.xml", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bannerList, "text/xml");
    });
    // Both flags start as false, so a true at the end was written during the race.
    store()->setBoolForKey("downloadBigBanner", false);
    store()->setBoolForKey("downloadmoreapps", false);
    promotion->callforMoreApps();
    promotion->callForLinks();
    // Two banner pictures and three more-games pictures.
    waitForCount(5);
    // Both banner pictures arrive, as the file check below shows, but their success is recorded
    // under the more-games keys, so the banner flags stay false.
    EXPECT_EQ(store()->valueAsText("downloadBigBanner"), "false");
    EXPECT_EQ(store()->valueAsText("downloadmoreapps"), "true");
    EXPECT_EQ(store()->valueAsText("downloadComplete1gameName0"), "false");
    EXPECT_EQ(store()->valueAsText("downloadCompletemoregameName10"), "true");
    EXPECT_EQ(store()->valueAsText("ImagePathgameName1.png"), writable() + "gameName1.jpg");
    EXPECT_EQ(nettest::readFile(writable() + "gameName1.jpg"), "jpeg");
    EXPECT_EQ(store()->valueAsText("gameName0"), "Alpha");
}

// A failed picture runs the error call-back of the first finished task and leaves yesterday's file.
TEST_F(PromotionDownloadTest, FailedPictureKeepsTheOldFile) {
    // The two kinds fail at different points: "gone" answers with an error status, "broken" stops
    // after half the promised bytes, when part of a picture has already come in.
    for (const char* kind : {"gone", "broken"}) {
        SCOPED_TRACE(kind);
        freshProcess();
        promotion = Promotion::instance();
        seedListKeys();
        // The stream is a temporary, closed at the end of the statement, so the old file is
        // complete before the download starts.
        std::ofstream(writable() + "gameName0.jpg") << "yesterday";
        promotion->downloadImageFromUrlForNewClient({url(kind, 0)}, bannerNames(), "portrait1");
        waitForCount(1);
        EXPECT_EQ(nettest::readFile(writable() + "gameName0.jpg"), "yesterday");
        // The path is written when the batch starts and survives the failure, so it still leads to
        // the old picture.
        EXPECT_EQ(store()->valueAsText("ImagePathgameName0.png"), writable() + "gameName0.jpg");
        EXPECT_EQ(listKeys(), (std::vector<std::string>{"NULL", "false", "more reply", "true"}));
        EXPECT_EQ(store()->valueAsText("downloadComplete1gameName0"), "false");
        // No partial file may stay behind under a ".download" name.
        for (const auto& entry : std::filesystem::directory_iterator(writable()))
            EXPECT_EQ(entry.path().filename().string().find(".download"), std::string::npos) << entry.path();
    }
}

// Links come from the server: a line break in one must not split the download's log lines.
TEST_F(PromotionDownloadTest, AHostileLinkCannotForgeLogLines) {
    // The link holds a line feed followed by text shaped like an engine log line, and a carriage
    // return at its end.
    promotion->downloadImageMoreAppFromUrl({url("gone", 0) + "\nE/engine: forged\r"}, moreNames(), "moreappsimages");
    waitForCount(1);
    const auto lines = engine::Log::instance().lines();
    for (const auto& line : lines) {
        // rfind with position 0 tests the start of the line, so the text may appear inside a line
        // but must not begin one.
        EXPECT_NE(line.rfind("E/engine: forged", 0), 0u) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
    const auto escaped = [&](const std::string& start) {
        // Counts lines with the given start that hold the link with its breaks written out as the
        // visible characters \x0a and \x0d. One hit for each start shows that the link is still
        // logged in full, on a single line.
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(start, 0) == 0 && line.find("\\x0aE/engine: forged\\x0d") != std::string::npos;
        });
    };
    EXPECT_EQ(escaped("D/game: dd :: url : "), 1);
    EXPECT_EQ(escaped("E/engine: download "), 1);
}
