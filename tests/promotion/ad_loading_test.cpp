// The advertising loading screen that loadAd offers its heirs finds the pictures it names.
#include "overlay_fixture.h"
#include "promotion/loadAd.h"

namespace overlaytest {
namespace {

TEST_F(OverlayTest, TheAdLoadingScreenShowsItsOwnPictures) {
    loadAd screen;
    screen.loadInterAd(host_, nullptr);
    const std::vector<engine::Sprite*> sprites{screen.loadingBackdrop, screen.loadingStrip,
                                               screen.progressBar->getSprite()};
    for (engine::Sprite* sprite : sprites) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_FALSE(sprite->getTexture()->isPlaceholder()) << sprite->getPictureName();
    }
    EXPECT_EQ(screen.loadingBackdrop->getContentSize(), engine::Director::instance()->getVisibleSize());
    EXPECT_EQ(logLinesWith("promotion/Adloading"), 0);
    screen.onCloseReturn();  // its steps go with it, before `screen` does
}

}  // namespace
}  // namespace overlaytest
