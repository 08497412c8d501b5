/*
 * Runs the main menu: it loads the animated scene, plays a timed intro and passes each touch
 * through a fixed row of checks. Two kinds of state decide what a touch may do: busy refuses all
 * of them, while an enabled flag per button opens that button alone. The cookie notice, the
 * privacy notice, the more-games page and the rate-us popup lower and raise these flags as they
 * open and close. Polls of stored keys tell the menu that an overlay has closed. Play is the way
 * on to the level selection.
 */
#include "shell/MainMenu.h"

#include "promotion/OverlayKit.h"
#include "promotion/Promotion.h"
#include "promotion/Root.h"
#include "promotion/exitMenu.h"
#include "promotion/zephPolicy.h"
#include "promotion/OverlayPoll.h"
#include "shell/GamePlaySceneSelection.h"
#include "shell/ScreenKit.h"

using overlay::addSprite;
using overlay::hit;
using screen::call;
using screen::play;
using screen::wait;

namespace {

engine::UserDefault* store() { return engine::UserDefault::instance(); }

const char* kStorePage = "market://details?id=com.tumblefern.quillmoorspark";

}  // namespace

engine::Scene* MainMenu::createScene() { return screen::sceneWith(create()); }

MainMenu* MainMenu::create() { return screen::initialised(new MainMenu()); }

MainMenu::~MainMenu() {
    // Balances the retain in init. The check covers an init that returned before the trail was
    // made.
    if (fingerTrail) fingerTrail->release();
}

bool MainMenu::init() {
    if (!engine::Layer::init()) return false;
    setName("MainMenu");
    engine::TextureCache::instance().removeAllTextures();
    askForMoreGamesOncePerLaunch();
    Root::instance()->showAds(1);
    screen::registerIgnoredAccelerometer(this);
    touchListener = screen::listenToScreenTouches(this);
    store()->getBoolForKey("checkBanner", false);  // read and ignored, as on every screen
    screen::addBlackFrame(this);
    // Sets the starting value of the button flags, either at once or through the cookie notice.
    armButtonsOrShowCookieNotice();
    busy = false;
    titleTappable = false;
    store()->setBoolForKey("internetoff", false);

    // Built now, shown from the stage entry on: held until then so the pool does not take it.
    fingerTrail = screen::createFingerTrail();
    fingerTrail->retain();
    // The two loaders after this one depend on it or follow it: loadButtonTimelines works on the
    // nodes found here.
    loadMenuScene();
    loadButtonTimelines();
    loadRateUsPopup();
    return true;
}

// The launch clears "dDone", so returning here from the selection or a level does not ask again.
void MainMenu::askForMoreGamesOncePerLaunch() {
    if (store()->getBoolForKey("dDone", false)) return;
    // Stored before the request is made, so a later init finds it set and returns early.
    store()->setBoolForKey("dDone", true);
    Promotion::instance()->callforMoreApps();
}

// Until the player acknowledges the cookie notice, only play is live of the three main buttons.
void MainMenu::armButtonsOrShowCookieNotice() {
    privacyEnabled = false;
    moreGamesEnabled = false;
    noticeTappable = false;
    playEnabled = true;
    // An earlier acknowledgement makes all three buttons live at once; otherwise the notice is
    // shown and only play works.
    if (store()->getBoolForKey("cookiesShow", false)) {
        enableMenuButtons();
    } else {
        showCookieNotice();
    }
}

void MainMenu::showCookieNotice() {
    cookieNotice = addSprite(this, "cookieNotice", "privecypolicy/cookiesBg.png", {480, 41.45f}, 2);
    // One z-order above the notice, so the button is drawn in front of it.
    okButton = addSprite(this, "okButton", "privecypolicy/okbtn.png", {891.96f, 74.31f}, 3);
    // Two flags for two targets: this one arms the OK button, the next one the area of the notice
    // itself.
    noticeOkArmed = true;
    noticeTappable = true;
}

