// The splash and the main menu, played from a fresh install.
#include <gtest/gtest.h>

#include "shell_fixture.h"

using namespace shelltest;

TEST(Splash, IgnoresTapsAndTheBackKeyThenOpensTheMenuAfterThreeAndAHalfSeconds) {
    harness::Game game(freshInstall());
    game.launch();
    EXPECT_EQ(game.storeValue("touchState"), "false");
    game.advance(1.0);
    game.tap(engine::Vec2(480, 320));
    // An unclaimed touch means that nothing on the splash took it, which is stronger than seeing
    // no effect.
    EXPECT_FALSE(game.lastTouchClaimed());
    game.back();
    EXPECT_FALSE(game.exited());
    EXPECT_EQ(game.find("exitMenu"), nullptr);

    // The tap and the back key may have used up time of their own. Subtracting the clock puts this
    // check at 3.4 seconds whatever they took, and the next 0.2 seconds step over the change at
    // three and a half.
    game.advance(3.4 - game.time());
    EXPECT_EQ(game.sceneClass(), "Splash");
    EXPECT_EQ(game.storeValue("touchState"), "false");
    game.advance(0.2);
    EXPECT_EQ(game.sceneClass(), "MainMenu");
    EXPECT_EQ(game.storeValue("touchState"), "true");
}

TEST(MainMenu, FirstStartShowsTheCookieNoticeAndPlayWorksAtOnce) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    ASSERT_NE(game.find("cookieNotice"), nullptr);
    EXPECT_TRUE(game.find("cookieNotice")->isVisible());
    EXPECT_TRUE(game.sawAd("showAd", 1));
    game.tap("playBtn");
    // The play button acts without claiming the touch, so its effect is read from the stored flag
    // and from the scene change that follows.
    EXPECT_FALSE(game.lastTouchClaimed());
    EXPECT_EQ(game.storeValue("firstLoad"), "false");
    // The selection opens between 1.4 and 1.6 seconds after the tap. The check in the middle fails
    // if the delay gets shorter, the last one if it gets longer.
    game.advance(1.4);
    EXPECT_EQ(game.sceneClass(), "MainMenu");
    game.advance(0.2);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelection");
}

TEST(MainMenu, MoreGamesAndPrivacyWakeOnlyOneSecondAfterOk) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    finishMenuIntro(game);
    // Both buttons are tapped while the cookie notice is still unanswered. They must stay dead
    // although the intro is over.
    game.tap("moreApps");
    game.tap("privacybtn");
    EXPECT_EQ(game.find("GamePlay"), nullptr);
    EXPECT_EQ(game.find("zephPolicy"), nullptr);

    game.tap("okButton");
    EXPECT_FALSE(game.find("cookieNotice")->isVisible());
    EXPECT_EQ(game.storeValue("cookiesShow"), "true");
    EXPECT_EQ(game.find("zephPolicy"), nullptr) << "OK only acknowledges";
    // 0.9 and then 0.2 more seconds bracket the one-second delay after OK: the first tap comes too
    // early, the second just after it.
    game.advance(0.9);
    game.tap("moreApps");
    EXPECT_EQ(game.find("GamePlay"), nullptr);
    game.advance(0.2);
    game.tap("moreApps");
    EXPECT_NE(game.find("GamePlay"), nullptr);
    EXPECT_EQ(game.storeValue("MoreAppClick"), "false");
}

TEST(MainMenu, AcknowledgedNoticeStaysGoneAtTheNextLaunch) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    acknowledgeCookies(game);
    // The stored cookiesShow flag outlives the relaunch, and 4.1 seconds carry the new run past
    // the splash into the menu. With no notice to answer, the privacy button works as soon as the
    // intro is done.
    game.relaunch();
    game.advance(4.1);
    EXPECT_EQ(game.find("cookieNotice"), nullptr);
    finishMenuIntro(game);
    game.tap("privacybtn");
    EXPECT_NE(game.find("zephPolicy"), nullptr);
    EXPECT_EQ(game.storeValue("privacyload"), "false");
}

TEST(MainMenu, TappingTheNoticeOpensThePrivacyNoticeAndBlocksTheMenuUntilItCloses) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    finishMenuIntro(game);
    // Beside the sound button, which lies on the notice and takes its own taps.
    game.tap(engine::Vec2(200, 41));
    EXPECT_NE(game.find("zephPolicy"), nullptr);
    EXPECT_EQ(game.storeValue("cookiesShow"), "true");
    // touchState is the lock that the splash uses too. While it is false the menu lets taps pass,
    // so the play tap below goes unclaimed.
    EXPECT_EQ(game.storeValue("touchState"), "false");

    game.tap("playBtn");
    EXPECT_FALSE(game.lastTouchClaimed());
    EXPECT_TRUE(game.sawLog("D/game:  __ 0  __ e = 1"));

    // The notice reports its close through the store; the menu's next poll wakes it up.
    engine::UserDefault::instance()->setBoolForKey("privacyload", true);
    game.advance(2.1);
    EXPECT_EQ(game.storeValue("touchState"), "true");
    game.tap("moreApps");
    EXPECT_NE(game.find("GamePlay"), nullptr);
}

namespace {
int privacyNotices(const harness::Game& game) {
    int n = 0;
    // Counts the screen's direct children, because a lookup by name could not tell one notice from
    // two. Each match adds 1 through the conversion from bool.
    for (const engine::Node* child : game.screenLayer()->getChildren()) n += child->getName() == "zephPolicy";
    return n;
}
}  // namespace

