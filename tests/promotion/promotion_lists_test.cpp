// The promotion fetcher's two lists, end to end: real requests to a server on 127.0.0.1, replies
// through the main-thread queue, the store and the picture downloads they start.
#include <map>

#include <algorithm>
#include <fstream>

#include "engine/engine.h"
#include "net_fixture.h"
#include "promotion/Promotion.h"

using namespace std::chrono_literals;

namespace {

engine::UserDefault* store() { return engine::UserDefault::instance(); }

std::string element(const std::string& tag, const std::string& text) { return "<" + tag + ">" + text + "</" + tag + ">"; }

std::string elements(const std::string& tag, int count, const std::string& stem) {
    std::string out;
    for (int i = 0; i < count; ++i) out += element(tag, stem + std::to_string(i)) + "\n";
    return out;
}

// One reply and the state it must leave behind. Keys missing from expected are not checked, so a
// case that relies on an old value surviving has to list that key.
struct ListCase {
    std::string name;
    int status;
    std::string body;
    std::map<std::string, std::string> expected;  // key -> valueAsText ("-": never written)
    size_t pictures;                              // picture requests the reply starts
};

// Both list paths answer with the same replyStatus and replyBody, so a test sets one reply and
// then calls the fetcher method it is about. The call returns before the reply is handled, and the
// main thread has to be pumped for it, so the store is checked after pumpUntil or pumpFor.
class PromotionListTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server.http().Get(R"(/img/(.+))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("jpeg bytes", "image/jpeg");
        });
        server.http().Get("/mobileGameAd.xml", [this](const httplib::Request&, httplib::Response& res) {
            serve(res);
        });
        server.http().Get("/mobileGameAd2.xml", [this](const httplib::Request&, httplib::Response& res) {
            serve(res);
        });
    }

    // Runs on a server thread. The sleep comes before the lock, so a delayed reply does not keep
    // the test thread waiting for replyMutex, and what is sent is the status and body set by the
    // time the delay ends.
    void serve(httplib::Response& res) {
        std::this_thread::sleep_for(replyDelay);
        std::lock_guard<std::mutex> lock(replyMutex);
        res.status = replyStatus;
        res.set_content(replyBody, "text/xml");
    }

    std::string img(const std::string& name) const { return server.base() + "/img/" + name; }

    size_t pictureRequests() const {
        size_t n = 0;
        for (const auto& p : server.requested()) n += p.rfind("/img/", 0) == 0;
        return n;
    }

    // Sends the list request and waits for its reply and for the pictures it starts.
    void fetch(void (Promotion::*call)(), const std::string& path, size_t pictures) {
        (Promotion::instance()->*call)();
        // The count is compared with 1 and not with an earlier count, so fetch suits one list
        // request in a test; runCases takes a difference instead. A failed ASSERT_TRUE leaves this
        // helper alone, and the calling test goes on.
        ASSERT_TRUE(nettest::pumpUntil([&] { return server.countOf(path) == 1; }));
        // Two conditions, since the server sees a picture request before the fetcher has counted
        // that download as finished.
        ASSERT_TRUE(nettest::pumpUntil([&] {
            return pictureRequests() == pictures && Promotion::instance()->finishedTaskCount == int(pictures);
        }));
        nettest::pumpFor(100ms);
    }

    // Plays the cases one after another. The values in before go into the store ahead of the call,
    // so expected can show both what a reply overwrote and what it left alone.
    void runCases(const std::vector<ListCase>& cases, void (Promotion::*call)(), const std::string& path,
                  const std::map<std::string, std::string>& before) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // finishedTaskCount is later compared with the case's own number and not with a
            // difference, so the fetcher must start from zero here.
            freshProcess();
            for (const auto& [key, value] : before) store()->setStringForKey(key, value);
            {
                std::lock_guard<std::mutex> lock(replyMutex);
                replyStatus = c.status;
                replyBody = c.body;
            }
            const size_t listRequestsBefore = server.countOf(path);
            (Promotion::instance()->*call)();
            ASSERT_TRUE(nettest::pumpUntil([&] { return server.countOf(path) == listRequestsBefore + 1; }));
            // For a case with no pictures this is true at once, as the count is already 0; the
            // pumping after it is then what gives the reply time to be handled. With pictures it
            // waits for the last download.
            ASSERT_TRUE(nettest::pumpUntil([&] {
                return Promotion::instance()->finishedTaskCount == int(c.pictures);
            })) << "pictures finished: " << Promotion::instance()->finishedTaskCount;
            nettest::pumpFor(60ms);
            for (const auto& [key, value] : c.expected) EXPECT_EQ(store()->valueAsText(key), value) << key;
            EXPECT_EQ(Promotion::instance()->finishedTaskCount, int(c.pictures));
        }
    }

    // Guards replyStatus and replyBody, which the test thread sets and the server's threads read.
    std::mutex replyMutex;
    std::chrono::milliseconds replyDelay{0};
    int replyStatus = 200;
    std::string replyBody;
};

