// Overlays whose scene files and pictures are missing still build, answer touches and keys, and
// say which file was missing.
#include "engine/csb.h"
#include "overlay_fixture.h"
#include "promotion/BigBannerPromotion.h"
#include "promotion/GamePlay.h"
#include "promotion/exitMenu.h"
#include "promotion/zephPolicy.h"
#include "shell/Coins.h"

namespace overlaytest {
namespace {

class MissingAssetsTest : public OverlayTest {
protected:
    // The empty stand-ins loaded here must not serve the tests that follow.
    void TearDown() override {
        engine::CSLoader::clearCache();
        OverlayTest::TearDown();
    }
};

TEST_F(MissingAssetsTest, EveryOverlayBuildsAndPlaysWithoutItsFiles) {
    engine::FileUtils::instance()->setResourceRoot(dataDir_.string());
    engine::CSLoader::clearCache();
    engine::CSLoader::setStrict(false);

    host_->addChild(exitMenu::createExitMenu(nullptr, host_), 30);
    host_->addChild(BigBannerPromotion::scene(1, 2), 31);
    host_->addChild(GamePlay::scene(1, 2), 31);
    auto* notice = zephPolicy::createzephPolicy(nullptr, host_);
    host_->addChild(notice, 3);
    notice->showpolicyBg();
    auto* coins = Coins::createCoins();
    host_->addChild(coins, 40);
    host_->waitFor("MoreAppClick");

    coins->updateCoins(3);
    coins->showLevel();
    coins->showScore();
    for (int round = 0; round < 3; ++round) {
        pressKey(engine::KeyCode::KEY_BACK);
        for (float x = 0; x <= 960; x += 160)
            for (float y = 0; y <= 640; y += 160) tap({x, y});
        advance(1.0);
    }
    advance(5.0);
    EXPECT_FALSE(engine::Platform::instance().hasExited());
    for (const char* file : {"BigBannerland", "moreappPromotionland", "exitMenu", "black"})
        EXPECT_GE(logLinesWith(file), 1) << file;
}

}  // namespace
}  // namespace overlaytest