void MainMenu::loadMenuScene() {
    menuRoot = engine::CSLoader::createNode("mainMenu.csb");
    addChild(menuRoot, 0);
    menuTimeline = screen::runTimeline(menuRoot, "mainMenu.csb", true);
    playButton = screen::child(menuRoot, "playBtn");
    moreGamesButton = screen::child(menuRoot, "moreApps");
    title = screen::child(menuRoot, "title");
    dust = screen::child(menuRoot, "dust");
    girls[0] = screen::child(menuRoot, "Girl1");
    girls[1] = screen::child(menuRoot, "Girl2");
    rateUsButton = screen::child(menuRoot, "rateUs");
    privacyButton = screen::child(menuRoot, "privacybtn");
    // The burst is nested: it is looked up in the "play" child of the play button, not in the menu
    // root.
    playBurst = screen::particleChild(screen::child(playButton, "play"), "playexp");
    explosion = screen::particleChild(menuRoot, "explosion");
    thunder = screen::particleChild(menuRoot, "thunder");
}

void MainMenu::loadButtonTimelines() {
    moreGamesTimeline = screen::runTimeline(moreGamesButton, "MainmoreFun.csb", true);
    playTimeline = screen::runTimeline(playButton, "MainplayBtn.csb", true);
    titleTimeline = screen::runTimeline(title, "Maintitle.csb", true);
    rateUsTimeline = screen::runTimeline(rateUsButton, "Mainrateus.csb", true);
    girlTimelines[0] = screen::runTimeline(girls[0], "Girl1.csb", true);
    girlTimelines[1] = screen::runTimeline(girls[1], "Girl2.csb", true);
    // Everything here starts silent or invisible. The burst waits for a tap on play, the dust and
    // explosion for charAni, and the thunder for its own timer.
    screen::stop(playBurst);
    if (dust) dust->setOpacity(0);
    screen::stop(explosion);
    screen::stop(thunder);
}

void MainMenu::loadRateUsPopup() {
    rateUsPopup = engine::CSLoader::createNode("rateusland.csb");
    rateUsPopup->setPosition(engine::Vec2(480, 320));
    rateUsPopup->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(rateUsPopup, 2);
    rateUsPopupTimeline = screen::runTimeline(rateUsPopup, "rateusland.csb", true);
    yesButton = screen::child(rateUsPopup, "yes");
    noButton = screen::child(rateUsPopup, "no");
    // The popup is in the scene from the start, so its answers stay dead until openRateUs has
    // shown it.
    yesEnabled = false;
    noEnabled = false;
}

void MainMenu::onEnter() {
    playbackGroundMusic("bg.mp3");
    addSoundButton(465, 40, this);
    screen::addFingerTrail(this, fingerTrail);
    exitPopup = screen::addExitPopup(this);
    engine::Layer::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    if (thunder) {
        // Runs on the thunder node and not on the layer, so stopAllActions in leaveByPlay does not
        // end it. The wait comes first: strikes fall at 4 s, 8 s and so on.
        thunder->runAction(engine::RepeatForever::create(
            engine::Sequence::create(wait(4.0), call([this] { screen::restart(thunder); }))));
    }
    busy = false;
    playIntro();
}

void MainMenu::playIntro() {
    // The waits add up: welcome sound and girls at 0.5 s, buttons and title coming in at 0.9 s,
    // their idle loops at 2.9 s. The title can be tapped only from then on, since an earlier tap
    // would cut into its entry.
    runAction(engine::Sequence::create(
        wait(0.5), call([this] {
            playEffect("sounds/welcome.mp3");
            charAni();
        }),
        wait(0.4), call([this] {
            play(moreGamesTimeline, "inComing", false);
            play(rateUsTimeline, "inComing", false);
            play(titleTimeline, "inComing", false);
            play(playTimeline, "inComing", false);
            play(menuTimeline, "ani", true);
        }),
        wait(2.0), call([this] {
            play(playTimeline, "ani", true);
            play(moreGamesTimeline, "ani", true);
            play(rateUsTimeline, "ani", true);
            play(titleTimeline, "ani", true);
            titleTappable = true;
        })));
}

// One 14.2 s cycle of the girls, the dust and the explosion, forever.
void MainMenu::charAni() {
    // Makes a step that gives each girl her own animation. The cycle starts with "ani1" and "ani2"
    // at 0.2 s and swaps the two at 7.2 s, with "Breathing" in between and at the end.
    auto girlsPlay = [this](const char* first, const char* second) {
        return call([this, first, second] {
            play(girlTimelines[0], first, false);
            play(girlTimelines[1], second, false);
        });
    };
    auto* cycle = engine::Sequence::create(
        {wait(0.2), girlsPlay("ani1", "ani2"), wait(1.0), call([this] {
             if (dust) dust->runAction(engine::FadeIn::create(2.0));
         }),
         wait(2.0), call([this] { screen::restart(explosion); }), wait(0.5), girlsPlay("Breathing", "Breathing"),
         wait(3.5), girlsPlay("ani2", "ani1"), wait(3.0), call([this] {
             // Reset to transparent at 10.2 s, so that the fade-in of the next cycle starts from
             // nothing again.
             if (dust) dust->setOpacity(0);
             screen::restart(explosion);
         }),
         wait(0.5), girlsPlay("Breathing", "Breathing"), wait(3.5)});
    // Runs on the layer, so stopAllActions ends it when the player leaves.
    runAction(engine::RepeatForever::create(cycle));
}

