// The more-games page: pages, close key, layers that pile up in one host, thumbnail link rules,
// one tap on the close button and a thumbnail.
#include <set>

#include "overlay_fixture.h"
#include "promotion/GamePlay.h"

namespace overlaytest {
namespace {

class MoreGamesTest : public OverlayTest {
protected:
    // What a host's more-games button does.
    GamePlay* openMoreGames() {
        // Must be false before waitFor: the host reads the key at once, and a true left by an
        // earlier close would end the new wait on its first step.
        store()->setBoolForKey("MoreAppClick", false);
        auto* page = GamePlay::scene(1, 2);
        host_->addChild(page, 31);
        host_->waitFor("MoreAppClick");
        return page;
    }
    // Searches the page's whole subtree, so callers need not know how deep a button or thumbnail
    // sits.
    static engine::Node* node(GamePlay* page, const std::string& name) { return findDescendantByName(page, name); }
    // Returns names rather than pointers, so the sets taken at two moments, or on two pages, can
    // be compared directly.
    static std::set<std::string> visibleThumbnails(GamePlay* page) {
        std::set<std::string> names;
        for (int i = 0; i < GamePlay::kThumbnailCount; ++i) {
            engine::Node* thumb = node(page, "exitAd_" + std::to_string(i));
            if (thumb && thumb->isVisible()) names.insert(thumb->getName());
        }
        return names;
    }
    // The tap only starts the turn; callers read the thumbnails after a further second of frames.
    void turnToSecondPage(GamePlay* page) {
        tap(centerOf(node(page, "nextbtn")));
        advance(1.0);
    }
};

TEST_F(MoreGamesTest, TheSecondPageShowsOtherThumbnailsAndEmptyHidesEverything) {
    auto* page = openMoreGames();
    EXPECT_EQ(page->getName(), "GamePlay");
    advanceTo(1.0);
    const auto firstPage = visibleThumbnails(page);
    EXPECT_FALSE(firstPage.empty());
    EXPECT_FALSE(node(page, "backbtn")->isVisible());

    turnToSecondPage(page);
    const auto secondPage = visibleThumbnails(page);
    EXPECT_FALSE(secondPage.empty());
    // No name on both pages, together with sizes that add up to the full count, means each
    // thumbnail is shown on exactly one of the two pages.
    for (const auto& name : secondPage) EXPECT_EQ(firstPage.count(name), 0u) << name;
    EXPECT_EQ(firstPage.size() + secondPage.size(), size_t(GamePlay::kThumbnailCount));

    tap(centerOf(node(page, "backbtn")));
    advance(1.0);
    EXPECT_EQ(visibleThumbnails(page), firstPage) << "pages can be turned any number of times";

    tap(centerOf(node(page, "crossbtn")));
    advance(1.0);
    EXPECT_TRUE(visibleThumbnails(page).empty());
    for (const char* button : {"crossbtn", "nextbtn", "backbtn"}) EXPECT_FALSE(node(page, button)->isVisible()) << button;
}

TEST_F(MoreGamesTest, CloseSetsTheKeyAsksForAdvertisingAndGivesTheSceneTouchBackAfterHalfASecond) {
    // Starts from false, so the true read at the end has to come from the close. The defaults in
    // the reads below are the opposite of the expected value, which makes a missing key fail too.
    store()->setBoolForKey("touchState", false);
    auto* page = openMoreGames();
    EXPECT_EQ(bridgeCalls("hideAd"), 1);
    advanceTo(1.0);
    // Nobody claims this touch: the page acts on it without claiming it, and the host refuses
    // touches while it is busy.
    EXPECT_FALSE(tap(centerOf(node(page, "crossbtn"))));
    EXPECT_TRUE(store()->getBoolForKey("MoreAppClick", false));
    EXPECT_EQ(bridgeCalls("loadAd"), 1);
    EXPECT_EQ(bridgeCalls("showAd"), 1);
    // The close was tapped at 1.0 s, so the half second ends at 1.5 s; the two readings at 1.45 s
    // and 1.55 s, rounded to whole frames, lie on either side of it.
    advanceTo(1.45);
    EXPECT_FALSE(store()->getBoolForKey("touchState", true));
    advanceTo(1.55);
    EXPECT_TRUE(store()->getBoolForKey("touchState", false));
    // The host read its key at 0 s, before the close, and reads it again at 2 s, so 2.1 s is just
    // late enough to see it freed.
    advanceTo(2.1);
    EXPECT_FALSE(host_->busy);
}

TEST_F(MoreGamesTest, OpeningTwiceLeavesTwoLayersThatBothHearTheSecondWait) {
    auto* first = openMoreGames();
    advanceTo(1.0);
    tap(centerOf(node(first, "crossbtn")));
    advanceTo(2.1);
    ASSERT_FALSE(host_->busy);

    auto* second = openMoreGames();
    advance(1.0);
    int pages = 0;
    // The comparison adds 1 or 0. The first page was closed but is still a child of the host,
    // hence two.
    for (engine::Node* child : host_->getChildren()) pages += child->getName() == "GamePlay";
    EXPECT_EQ(pages, 2);

    // Emptied here so that the count below covers this one tap.
    engine::Log::instance().clear();
    EXPECT_FALSE(tap(centerOf(node(second, "nextbtn"))));
    EXPECT_EQ(logLinesWith("check internet : 0"), 2) << "both layers hear the tap";

    tap(centerOf(node(second, "crossbtn")));
    EXPECT_TRUE(store()->getBoolForKey("MoreAppClick", false));
    // Longer than the 2 s between poll steps, so at least one step falls after the close and finds
    // the key true.
    advance(2.1);
    EXPECT_FALSE(host_->busy);
    engine::Log::instance().clear();
    // The host is no longer busy, so it claims and swallows the touch before either layer can
    // react to it.
    EXPECT_TRUE(tap(centerOf(node(second, "crossbtn"))));
    EXPECT_EQ(logLinesWith("check internet"), 0) << "an unblocked host keeps its touches";
}

TEST_F(MoreGamesTest, TwoLayersOpenedByOneTapCloseWithOneTapAndBothWaitsEndAtTheirNextStep) {
    // The level-end popup and the level beneath it both answer the same more-games tap.
    auto* popupsPage = openMoreGames();
    // Starts a second chain of poll steps on the same host while the first is still running; both
    // chains wait for the same key.
    openMoreGames();
    advanceTo(1.0);
    tap(centerOf(node(popupsPage, "crossbtn")));
    advanceTo(2.1);
    EXPECT_FALSE(host_->busy);
    // Two chains times two reads, at 0 s and at 2 s, make 4. A fifth step would mean that a chain
    // went on after its key was true.
    EXPECT_EQ(host_->pollSteps, 4) << "two waits, each read at the start and once more";
    int closed = 0;
    // A page counts as closed when its close button is hidden, so the single tap must have reached
    // both layers.
    for (engine::Node* child : host_->getChildren())
        if (child->getName() == "GamePlay") closed += !findDescendantByName(child, "crossbtn")->isVisible();
    EXPECT_EQ(closed, 2);
}

// One row of the link rules. When opened and refused are both false, the tap must not reach the
// opener at all.
struct ThumbnailCase {
    const char* name;
    int index;
    const char* link;
    bool picturesReady;
    bool opened;   // reaches the opener and is opened
    bool refused;  // reaches the opener, which refuses it
};

class MoreGamesThumbnail : public MoreGamesTest, public ::testing::WithParamInterface<ThumbnailCase> {};

TEST_P(MoreGamesThumbnail, ATapOpensTheStoredLinkByTheThumbnailsRules) {
    const ThumbnailCase& c = GetParam();
    // Flag and link are stored before the page is opened, so they are in place at whatever point
    // the page reads them.
    store()->setBoolForKey("downloadmoreapps", c.picturesReady);
    store()->setStringForKey("moregamelinkget" + std::to_string(c.index), c.link);
    auto* page = openMoreGames();
    advanceTo(1.0);
    engine::Node* thumb = node(page, "exitAd_" + std::to_string(c.index));
    // The page is picked by looking at the thumbnail, so the rows need not say which page an index
    // belongs to.
    if (!thumb->isVisible()) turnToSecondPage(page);
    ASSERT_TRUE(thumb->isVisible());
    tap(centerOf(thumb));

    const auto opened = engine::Platform::instance().openedURLs();
    const auto refused = engine::Platform::instance().refusedURLs();
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    // EXPECT_EQ does not stop the test, so the empty check is needed before front(), which is
    // undefined on an empty vector.
    if (c.opened && !opened.empty()) {
        EXPECT_EQ(opened.front(), c.link);
    }
    EXPECT_EQ(refused.size(), c.refused ? 1u : 0u);
}

// Rows 7 and 8 differ only in the index: both links are empty, but 7 is passed to the opener and
// refused while 8 is dropped earlier. The row names become test names, so they must be unique and
// made of plain letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoreGamesThumbnail,
    ::testing::Values(ThumbnailCase{"FirstPageLink", 2, "https://example.test/two", true, true, false},
                      ThumbnailCase{"SecondPageLink", 9, "market://details?id=nine", true, true, false},
                      ThumbnailCase{"NotDownloaded", 2, "https://example.test/two", false, false, false},
                      ThumbnailCase{"EmptyLinkPassedOnAndRefused", 7, "", true, false, true},
                      ThumbnailCase{"EmptyLinkSkipped", 8, "", true, false, false},
                      ThumbnailCase{"UnsafeLinkRefused", 0, "javascript:alert(1)", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One tap in both the close button's box and a first-page thumbnail's box: the close plays "Empty"
// before the thumbnails are tested, and its first frame must still show them.
TEST_F(MoreGamesTest, OneTapOnTheCloseButtonAndAThumbnailClosesThePageAndOpensTheLink) {
    store()->setBoolForKey("downloadmoreapps", true);
    store()->setStringForKey("moregamelinkget2", "https://example.test/two");
    auto* page = openMoreGames();
    advanceTo(1.0);
    engine::Node* thumb = node(page, "exitAd_2");
    node(page, "crossbtn")->setPosition(thumb->getPosition());  // the two boxes overlap
    tap(centerOf(thumb));
    // The key proves that the close button took the tap, and the opened link proves that the
    // thumbnail took the same one.
    EXPECT_TRUE(store()->getBoolForKey("MoreAppClick", false));
    const auto opened = engine::Platform::instance().openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), "https://example.test/two");
    advance(1.0);
    EXPECT_TRUE(visibleThumbnails(page).empty());
}

TEST_F(MoreGamesTest, DownloadedPicturesReplaceTheThumbnailsAndAShortListLeavesTheOthersTheirStandIns) {
    store()->setBoolForKey("downloadmoreapps", true);
    // Three situations in one page: picture 0 has a path to an existing file, picture 1 a path to
    // a file that is not there, and the rest have no path at all.
    store()->setStringForKey("ImagePathmoregameName0.jpg",
                             std::string(GAME_RESOURCES_DIR) + "/promotion/moreapp/game5.png");
    store()->setStringForKey("ImagePathmoregameName1.jpg", (dataDir_ / "moregameName1.jpg").string());  // never came
    auto* page = openMoreGames();
    auto* first = dynamic_cast<engine::Sprite*>(node(page, "exitAd_0"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->getTexture()->isPlaceholder());
    EXPECT_NE(first->getPictureName().find("game5.png"), std::string::npos);
    for (int i = 1; i < GamePlay::kThumbnailCount; ++i) {
        auto* thumb = dynamic_cast<engine::Sprite*>(node(page, "exitAd_" + std::to_string(i)));
        ASSERT_TRUE(thumb) << i;
        EXPECT_FALSE(thumb->getTexture()->isPlaceholder()) << i;
        EXPECT_EQ(thumb->getPictureName().find("moregameName"), std::string::npos) << i;
        EXPECT_GT(thumb->getContentSize().width, 64) << i;
    }
    // The missing file is reported once. The ".jpg" in the search text keeps a name such as
    // moregameName10.jpg from being counted.
    EXPECT_EQ(logLinesWith("moregameName1.jpg"), 1);
}

}  // namespace
}  // namespace overlaytest