std::string bannerBody(const std::string& names, const std::string& portraits, const std::string& landscapes,
                       const std::string& links) {
    return "<promotion><game>\n" + names + portraits + landscapes + links + "</game></promotion>\n";
}

}  // namespace

// A complete banner reply starts two downloads, even when it offers three pictures, as in the case
// with two portraits and one landscape. A reply without a link still has its raw text stored, but
// the names, the old link and downloadBigBanner keep their earlier state.
TEST_F(PromotionListTest, BannerReplies) {
    const std::string p0 = element("portrait", img("p0.jpg")), p1 = element("portrait", img("p1.jpg"));
    const std::string l0 = element("landscape", img("l0.jpg"));
    const std::string link0 = element("link", "market://details?id=a.b");
    const std::string complete = bannerBody(element("name", "Alpha") + element("name", "Beta"), p0, l0, link0);
    // The explicit length is needed: built from the literal alone, the string would end at the
    // zero byte and be empty. The byte sits after the names, so the part that survives the cut has
    // a name but no pictures or link.
    const std::string withZero = bannerBody(element("name", "Alpha"), std::string("\0", 1) + p0, l0, link0);
    const std::string untouched = "-";
    // Tags match by prefix: the names wrapper counts as an opening name tag, so the first value
    // starts right behind it and keeps the inner opening tag, while Beta is read normally. With
    // one name in the reply, gameName1 stays older. The ImagePath keys end in .png though the
    // paths stored under them end in .jpg.
    std::vector<ListCase> cases = {
        {"one_name", 200, bannerBody(element("name", "Alpha"), p0, l0, link0),
         {{"gameName0", "Alpha"}, {"gameName1", "older"}, {"BiggBannerlinkget0", "market://details?id=a.b"},
          {"downloadBigBanner", "true"}, {"rulesloadBiggerBannerResponce",
                                          bannerBody(element("name", "Alpha"), p0, l0, link0)}},
         2},
        {"two_portraits_one_landscape_three_links", 200,
         bannerBody(element("name", "Alpha") + element("name", "Beta"), p0 + p1, l0,
                    link0 + element("link", "L1") + element("link", "L2")),
         {{"gameName0", "Alpha"}, {"gameName1", "Beta"}, {"BiggBannerlinkget0", "market://details?id=a.b"},
          {"ImagePathgameName0.png", writable() + "gameName0.jpg"},
          {"ImagePathgameName1.png", writable() + "gameName1.jpg"}, {"ImagePathgameName2.png", untouched},
          {"downloadComplete1gameName0", "true"}, {"downloadComplete1gameName1", "true"},
          {"laodingImages", "true"}, {"internetoff", "true"}},
         2},
        {"names_wrapper_prefix_match", 200,
         bannerBody("<names>" + element("name", "Alpha") + element("name", "Beta") + "</names>", p0, l0, link0),
         {{"gameName0", "<name>Alpha"}, {"gameName1", "Beta"}}, 2},
        {"attributes_and_spaces", 200,
         bannerBody("<name lang=\"en\">  Spaced Out </name>", p0, l0, link0),
         {{"gameName0", "  Spaced Out "}, {"gameName1", "older"}}, 2},
        {"last_name_without_closing", 200,
         bannerBody(element("name", "Alpha") + "<name>Beta", p0, l0, link0),
         {{"gameName0", "Alpha"}, {"gameName1", "older"}}, 2},
        {"zero_byte_cuts_the_reply", 200, withZero,
         {{"rulesloadBiggerBannerResponce", withZero.substr(0, withZero.find('\0'))},
          {"gameName0", "older0"}, {"downloadBigBanner", untouched}},
         0},
        {"missing_link", 200, bannerBody(element("name", "Alpha"), p0, l0, ""),
         {{"rulesloadBiggerBannerResponce", bannerBody(element("name", "Alpha"), p0, l0, "")},
          {"gameName0", "older0"}, {"BiggBannerlinkget0", "oldlink"}, {"downloadBigBanner", untouched}},
         0},
        {"garbage", 200, "\x01\xff garbage <<<>>> </",
         {{"rulesloadBiggerBannerResponce", "\x01\xff garbage <<<>>> </"}, {"gameName0", "older0"}}, 0},
    };
    // What a failed reply must leave: the seeded values unchanged and the two flags unwritten. The
    // first four entries repeat the seeds passed to runCases below, so the two have to be changed
    // together.
    const std::map<std::string, std::string> faultKeys = {{"rulesloadBiggerBannerResponce", "previous"},
                                                          {"gameName0", "older0"},
                                                          {"gameName1", "older"},
                                                          {"BiggBannerlinkget0", "oldlink"},
                                                          {"downloadBigBanner", untouched},
                                                          {"laodingImages", untouched}};
    cases.push_back({"not_found", 404, complete, faultKeys, 0});
    cases.push_back({"server_error", 500, complete, faultKeys, 0});
    cases.push_back({"empty_body", 200, "", faultKeys, 0});
    // Cut at its first byte, this reply has nothing left and counts as an empty body: even the raw
    // text stays previous, unlike in zero_byte_cuts_the_reply.
    cases.push_back({"zero_byte_first", 200, std::string("\0", 1) + complete, faultKeys, 0});
    // A long reply is handled whole; one past the client's cap is a failure, not a truncated list.
    const std::string filler(4u << 20, ' ');
    cases.push_back({"four_mib", 200, complete + filler,
                     {{"gameName0", "Alpha"}, {"gameName1", "Beta"}, {"downloadBigBanner", "true"}}, 2});
    // The padding is exactly kMaxBody long, so the list in front of it puts the reply over the cap
    // by its own length, whatever the cap is.
    cases.push_back({"past_the_cap", 200, complete + std::string(engine::network::HttpClient::kMaxBody, ' '),
                     faultKeys, 0});
    runCases(cases, &Promotion::callForLinks, "/mobileGameAd.xml",
             {{"gameName1", "older"}, {"gameName0", "older0"}, {"BiggBannerlinkget0", "oldlink"},
              {"rulesloadBiggerBannerResponce", "previous"}});
}