bool MainMenu::onTouchBegan(engine::Touch* touch, engine::Event*) {
    engine::log(" __ %d  __ e = %d", store()->getBoolForKey("touchState", true) ? 1 : 0, busy ? 1 : 0);
    // Set while an overlay is up, the rate-us popup is moving or the menu is leaving.
    if (busy) return false;
    const engine::Vec2 point = screen::layerPoint(this, touch);
    screen::followFinger(fingerTrail, point);

    // Every check sees the same touch, in this order; only leaving by play ends the handler.
    acknowledgeNoticeByOk(point);
    openPrivacyFromNotice(point);
    openPrivacyFromButton(point);
    openMoreGames(point);
    if (leaveByPlay(point)) return false;
    tapTitle(point);
    openRateUs(point);
    rateYes(point);
    rateNo(point);
    return true;
}

void MainMenu::acknowledgeNoticeByOk(engine::Vec2 point) {
    if (!noticeOkArmed || !hit(okButton, point)) return;
    hideCookieNotice();
    store()->setBoolForKey("cookiesShow", true);
    noticeOkArmed = false;
    // More games and privacy wake only a second later, so the tap that closes the notice cannot
    // also trigger one of them.
    overlay::runAfter(this, 1.0, [this] { enableMenuButtons(); });
}

// The notice's box counts even once the notice is hidden: the first later tap inside it opens the
// privacy notice too.
void MainMenu::openPrivacyFromNotice(engine::Vec2 point) {
    if (!noticeTappable || !hit(cookieNotice, point)) return;
    holdMenuForPrivacyNotice();
    hideCookieNotice();
    noticeOkArmed = false;
    // Cleared so that the notice's area opens the privacy notice only once.
    noticeTappable = false;
    playEffect("sounds/selection.mp3");
    // Opening the privacy notice counts as acknowledging too, so the next init skips the cookie
    // notice.
    store()->setBoolForKey("cookiesShow", true);
    openPrivacyNotice();
}

void MainMenu::openPrivacyFromButton(engine::Vec2 point) {
    if (!privacyEnabled || !hit(privacyButton, point)) return;
    holdMenuForPrivacyNotice();
    playEffect("sounds/selection.mp3");
    // Cleared before polling starts, so a true left by an earlier closing is not taken for this
    // one.
    store()->setBoolForKey("privacyload", false);
    openPrivacyNotice();
}

void MainMenu::hideCookieNotice() {
    // Both sprites exist only after showCookieNotice, so call this only behind the flags set
    // there.
    cookieNotice->setVisible(false);
    okButton->setVisible(false);
}

// Busy and scene touch off until the notice's close key reads true at a poll.
void MainMenu::holdMenuForPrivacyNotice() {
    stopAllEffect();
    // Pairs with pollCloseKey, whose closing step gives back scene touch and the buttons. Whatever
    // is switched off here must be restored there.
    busy = true;
    disableSceneTouch();
    moreGamesEnabled = false;
    playEnabled = false;
}

void MainMenu::openPrivacyNotice() {
    if (auto* notice = zephPolicy::createzephPolicy(nullptr, this)) {
        // Placed above the cookie notice and the rate-us popup, which both sit at 2.
        addChild(notice, 3);
        notice->showpolicyBg();
    }
    privacyEnabled = false;
    privacyload();
}

void MainMenu::openMoreGames(engine::Vec2 point) {
    if (!moreGamesEnabled || !hit(moreGamesButton, point)) return;
    // The flags are lowered in the last callback, and the morefunload poll raises them again when
    // the page has closed.
    overlay::openMoreGamesPage(this, *this, overlay::PollStart::AfterPage, [this] { morefunload(); }, [this] {
        moreGamesEnabled = false;
        playEnabled = false;
        privacyEnabled = false;
    });
}

