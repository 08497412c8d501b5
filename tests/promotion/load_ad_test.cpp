// The advertising loading screen of loadAd, which the game's screens inherit but never start.
#include <algorithm>

#include "engine/engine.h"
#include "engine/jni_bridge.h"
#include "net_fixture.h"
#include "promotion/loadAd.h"

using namespace std::chrono_literals;

namespace {

// Fetches the instance on each call instead of keeping a pointer, so the tests read whichever
// store is current.
engine::UserDefault* store() { return engine::UserDefault::instance(); }

class LoadAdTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // Built once the store points at the test's folder: the screen's base reads it at once.
        ad = std::make_unique<loadAd>();
        // The ad is given a layer inside a running scene that already holds one menu, so the child
        // count is back at one when the loading screen has gone.
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        menu = engine::Menu::create();
        scene->addChild(layer);
        layer->addChild(menu);
        engine::Director::instance()->runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the running scene goes first, then the ad, then the base
        // fixture.
        engine::Director::destroyInstance();
        ad.reset();
        NetTest::TearDown();
    }
    // Each loop passes 0.1 s of game time, so frames(22) stands for 2.2 s whatever the real clock
    // does.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance()->mainLoop(0.1);
    }
    // Turns the recorded calls into "method argument" texts, so comparing one vector checks names,
    // arguments, order and that no further call was made.
    std::vector<std::string> bridge() const {
        std::vector<std::string> out;
        for (const auto& c : engine::JniBridge::calls()) out.push_back(c.method + " " + std::to_string(c.argument));
        return out;
    }
    // Matches whole lines, so a text that is merely part of a longer line does not count.
    bool logged(const std::string& text) const {
        const auto lines = gameLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    engine::Scene* scene = nullptr;
    engine::Layer* layer = nullptr;
    engine::Menu* menu = nullptr;
    std::unique_ptr<loadAd> ad;
};

}  // namespace

TEST_F(LoadAdTest, LoadingScreenRunsItsCourse) {
    ad->loadInterAd(layer, menu);
    ASSERT_NE(ad->loadingBackdrop, nullptr);
    EXPECT_EQ(ad->loadingBackdrop->getParent(), layer);
    EXPECT_EQ(ad->loadingBackdrop->getLocalZOrder(), 33);
    EXPECT_EQ(ad->loadingStrip->getLocalZOrder(), 3);
    EXPECT_EQ(ad->progressBar->getLocalZOrder(), 5);
    const engine::Size visible = engine::Director::instance()->getVisibleSize();
    // The bar is centred across and sits at 0.5 - 0.34 = 0.16 of the visible height, which is
    // 102.4 in a view 640 high.
    EXPECT_FLOAT_EQ(ad->barPosition.x, visible.width * 0.5f);
    EXPECT_FLOAT_EQ(ad->barPosition.y, visible.height * 0.5f - visible.height * 0.34f);
    EXPECT_EQ(ad->progressBar->getPercentage(), 0);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_EQ(store()->valueAsText("isOnLoading"), "true");
    EXPECT_EQ(store()->valueAsText("BigBannerload"), "false");
    EXPECT_EQ(store()->valueAsText("load"), "1");
    EXPECT_EQ(bridge(), (std::vector<std::string>{"getUniqueID 0", "loadAd 2"}));

    // These frames run to 2.2 s, just past the 2 s mark; the removal of the screen is checked
    // three frames later, at 2.5 s.
    frames(22);  // 1 s wait + 1 s fill ("load" is 1)
    EXPECT_EQ(store()->valueAsText("isOnLoading"), "false");
    EXPECT_TRUE(logged("i am back form hell"));
    EXPECT_EQ(bridge(), (std::vector<std::string>{"getUniqueID 0", "loadAd 2", "showAd 2"}));  // "show" + 1 = 2 s
    frames(3);
    EXPECT_EQ(ad->loadingBackdrop, nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 1u) << "only the menu is left";
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(store()->valueAsText("BigBannerload"), "true");
}

TEST_F(LoadAdTest, OtherUseCasesLeaveTheScreenUp) {
    store()->setIntegerForKey("useCase", 3);
    ad->loadInterAd(layer, nullptr);
    // 4 s is twice the ordinary course, yet no showAd joins the bridge calls. The null menu has to
    // be accepted as well.
    frames(40);
    EXPECT_NE(ad->loadingBackdrop, nullptr);
    EXPECT_EQ(store()->valueAsText("isOnLoading"), "true");
    EXPECT_EQ(bridge(), (std::vector<std::string>{"getUniqueID 0", "loadAd 2"}));
}

TEST_F(LoadAdTest, CloseReturnTakesTheScreenDownOnlyWhileLoading) {
    // Nothing is loading yet, so the call must leave the key unwritten, which reads as "-".
    ad->onCloseReturn();
    EXPECT_EQ(store()->valueAsText("BigBannerload"), "-");

    ad->loadInterAd(layer, menu);
    ad->onCloseReturn();
    EXPECT_EQ(ad->loadingBackdrop, nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 1u);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(store()->valueAsText("isOnLoading"), "false");
    EXPECT_EQ(store()->valueAsText("BigBannerload"), "true");
    // 4 s would cover the bar's whole course, so the absent log line shows that its steps were
    // dropped, not merely late.
    frames(40);  // the bar's own steps went with the screen
    EXPECT_FALSE(logged("i am back form hell"));
    ad->returnFromAD();
    EXPECT_TRUE(logged("i am called returnFromAD"));
}
