// The entry banner over a waiting host: close key, delayed scene touch, touch routing, link rules.
#include <fstream>
#include <iterator>

#include "overlay_fixture.h"
#include "promotion/BigBannerPromotion.h"
#include "promotion/exitMenu.h"

namespace overlaytest {
namespace {

// Plays the banner against a host that stays busy until the banner writes its close key. The
// shared store carries state between banner, host and exit popup, and a test either taps points
// worked out from the nodes' boxes or moves the test clock, then reads the store, the played
// effects, the bridge calls, the opened addresses or the log. Tests that need a downloaded picture
// or a link fill the store before enterHost builds the banner. Two parameterised suites cover the
// conditions for opening the link and the damaged picture files.
class BannerTest : public OverlayTest {
protected:
    // What a host does when it enters the stage.
    BigBannerPromotion* enterHost() {
        auto* banner = BigBannerPromotion::scene(1, 2);
        host_->addChild(banner, 31);
        host_->waitFor("BigBannerCross");
        return banner;
    }
    engine::Node* cross(BigBannerPromotion* banner) { return findDescendantByName(banner, "cross"); }
    // A downloaded banner picture: here the scene file's own one, at its full path.
    void storeDownloadedBanner(const std::string& link) {
        // These three keys together make a banner that is ready, has a picture and has a link. A
        // test that wants one of them different must write it after this helper, or the helper
        // overwrites it.
        store()->setBoolForKey("downloadBigBanner", true);
        store()->setStringForKey("ImagePathgameName1.png", std::string(GAME_RESOURCES_DIR) + "/promotion/banner/white.png");
        store()->setStringForKey("BiggBannerlinkget0", link);
    }
    engine::Node* picture(BigBannerPromotion* banner) { return findDescendantByName(banner, "white"); }
};

// The times count from entry: the tap at 0.1 s makes the scene touch due at 0.6 s, so the checks
// at 0.55 s and 0.65 s bracket it. The host is still busy at 1.9 s although the key is long set,
// because it reads the key only at its poll steps, and the second of these has run by 2.1 s.
TEST_F(BannerTest, ClosedShortlyAfterEntryUnblocksTheHostAtItsNextPollStep) {
    // Starts from false, so that the true read at 0.65 s must have been written by the banner.
    store()->setBoolForKey("touchState", false);
    auto* banner = enterHost();
    EXPECT_EQ(banner->getName(), "BigBannerPromotion");
    advanceTo(0.1);
    // The point is kept because the button is no longer there to be measured once the wait has
    // ended, while the last tap must land on the same spot.
    const engine::Vec2 closePoint = centerOf(cross(banner));

    EXPECT_FALSE(tap(closePoint)) << "the busy host leaves the tap to the banner";
    EXPECT_TRUE(store()->getBoolForKey("BigBannerCross", false));
    EXPECT_EQ(effectsPlayed("sounds/selection.mp3"), 1);

    advanceTo(0.55);
    EXPECT_FALSE(store()->getBoolForKey("touchState", true)) << "the scene touch comes back only after 0.5 s";
    advanceTo(0.65);
    EXPECT_TRUE(store()->getBoolForKey("touchState", false));

    advanceTo(1.9);
    EXPECT_TRUE(host_->busy);
    advanceTo(2.1);
    EXPECT_FALSE(host_->busy);
    EXPECT_EQ(host_->pollSteps, 2);

    EXPECT_TRUE(tap(closePoint)) << "the host claims the tap where the close button was";
    EXPECT_EQ(effectsPlayed("sounds/selection.mp3"), 1) << "the banner hears nothing";
    advanceTo(6.0);
    EXPECT_EQ(host_->pollSteps, 2) << "a closed wait schedules nothing";
}

// The key outlives a run in the store, so entry has to reset it. Waiting 4.1 s goes well past the
// step at about 2 s that would end the wait if the old true were still there.
TEST_F(BannerTest, ACloseFromAnEarlierRunDoesNotEndThisBannersWait) {
    store()->setBoolForKey("BigBannerCross", true);
    enterHost();
    advanceTo(4.1);
    EXPECT_TRUE(host_->busy);
    EXPECT_FALSE(store()->getBoolForKey("BigBannerCross", true));
}

TEST_F(BannerTest, OpenHidesTheAdvertisingAndCloseAsksForItAgain) {
    auto* banner = enterHost();
    EXPECT_EQ(bridgeCalls("hideAd"), 1);
    tap(centerOf(cross(banner)));
    EXPECT_EQ(bridgeCalls("loadAd"), 1);
    EXPECT_EQ(bridgeCalls("showAd"), 1);
}

// A tap 90 units above the button's present centre must miss and a tap on the centre must hit,
// which ties the hit box to the button's final place. The miss comes first, since a hit would
// already have set the key.
TEST_F(BannerTest, TheCloseButtonHitBoxIsTheOneAfterItsMoveDown) {
    auto* banner = enterHost();
    advanceTo(1.0);  // "ShowAdd" is over: the banner's space is the screen's
    const engine::Vec2 moved = centerOf(cross(banner));
    tap(moved + engine::Vec2(0, 90));
    EXPECT_FALSE(store()->getBoolForKey("BigBannerCross", false));
    tap(moved);
    EXPECT_TRUE(store()->getBoolForKey("BigBannerCross", false));
}

// Two things keep a closed banner quiet: its nodes are hidden and out of reach, and an idle host
// claims the taps. Making the host busy again removes the second, so the tap sound returns while
// the close key stays unwritten.
TEST_F(BannerTest, EmptyTakesTheBannerOutOfReachButItStillHearsTouchesWhileItsHostIsBusy) {
    auto* banner = enterHost();
    const engine::Vec2 closePoint = centerOf(cross(banner));
    tap(closePoint);
    advanceTo(2.1);
    EXPECT_FALSE(cross(banner)->isVisible());
    EXPECT_FALSE(picture(banner)->isVisible());

    // The host waits for something else: the closed banner hears the taps again.
    store()->setBoolForKey("otherOverlay", false);
    host_->waitFor("otherOverlay");
    // Cleared by hand because the first tap left it true; otherwise the last check could not tell
    // an old close from a new one.
    store()->setBoolForKey("BigBannerCross", false);
    EXPECT_FALSE(tap(closePoint));
    // One sound from the closing tap and one from this tap: the sound belongs to hearing a touch,
    // not to hitting a button.
    EXPECT_EQ(effectsPlayed("sounds/selection.mp3"), 2);
    EXPECT_FALSE(store()->getBoolForKey("BigBannerCross", false)) << "the hidden close button is out of reach";
}

// One row of the link rule: the three inputs and whether the tap should open the link. The name
// becomes the test's suffix, so it may hold only letters, digits and underscores.
struct PictureTapCase {
    const char* name;
    bool bannerReady;
    bool exitVisible;
    const char* link;
    bool opens;
};

class BannerPictureTap : public BannerTest, public ::testing::WithParamInterface<PictureTapCase> {};

TEST_P(BannerPictureTap, OpensThePromotedGameOnlyWhenReadyLinkedAndTheExitPopupIsAway) {
    const PictureTapCase& c = GetParam();
    storeDownloadedBanner(c.link);
    // Must follow storeDownloadedBanner, which has just set this key to true; in the other order
    // the NotDownloaded case would run with a ready banner.
    store()->setBoolForKey("downloadBigBanner", c.bannerReady);
    auto* banner = enterHost();
    advanceTo(1.0);
    store()->setBoolForKey("exitVisible", c.exitVisible);
    // The picture's middle, away from the close button.
    tap(centerOf(picture(banner)) - engine::Vec2(0, 100));

    const auto opened = engine::Platform::instance().openedURLs();
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    // The emptiness check guards front(), which is undefined on an empty vector; the size
    // expectation above does not stop the test when it fails.
    if (c.opens && !opened.empty()) {
        EXPECT_EQ(opened.front(), c.link);
    }
    EXPECT_TRUE(engine::Platform::instance().refusedURLs().empty()) << "an empty link is never passed on";
}

// The first row meets every condition and opens the link; each other row breaks exactly one of
// them, so a failure points at the condition that was ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, BannerPictureTap,
    ::testing::Values(PictureTapCase{"ReadyWithLink", true, false, "https://example.test/game", true},
                      PictureTapCase{"NotDownloaded", false, false, "https://example.test/game", false},
                      PictureTapCase{"ExitPopupShown", true, true, "https://example.test/game", false},
                      PictureTapCase{"EmptyLink", true, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BannerTest, OneTapOnBothButtonsClosesFirstThenOpensTheLink) {
    storeDownloadedBanner("market://details?id=other.game");
    auto* banner = enterHost();
    advanceTo(1.0);
    // Both boxes are in the space of the nodes' parent, so they can be compared directly, and the
    // chosen point must be converted to world space before it is tapped.
    const engine::Rect closeBox = cross(banner)->getBoundingBox();
    const engine::Rect pictureBox = picture(banner)->getBoundingBox();
    // A point inside both boxes (they overlap at the picture's top-right corner).
    const engine::Vec2 both((std::max(closeBox.getMinX(), pictureBox.getMinX()) + std::min(closeBox.getMaxX(), pictureBox.getMaxX())) / 2,
                            (std::max(closeBox.getMinY(), pictureBox.getMinY()) + std::min(closeBox.getMaxY(), pictureBox.getMaxY())) / 2);
    // The midpoint formula gives a point even for boxes that do not meet, so the overlap is
    // asserted first. With x ranges 10 to 50 and 40 to 90, the larger minimum 40 and the smaller
    // maximum 50 give 45, which lies in both.
    ASSERT_TRUE(closeBox.containsPoint(both) && pictureBox.containsPoint(both));
    tap(cross(banner)->getParent()->convertToWorldSpace(both));
    EXPECT_TRUE(store()->getBoolForKey("BigBannerCross", false));
    EXPECT_EQ(engine::Platform::instance().openedURLs(), std::vector<std::string>{"market://details?id=other.game"});
}

// The banner goes by the stored exitVisible flag, which "no" clears only 0.1 s after hiding the
// popup. The first tap therefore still finds the flag set, and after 0.2 s the same point opens
// the link.
TEST_F(BannerTest, ATapOnTheExitPopupsNoOverThePictureOpensNothingButTheNextTapDoes) {
    auto* popup = exitMenu::createExitMenu(nullptr, host_);
    popup->setGlobalZOrder(10);
    host_->addChild(popup, 30);
    storeDownloadedBanner("https://example.test/game");
    auto* banner = enterHost();
    advanceTo(1.0);
    pressKey(engine::KeyCode::KEY_BACK);
    advanceTo(2.0);
    const engine::Vec2 noPoint = centerOf(findDescendantByName(popup, "no"));
    // Without this overlap the first tap would open nothing merely because it missed the picture,
    // and the test would prove nothing.
    ASSERT_TRUE(picture(banner)->getBoundingBox().containsPoint(cross(banner)->getParent()->convertToNodeSpace(noPoint)));

    tap(noPoint);
    EXPECT_FALSE(popup->isShown());
    EXPECT_TRUE(engine::Platform::instance().openedURLs().empty()) << "the popup counts as shown for 0.1 s more";
    advance(0.2);
    tap(noPoint);
    EXPECT_EQ(engine::Platform::instance().openedURLs().size(), 1u);
}

// What a download can leave at the stored path instead of a picture.
enum class BadFile { Missing, NotAPicture, CutShort, ClaimsHugeSize };

// Pairs a kind of damage with the text its log line must contain, so each kind has to be told
// apart and not just rejected.
struct StoredPictureCase {
    const char* name;
    BadFile file;
    const char* why;  // in the log line
};

// Starts from the real picture, so that the last two kinds still begin as a PNG does and fail only
// further in. Missing returns before the output stream is opened, which would create the file.
void writeBadPicture(const std::string& path, BadFile kind) {
    std::ifstream in(std::string(GAME_RESOURCES_DIR) + "/promotion/banner/white.png", std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), {});
    switch (kind) {
        case BadFile::Missing: return;
        case BadFile::NotAPicture: png = "<html>not a picture</html>"; break;
        case BadFile::CutShort: png.resize(png.size() / 2); break;
        case BadFile::ClaimsHugeSize:  // IHDR: 18000 x 18000 RGB, which the decoder itself would take on
            // In a PNG the 8-byte signature, the 4-byte chunk length and the 4-byte type put the
            // width at byte 16 and the height at byte 20, both big-endian: 0x4650 is 18000. The
            // braces build a four-character string with its zero bytes kept; a C string would end
            // at the first.
            for (size_t at : {size_t(16), size_t(20)}) png.replace(at, 4, std::string{0, 0, char(0x46), char(0x50)});
            png[25] = 2;
            break;
    }
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the banner is built.
    std::ofstream(path, std::ios::binary) << png;
}

class BannerStoredPicture : public BannerTest, public ::testing::WithParamInterface<StoredPictureCase> {};

TEST_P(BannerStoredPicture, ABadDownloadKeepsTheStandInAndItsTapBoxAndIsLoggedOnce) {
    const std::string path = (dataDir_ / "gameName1.jpg").string();
    writeBadPicture(path, GetParam().file);
    storeDownloadedBanner("https://example.test/game");
    // Replaces the good path that storeDownloadedBanner has just stored, so it has to come after
    // that call.
    store()->setStringForKey("ImagePathgameName1.png", path);
    auto* banner = enterHost();
    advanceTo(1.0);

    auto* sprite = dynamic_cast<engine::Sprite*>(picture(banner));
    ASSERT_NE(sprite, nullptr);
    const auto standIn = engine::Sprite::create("promotion/banner/white.png");
    EXPECT_EQ(sprite->getPictureName(), "promotion/banner/white.png");
    EXPECT_EQ(sprite->getContentSize(), standIn->getContentSize());
    EXPECT_FALSE(sprite->getTexture()->isPlaceholder());
    // The path occurs in a single log line, so a failed load is neither silent nor reported again
    // while the banner runs.
    EXPECT_EQ(logLinesWith(path), 1);
    EXPECT_EQ(logLinesWith(GetParam().why), 1);

    const engine::Vec2 nearCorner = sprite->convertToWorldSpace(engine::Vec2(10, 10));  // outside 64 x 64
    tap(nearCorner);
    EXPECT_EQ(engine::Platform::instance().openedURLs(), std::vector<std::string>{"https://example.test/game"});
}

INSTANTIATE_TEST_SUITE_P(Cases, BannerStoredPicture,
                         ::testing::Values(StoredPictureCase{"Missing", BadFile::Missing, "no such file"},
                                           StoredPictureCase{"NotAPicture", BadFile::NotAPicture, "not a readable picture"},
                                           StoredPictureCase{"CutShort", BadFile::CutShort, "data is damaged"},
                                           StoredPictureCase{"ClaimsHugeSize", BadFile::ClaimsHugeSize,
                                                             "damaged (its header claims 18000x18000 pixels, over the limit of 4096x4096)"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace overlaytest