// Pictures stop at eleven while names and links do not: the case with fourteen of each expects all
// of them stored beside 11 downloads. Names and links are also independent, so three names with
// two links write moregameName2 and leave moregamelinkget2 at its seed.
TEST_F(PromotionListTest, MoreGamesReplies) {
    const std::string untouched = "-";
    std::map<std::string, std::string> threeNames = {
        {"moregameName0", "Game0"}, {"moregameName1", "Game1"}, {"moregameName2", "Game2"},
        {"moregameName3", "older3"}, {"moregamelinkget0", "Link0"}, {"moregamelinkget1", "Link1"},
        {"moregamelinkget2", "olderlink2"}, {"downloadmoreapps", "true"}, {"ImagePathmoregameName10.jpg",
                                                                           writable() + "moregameName10.jpg"},
        {"ImagePathmoregameName11.jpg", untouched}, {"downloadCompletemoregameName10", "true"}};
    std::map<std::string, std::string> fourteen;
    for (int i = 0; i < 14; ++i) fourteen["moregameName" + std::to_string(i)] = "Game" + std::to_string(i);
    for (int i = 0; i < 14; ++i) fourteen["moregamelinkget" + std::to_string(i)] = "Link" + std::to_string(i);
    // Twelve is one more than the fetcher downloads, so the last picture, number 11, shows whether
    // the limit holds.
    std::string twelveImages;
    for (int i = 0; i < 12; ++i) twelveImages += element("image", img("m" + std::to_string(i) + ".jpg"));
    // Enough keys for the store to apply them after the reply, from its own thread.
    const std::map<std::string, std::string> threeThousand = {
        {"moregameName0", "Game0"},          {"moregameName3", "Game3"},     {"moregameName2999", "Game2999"},
        {"moregamelinkget2999", "Link2999"}, {"moregameName3000", untouched}, {"downloadmoreapps", "true"},
        {"downloadCompletemoregameName10", "true"}};
    const std::map<std::string, std::string> faultKeys = {{"rulesloadMoreAppResponce", "previous"},
                                                          {"moregameName0", "older0"},
                                                          {"moregamelinkget2", "olderlink2"},
                                                          {"downloadmoreapps", untouched}};
    std::vector<ListCase> cases = {
        {"three_names_two_links_twelve_images", 200,
         elements("name", 3, "Game") + elements("link", 2, "Link") + twelveImages, threeNames, 11},
        {"fourteen_names", 200, elements("name", 14, "Game") + elements("link", 14, "Link") + twelveImages,
         fourteen, 11},
        {"three_thousand_names", 200,
         elements("name", 3000, "Game") + elements("link", 3000, "Link") + twelveImages, threeThousand, 11},
        {"no_images", 200, elements("name", 3, "Game") + elements("link", 2, "Link"),
         {{"rulesloadMoreAppResponce", elements("name", 3, "Game") + elements("link", 2, "Link")},
          {"moregameName0", "older0"}, {"downloadmoreapps", untouched}},
         0},
        {"not_found", 404, elements("name", 3, "Game"), faultKeys, 0},
        {"server_error", 500, elements("name", 3, "Game"), faultKeys, 0},
        {"empty_body", 200, "", faultKeys, 0},
    };
    // moregameName3 is seeded to show both outcomes: a three-name reply leaves older3, and the one
    // with three thousand names replaces it with Game3.
    runCases(cases, &Promotion::callforMoreApps, "/mobileGameAd2.xml",
             {{"moregameName0", "older0"}, {"moregameName3", "older3"}, {"moregamelinkget2", "olderlink2"},
              {"rulesloadMoreAppResponce", "previous"}});
}

