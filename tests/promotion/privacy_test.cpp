// The privacy notice over a waiting host: the page only while "privacyload" is false, the close tap.
#include "engine/webview.h"
#include "overlay_fixture.h"
#include "promotion/zephPolicy.h"

namespace overlaytest {
namespace {

class PrivacyTest : public OverlayTest {
protected:
    // What the main menu does to open the notice.
    zephPolicy* openNotice() {
        // The order follows the menu's: the notice joins the host before its page is shown, and
        // the wait starts last.
        auto* notice = zephPolicy::createzephPolicy(nullptr, host_);
        host_->addChild(notice, 3);
        notice->showpolicyBg();
        host_->waitFor("privacyload");
        return notice;
    }
    static engine::Node* node(zephPolicy* notice, const std::string& name) { return notice->getChildByName(name); }
};

TEST_F(PrivacyTest, ThePageIsLoadedOnlyWhilePrivacyloadIsFalse) {
    engine::Platform::instance().setSetting("privacy.url", "http://127.0.0.1:9/");
    // Both rounds use the same host, so the second notice is added beside the first; clearing the
    // web records keeps the load counts apart.
    for (const bool alreadyClosed : {false, true}) {
        SCOPED_TRACE(alreadyClosed);
        engine::WebView::clearRecords();
        store()->setBoolForKey("privacyload", alreadyClosed);
        auto* notice = openNotice();
        auto* page = dynamic_cast<engine::WebView*>(node(notice, "webView"));
        EXPECT_EQ(page != nullptr, !alreadyClosed);
        if (page) {
            EXPECT_EQ(page->getURL(), "http://127.0.0.1:9/privacy-mobile.html");
            EXPECT_TRUE(page->getScalesPageToFit());
            const engine::Rect pageBox = page->getBoundingBox(), panelBox = node(notice, "panel")->getBoundingBox();
            // Two opposite corners inside an upright rectangle are enough to place the whole page
            // inside it.
            EXPECT_TRUE(panelBox.containsPoint(pageBox.origin) &&
                        panelBox.containsPoint(pageBox.origin + engine::Vec2(pageBox.size.width, pageBox.size.height)))
                << "the page sits inside the panel";
        }
        EXPECT_EQ(engine::WebView::loadedURLs().size(), alreadyClosed ? 0u : 1u);
    }
}

TEST_F(PrivacyTest, TheCloseTapHidesTheNoticeRemovesThePageAndEndsTheWaitAtTheNextPollStep) {
    store()->setBoolForKey("privacyload", false);
    auto* notice = openNotice();
    EXPECT_EQ(notice->getName(), "zephPolicy");
    EXPECT_FALSE(tap(centerOf(node(notice, "closeButton")))) << "the notice never claims; the host is busy";
    EXPECT_TRUE(store()->getBoolForKey("privacyload", false));
    // The page is removed from the notice, while the panel, button and backdrop stay as hidden
    // children.
    EXPECT_EQ(node(notice, "webView"), nullptr);
    for (const char* name : {"panel", "closeButton", "backdrop"}) EXPECT_FALSE(node(notice, name)->isVisible()) << name;
    // The key is already true, but the host read it at 0 s and looks again only at 2 s, so it is
    // still busy here.
    EXPECT_TRUE(host_->busy);
    advanceTo(2.1);
    EXPECT_FALSE(host_->busy);
}

TEST_F(PrivacyTest, AHiddenCloseButtonDoesNothing) {
    auto* notice = openNotice();
    // Taken while the button is showing, so both taps land on exactly the same point.
    const engine::Vec2 closePoint = centerOf(node(notice, "closeButton"));
    tap(closePoint);
    // The first tap closed the notice and set the key. With the key put back to false, a second
    // tap that still worked would turn it true again.
    store()->setBoolForKey("privacyload", false);
    tap(closePoint);
    EXPECT_FALSE(store()->getBoolForKey("privacyload", true));
}

TEST_F(PrivacyTest, TheCloseHitBoxIsTheScaledSprites) {
    auto* notice = openNotice();
    engine::Node* close = node(notice, "closeButton");
    // The button is drawn at 0.72 of its size. For a width of 100 the half widths are 36 and 50:
    // the first tap, 43 left of the centre, must miss, and the second, 34 left of it, must hit.
    const float scaledHalfWidth = close->getContentSize().width * 0.72f / 2;
    const float fullHalfWidth = close->getContentSize().width / 2;
    const engine::Vec2 center = centerOf(close);
    tap(center - engine::Vec2((scaledHalfWidth + fullHalfWidth) / 2, 0));
    EXPECT_FALSE(store()->getBoolForKey("privacyload", false));
    tap(center - engine::Vec2(scaledHalfWidth - 2, 0));
    EXPECT_TRUE(store()->getBoolForKey("privacyload", false));
}

TEST_F(PrivacyTest, AGivenMenuIsDisabledAndHidden) {
    auto* menu = engine::Menu::create();
    host_->addChild(menu);
    // The menu is switched off by the creation itself, before the notice is added to the host.
    ASSERT_NE(zephPolicy::createzephPolicy(menu, host_), nullptr);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(menu->isVisible());
}

}  // namespace
}  // namespace overlaytest
