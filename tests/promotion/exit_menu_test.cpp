// The back key's exit popup: show and hide, the timed writes, the never-claiming buttons, "yes",
// and the flags it leaves when its screen takes it off the stage.
#include <algorithm>

#include "overlay_fixture.h"
#include "promotion/BigBannerPromotion.h"
#include "promotion/exitMenu.h"

namespace overlaytest {
namespace {

// Drives the exit popup with the back key and with taps, and follows it through isShown and two
// stored flags: touchState lets the scene take touches and exitVisible tells others that the popup
// is up. Showing sets both flags at once, while hiding restores them on timers that later key
// presses do not cancel, so the tests check shortly before and after each due time. Buttons are
// tapped only after a second's wait for the popup to come in. The last suite covers a host that
// leaves the stage before those timers have run.
class ExitMenuTest : public OverlayTest {
protected:
    // What a host does when it enters the stage.
    exitMenu* enterHost(engine::Menu* menu = nullptr) {
        auto* popup = exitMenu::createExitMenu(menu, host_);
        // The global order puts the popup in front of a banner that has a higher local order, 31
        // against 30.
        popup->setGlobalZOrder(10);
        host_->addChild(popup, 30);
        return popup;
    }
    static engine::Node* button(exitMenu* popup, const std::string& name) { return findDescendantByName(popup, name); }
    // A missing key reads as true here and as false for exitVisible, so a test that must see
    // touchState written to true stores false first.
    bool touchState() { return store()->getBoolForKey("touchState", true); }
    bool exitVisible() { return store()->getBoolForKey("exitVisible", false); }
    static bool onScreen(engine::Vec2 p) { return p.x >= 0 && p.x <= 960 && p.y >= 0 && p.y <= 640; }
};

// The false stored beforehand shows that building the popup itself switches the scene touch on.
TEST_F(ExitMenuTest, BuiltHiddenWithTheSceneTouchOnAndItsButtonsOutOfReach) {
    store()->setBoolForKey("touchState", false);
    auto* popup = enterHost();
    EXPECT_EQ(popup->getName(), "exitMenu");
    EXPECT_TRUE(touchState());
    EXPECT_FALSE(popup->isShown());
    advance(0.5);
    for (const char* name : {"yes", "no"}) EXPECT_FALSE(onScreen(centerOf(button(popup, name)))) << name;
}

// The hide at 0.5 s leaves two writes due: exitVisible at 0.6 s and touchState at 2.0 s. Showing
// the popup again at 0.55 s cancels neither, so both flags end up as for a hidden popup while it
// is shown.
TEST_F(ExitMenuTest, BackBackBackGivesShownHiddenShownWithThePendingWritesAtTheirTimes) {
    auto* popup = enterHost();
    pressKey(engine::KeyCode::KEY_BACK);
    EXPECT_TRUE(popup->isShown());
    EXPECT_FALSE(touchState());
    EXPECT_TRUE(exitVisible());

    advanceTo(0.5);
    pressKey(engine::KeyCode::KEY_BACK);
    EXPECT_FALSE(popup->isShown());
    EXPECT_FALSE(exitVisible()) << "the back key writes it at once";

    advanceTo(0.55);
    pressKey(engine::KeyCode::KEY_BACK);
    EXPECT_TRUE(popup->isShown());
    EXPECT_TRUE(exitVisible());
    advanceTo(0.65);
    EXPECT_FALSE(exitVisible()) << "the hide's second write comes 0.1 s after it, though shown again";

    advanceTo(1.95);
    EXPECT_FALSE(touchState());
    advanceTo(2.05);
    EXPECT_TRUE(touchState()) << "1.5 s after the hide, whatever happened since";
    EXPECT_TRUE(popup->isShown());
}

// Counted from the tap, exitVisible falls by 0.15 s, touchState is still false at 1.35 s and true
// at 1.65 s, and the buttons are off the screen by 2.65 s.
TEST_F(ExitMenuTest, NoHidesThePopupAndTheTapStillReachesTheScreenBeneath) {
    auto* popup = enterHost();
    pressKey(engine::KeyCode::KEY_BACK);
    advance(1.0);
    const engine::Vec2 noPoint = centerOf(button(popup, "no"));
    ASSERT_TRUE(onScreen(noPoint));

    EXPECT_TRUE(tap(noPoint)) << "the host claims what the popup never claims";
    EXPECT_EQ(host_->claimedTouches, 1);
    EXPECT_FALSE(popup->isShown());
    EXPECT_TRUE(exitVisible()) << "\"no\" writes it only after 0.1 s";
    advance(0.15);
    EXPECT_FALSE(exitVisible());
    advance(1.2);
    EXPECT_FALSE(touchState());
    advance(0.3);
    EXPECT_TRUE(touchState());
    advance(1.0);
    EXPECT_FALSE(onScreen(centerOf(button(popup, "no")))) << "exitOut takes the buttons away again";
}

TEST_F(ExitMenuTest, YesEndsTheAppWithStatusZero) {
    auto* popup = enterHost();
    pressKey(engine::KeyCode::KEY_BACK);
    advance(1.0);
    tap(centerOf(button(popup, "yes")));
    // "yes" clears the flag without a wait, since the application ends and no timer would run to
    // do it later; the store would carry the flag into the next run.
    EXPECT_FALSE(exitVisible());
    EXPECT_TRUE(engine::Director::instance()->isEnded());
    EXPECT_TRUE(engine::Platform::instance().hasExited());
    EXPECT_EQ(engine::Platform::instance().exitStatus(), 0);
}

TEST_F(ExitMenuTest, TapsWhereTheButtonsRestWhileHiddenDoNothing) {
    enterHost();
    advance(0.5);
    // A grid of 9 by 9 taps that includes the screen's edges, so a button resting partly in view
    // would be likely to be hit.
    for (float x = 0; x <= 960; x += 120)
        for (float y = 0; y <= 640; y += 80) tap({x, y});
    EXPECT_FALSE(engine::Platform::instance().hasExited());
    EXPECT_FALSE(exitVisible());
}

TEST_F(ExitMenuTest, OnlyTheBackAndBackspaceKeysAct) {
    auto* popup = enterHost();
    for (auto key : {engine::KeyCode::KEY_ENTER, engine::KeyCode::KEY_SPACE, engine::KeyCode::KEY_OTHER}) pressKey(key);
    EXPECT_FALSE(popup->isShown());
    EXPECT_FALSE(exitVisible());
    pressKey(engine::KeyCode::KEY_BACKSPACE);
    EXPECT_TRUE(popup->isShown());
}

TEST_F(ExitMenuTest, AHostMenuIsDisabledWhileShown) {
    auto* menu = engine::Menu::create();
    host_->addChild(menu);
    enterHost(menu);
    // The same key toggles the popup, and the menu given at creation is disabled and enabled along
    // with it.
    pressKey(engine::KeyCode::KEY_BACK);
    EXPECT_FALSE(menu->isEnabled());
    pressKey(engine::KeyCode::KEY_BACK);
    EXPECT_TRUE(menu->isEnabled());
}

// The creator still returns a node that the host can add, but it ignores key and touch. The
// touchState stored as false stays false, unlike with a built popup, which sets it to true.
TEST_F(ExitMenuTest, WithTheExitImagesMarkedReadyNothingIsBuilt) {
    store()->setBoolForKey("downloadExitImageComplete", true);
    store()->setBoolForKey("touchState", false);
    auto* popup = enterHost();
    ASSERT_NE(popup, nullptr);
    pressKey(engine::KeyCode::KEY_BACK);
    EXPECT_FALSE(popup->isShown());
    EXPECT_FALSE(touchState());
    tap({480, 320});
    EXPECT_FALSE(engine::Platform::instance().hasExited()) << "an unbuilt popup ignores touches";
}

TEST_F(ExitMenuTest, ShownOverAnOpenBannerItIsDrawnInFrontOfIt) {
    // The host adds the banner above the popup among its children; the popup must still cover it.
    auto* popup = enterHost();
    auto* banner = BigBannerPromotion::scene(1, 2);
    host_->addChild(banner, 31);
    pressKey(engine::KeyCode::KEY_BACK);
    advance(1.0);
    const auto order = engine::Node::drawOrder(scene_, true);
    // Gives a node's index in the drawing order; a larger index is drawn later and so lies in
    // front.
    auto place = [&order](const engine::Node* node) { return std::find(order.begin(), order.end(), node) - order.begin(); };
    const auto bannerPicture = place(findDescendantByName(banner, "white"));
    for (const char* name : {"dim", "text", "no", "yes"}) EXPECT_GT(place(findDescendantByName(popup, name)), bannerPicture) << name;
}

// After the removal only the store is read, because the popup may already be destroyed. A listener
// that outlived it would set exitVisible.
TEST_F(ExitMenuTest, ThePopupsBackKeyListenerDiesWithIt) {
    auto* popup = enterHost();
    popup->removeFromParent();
    advance(0.1);
    pressKey(engine::KeyCode::KEY_BACK);
    EXPECT_FALSE(exitVisible());
}

// A tap beneath the popup that changes the screen takes the popup off the stage with its host:
// shown, or with a hide's timed writes still due, it writes at once what the hide would.
struct LeavingCase {
    const char* name;
    bool hiddenByNo;  // "no" tapped just before, its writes still due
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LeavingCase; failures then show the case's name instead of its raw bytes.
void PrintTo(const LeavingCase& c, std::ostream* os) { *os << c.name; }

class ExitMenuLeaving : public ExitMenuTest, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(ExitMenuLeaving, WritesTheHidesFlagsAtOnceWhenItsScreenLeavesTheStage) {
    auto* popup = enterHost();
    pressKey(engine::KeyCode::KEY_BACK);
    advance(1.0);
    if (GetParam().hiddenByNo) tap(centerOf(button(popup, "no")));
    // Holds in both cases, shown or just hidden by "no", and makes the later true a real change.
    ASSERT_FALSE(touchState());
    // The extra reference keeps the host and its child popup alive after the removal, so that
    // isShown can still be asked.
    host_->retain();  // as the next screen replaces this one
    host_->removeFromParent();
    // No time is advanced after the removal, so the flags cannot have come from the timers.
    EXPECT_FALSE(exitVisible());
    EXPECT_TRUE(touchState());
    EXPECT_FALSE(popup->isShown());
    host_->release();
    // The reference has been given back and the host may be gone, so the fixture must not keep a
    // pointer to it.
    host_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(ShownOrHiding, ExitMenuLeaving,
                         ::testing::Values(LeavingCase{"Shown", false}, LeavingCase{"HiddenByNo", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace overlaytest