TEST(MainMenu, AfterOkTheHiddenNoticesBoxStillOpensThePrivacyNoticeOnce) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    finishMenuIntro(game);
    acknowledgeCookies(game);
    ASSERT_FALSE(game.find("cookieNotice")->isVisible());
    EXPECT_EQ(privacyNotices(game), 0) << "the OK button lies outside the notice's box";

    const engine::Vec2 onTheHiddenNotice(200, 41);
    game.tap(onTheHiddenNotice);
    EXPECT_EQ(privacyNotices(game), 1);
    game.tap("zephPolicy/closeButton");
    // Closing only sets a flag in the store, and the menu sees it at its next poll. Without this
    // wait the second tap would meet a sleeping menu and prove nothing about the box.
    game.advance(2.1);
    game.tap(onTheHiddenNotice);
    EXPECT_TRUE(game.lastTouchClaimed()) << "the menu is awake again";
    // The one that is still counted is the notice closed above, which remains a child of the
    // screen. A second answer from the box would make it two.
    EXPECT_EQ(privacyNotices(game), 1) << "the notice's box answers once";
}

TEST(MainMenu, RateUsWorksWhileTheCookieNoticeIsShownAndEachTapRearmsYes) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    finishMenuIntro(game);
    ASSERT_TRUE(game.find("cookieNotice")->isVisible());
    // The second round is the real check: "yes" has been used once by then and must open the store
    // page again after a new tap on rate-us.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        game.tap("rateUs");
        game.advance(0.6);
        game.tap("rateusland/yes");
        EXPECT_TRUE(game.sawURL("market://details?id=com.tumblefern.quillmoorspark"));
        game.advance(0.6);
    }
}

TEST(MainMenu, AsksForTheMoreGamesListOncePerLaunch) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    // The launch asks once and the first menu once more.
    EXPECT_EQ(countLog(game, "11.1"), 2);
    EXPECT_EQ(game.storeValue("dDone"), "true");

    playToSelection(game);
    closeBanner(game);
    // Going home builds another main menu within the same run, and the count must stay at 2. After
    // the relaunch the launch and its first menu ask again, which makes 2 + 2 = 4.
    game.tap("homeButton");
    game.advance(0.6);
    ASSERT_EQ(game.sceneClass(), "MainMenu");
    EXPECT_EQ(countLog(game, "11.1"), 2);

    game.relaunch();
    game.advance(4.1);
    EXPECT_EQ(countLog(game, "11.1"), 4) << "a new process asks again";
}

TEST(MainMenu, RateUsOpensTheStorePageAndItsButtonsLeaveWithThePopup) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    finishMenuIntro(game);
    game.tap("rateUs");
    game.advance(0.6);
    // The position is taken while the popup is in place. A later tap by name would follow the
    // button to wherever the popup went, not to the spot where the player saw it.
    const engine::Vec2 yes = game.centerOf("rateusland/yes");
    game.tap(yes);
    EXPECT_TRUE(game.sawURL("market://details?id=com.tumblefern.quillmoorspark"));
    game.advance(0.6);
    // Out of reach now: a tap where "yes" stood opens nothing more.
    game.tap(yes);
    // The address opened by the first tap was already matched above, so this expects no further
    // one.
    EXPECT_FALSE(game.sawURL("market://"));
    EXPECT_TRUE(game.lastTouchClaimed());
    // Play needs about one and a half seconds to change the scene, so a stray hit on it would show
    // only after a wait this long.
    game.advance(1.6);
    EXPECT_EQ(game.sceneClass(), "MainMenu") << "the play button lies under the popup; yes must miss it";
}

TEST(MainMenu, AYesStillArmedAfterNoCannotBeHitWhereThePopupParksIt) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    finishMenuIntro(game);
    game.tap("rateUs");
    game.advance(0.6);
    game.tap("rateusland/no");
    // The popup has to finish leaving before its resting place can be measured.
    game.advance(0.8);
    // "yes" keeps its flag until the next rate-us tap, so it must rest where no finger reaches.
    const engine::Rect screen(0, 0, 960, 640);
    EXPECT_FALSE(game.find("rateusland/yes")->getBoundingBox().intersectsRect(screen));
    EXPECT_FALSE(game.find("rateusland/no")->getBoundingBox().intersectsRect(screen));
}

TEST(MainMenu, TitleAnswersOneTapEveryTwoSeconds) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    finishMenuIntro(game);
    game.tap("title");
    // The second tap follows at once and falls into the two-second pause, so the sound count stays
    // at 1. After 2.1 seconds the title answers again and the count reaches 2.
    game.tap("title");
    EXPECT_EQ(countSound(game, "welcome.mp3"), 1);
    game.advance(2.1);
    game.tap("title");
    EXPECT_EQ(countSound(game, "welcome.mp3"), 2);
}

TEST(MainMenu, BackKeyOpensTheExitPopupAndYesEndsTheGame) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    game.back();
    game.advance(0.6);
    EXPECT_EQ(game.storeValue("exitVisible"), "true");
    game.tap("exitMenu/yes");
    // The exit is looked for a few frames after the tap, not in the same instant.
    game.advance(0.1);
    EXPECT_TRUE(game.exited());
    EXPECT_EQ(game.exitStatus(), 0);
}

TEST(MainMenu, TheExitPopupsNoReachesNoButtonBeneath) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    finishMenuIntro(game);
    acknowledgeCookies(game);  // the hidden notice's box still answers one tap
    game.back();
    game.advance(0.6);
    game.tap("exitMenu/no");
    // Two seconds are longer than the play button's delay, so a tap that fell through to it would
    // have left the menu by now. The checks below cover the other buttons: more games, privacy and
    // rate-us.
    game.advance(2.0);
    EXPECT_EQ(game.sceneClass(), "MainMenu");
    for (const char* overlay : {"GamePlay", "zephPolicy"}) EXPECT_EQ(game.find(overlay), nullptr) << overlay;
    EXPECT_FALSE(game.sawURL("market://"));
}