TEST_F(PromotionListTest, MoreGamesDownloadsTheFirstElevenPicturesIntoTheWritableFolder) {
    std::string images;
    for (int i = 0; i < 12; ++i) images += element("image", img("m" + std::to_string(i) + ".jpg"));
    replyBody = elements("name", 3, "Game") + elements("link", 3, "Link") + images;
    fetch(&Promotion::callforMoreApps, "/mobileGameAd2.xml", 11);
    EXPECT_EQ(server.countOf("/img/m10.jpg"), 1u);
    EXPECT_EQ(server.countOf("/img/m11.jpg"), 0u);
    // The stem of the file name is the one used in the store keys, not the one in the request:
    // m0.jpg is saved as moregameName0.jpg.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(nettest::readFile(writable() + "moregameName" + std::to_string(i) + ".jpg"), "jpeg bytes");
    const auto lines = gameLines();
    const std::vector<std::string> head(lines.begin(), lines.begin() + 4);
    EXPECT_EQ(head, (std::vector<std::string>{"11.1", "11.2", "11.4", "11.3"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "p 22 2"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Set True False 1"), lines.end());
}

TEST_F(PromotionListTest, ReadyFlagsSkipTheRequests) {
    store()->setBoolForKey("downloadBigBanner", true);
    store()->setBoolForKey("downloadmoreapps", true);
    Promotion::instance()->callForLinks();
    Promotion::instance()->callforMoreApps();
    // With no request expected there is nothing to wait for, so the pump runs for a fixed time in
    // which one sent by mistake would reach the server.
    nettest::pumpFor(300ms);
    EXPECT_TRUE(server.requested().empty());
    EXPECT_EQ(gameLines(), (std::vector<std::string>{"11.1", "11.3"}));
    EXPECT_EQ(store()->valueAsText("rulesloadBiggerBannerResponce"), "-");
}

// No reply at all: nothing is written, and the flags stay false so that the next call asks again.
TEST_F(PromotionListTest, UnreachableServerChangesNothing) {
    nettest::HangingListener hanging;
    struct Case {
        const char* name;
        std::string base;
    };
    for (const Case& c : {Case{"refused", "http://127.0.0.1:1"}, Case{"connect_time_out", hanging.base()}}) {
        SCOPED_TRACE(c.name);
        freshProcess();
        store()->setStringForKey("rulesloadBiggerBannerResponce", "previous");
        store()->setStringForKey("gameName0", "older0");
        engine::Platform::instance().setSetting("promotion.url", c.base);
        engine::network::HttpClient::instance()->setTimeoutForConnect(1);  // the fetcher then sets 4 s
        Promotion::instance()->callForLinks();
        Promotion::instance()->callforMoreApps();
        ASSERT_TRUE(nettest::pumpUntil([] { return engine::network::transfersInFlight() == 0; }, 5s));
        // A transfer that has ended may still have its failure waiting in the main-thread queue,
        // so the queue is run before the store is checked.
        nettest::pumpFor(50ms);
        EXPECT_EQ(store()->valueAsText("rulesloadBiggerBannerResponce"), "previous");
        EXPECT_EQ(store()->valueAsText("gameName0"), "older0");
        EXPECT_EQ(store()->valueAsText("rulesloadMoreAppResponce"), "-");
        EXPECT_EQ(store()->valueAsText("downloadBigBanner"), "-");
        EXPECT_EQ(store()->valueAsText("downloadmoreapps"), "-");
        EXPECT_EQ(store()->valueAsText("laodingImages"), "-");

        // Same fetcher, now with a server that answers: the failed attempt must not have left it
        // refusing to ask. The count is compared with before because the loop comes here twice.
        engine::Platform::instance().setSetting("promotion.url", server.base());
        replyBody = "x";
        const size_t before = server.countOf("/mobileGameAd.xml");
        Promotion::instance()->callForLinks();
        EXPECT_TRUE(nettest::pumpUntil([&] { return server.countOf("/mobileGameAd.xml") == before + 1; }));
    }
}

TEST_F(PromotionListTest, ClientConnectTimeOutIsFourSecondsAfterARequest) {
    replyBody = "x";
    Promotion::instance()->callForLinks();
    // Nothing is pumped in between, so the limit must be in place when callForLinks returns, not
    // after the reply.
    EXPECT_EQ(engine::network::HttpClient::instance()->getTimeoutForConnect(), 4);
}

TEST_F(PromotionListTest, GetDataAndStripTags) {
    Promotion* p = Promotion::instance();
    struct Case {
        std::string text, tag;
        std::vector<std::string> expected;
    };
    // Opening and closing tags match by prefix, which is why tag a finds the value inside ab. The
    // opening tag ends at the first closing bracket, even one in quotes, so the third case keeps a
    // quote and a bracket before the 1. A value with no closing tag is dropped, and the ones
    // before it are kept.
    const Case cases[] = {
        {"<a>1</a><a>2</a>", "a", {"1", "2"}},
        {"<ab>1</ab>", "a", {"1"}},
        {"<a x='>'>1</a>", "a", {"'>1"}},
        {"<a>1</a>tail<a>2", "a", {"1"}},
        {"<a>1</b>", "a", {}},
        {"<a", "a", {}},
        {"", "a", {}},
        {"<name><name>x</name></name>", "name", {"<name>x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(p->getData(c.text, c.tag), c.expected) << c.text;
    // stripTags edits the string in place. An opening bracket with no closing one is plain text,
    // so the last word stays whole.
    std::string html = "<p>Hello <b>you</b></p> <unclosed";
    p->stripTags(html);
    EXPECT_EQ(html, "Hello you <unclosed");
}

TEST_F(PromotionListTest, ReplyAfterTheFetcherIsGoneIsDropped) {
    replyDelay = 200ms;
    replyBody = "<name>A</name><portrait>p</portrait><landscape>l</landscape><link>k</link>";
    Promotion::instance()->callForLinks();
    delete Promotion::s_instance;
    Promotion::s_instance = nullptr;
    nettest::pumpFor(400ms);
    // The request did arrive, so the unwritten key below means that the reply was dropped, not
    // that none was asked for.
    EXPECT_EQ(server.countOf("/mobileGameAd.xml"), 1u);
    EXPECT_EQ(store()->valueAsText("rulesloadBiggerBannerResponce"), "-");
}