bool MainMenu::leaveByPlay(engine::Vec2 point) {
    if (!playEnabled || !hit(playButton, point)) return false;
    stopAllEffect();
    playEffect("sounds/selection.mp3");
    screen::restart(playBurst);
    // Blocks further touches during the 1.5 s before the scene changes.
    busy = true;
    play(playTimeline, "outGoing", false);
    store()->setBoolForKey("firstLoad", false);
    screen::removeAllListeners();
    // Must stay ahead of runAfter below, or it could cancel the very step that changes the scene.
    stopAllActions();
    stopAllEffect();
    // The delay leaves time for "outGoing" and the burst. The selection is built inside the step,
    // after the old listeners are gone, so its own survive.
    overlay::runAfter(this, 1.5, [this] {
        playEffect("sounds/selection.mp3");
        runScene(GamePlaySceneSelection::createScene());
    });
    return true;
}

void MainMenu::tapTitle(engine::Vec2 point) {
    if (!hit(title, point) || !titleTappable) return;
    // Closed for 2 s, so quick taps do not restart the sound and animation. The reopening step
    // runs on the title node, not the layer.
    titleTappable = false;
    playEffect("welcome.mp3");
    play(titleTimeline, "touchani", false);
    title->runAction(engine::Sequence::create(call([] {}), wait(2.0), call([this] { titleTappable = true; })));
}

void MainMenu::openRateUs(engine::Vec2 point) {
    if (!hit(rateUsButton, point)) return;
    play(rateUsPopupTimeline, "rateusShow", false);
    // Touches are refused for the 0.5 s in which the popup comes in, and yes and no go live
    // together at the end. The touch that opens the popup thus finds both still off when the
    // checks after this one run.
    busy = true;
    overlay::runAfter(this, 0.5, [this] {
        busy = false;
        noEnabled = true;
        yesEnabled = true;
    });
}

void MainMenu::rateYes(engine::Vec2 point) {
    if (!yesEnabled || !hit(yesButton, point)) return;
    engine::Platform::instance().openURL(kStorePage);
    closeRateUsPopup();
    yesEnabled = false;
}

void MainMenu::rateNo(engine::Vec2 point) {
    if (!noEnabled || !hit(noButton, point)) return;
    closeRateUsPopup();
    noEnabled = false;
}

void MainMenu::closeRateUsPopup() {
    play(rateUsPopupTimeline, "rateusout", false);
    // Holds touches back for half a second while "rateusout" plays.
    busy = true;
    overlay::runAfter(this, 0.5, [this] { busy = false; });
}

void MainMenu::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // Needs no null check: the trail is made in init and retained until the destructor.
    fingerTrail->setPosition(screen::layerPoint(this, touch));
}
void MainMenu::onTouchEnded(engine::Touch*, engine::Event*) { screen::stop(fingerTrail); }
// Treated as a normal end, so the trail stops here too.
void MainMenu::onTouchCancelled(engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); }
void MainMenu::onAcceleration(engine::Acceleration*, engine::Event*) {}

void MainMenu::enableMenuButtons() {
    // Raises all three flags together. It serves the start with an acknowledged notice, the OK
    // button and the end of either poll.
    moreGamesEnabled = true;
    playEnabled = true;
    privacyEnabled = true;
}

// Both overlays wake the menu the same way; each scheduled step is again the named poll.
void MainMenu::pollCloseKey(const char* key, std::function<void()> pollAgain) {
    overlay::flagPollStep(this, key, busy, true, std::move(pollAgain), [this] {
        // Undoes disableSceneTouch from holdMenuForPrivacyNotice before the buttons come back.
        enableSceneTouch();
        enableMenuButtons();
    });
}

// Each poll names itself as the next step, so the two differ only in the key they watch:
// "privacyload" here, "MoreAppClick" below.
void MainMenu::privacyload() { pollCloseKey("privacyload", [this] { privacyload(); }); }
void MainMenu::morefunload() { pollCloseKey("MoreAppClick", [this] { morefunload(); }); }

void MainMenu::clickBtnHandler() {
    // The two handlers mirror each other: this one shows the click panel and hides the cross
    // panel, the other does the reverse. Either panel may be null.
    if (clickPanel) clickPanel->setVisible(true);
    if (crossPanel) crossPanel->setVisible(false);
}

void MainMenu::crossBtnHandler() {
    if (clickPanel) clickPanel->setVisible(false);
    if (crossPanel) crossPanel->setVisible(true);
}
