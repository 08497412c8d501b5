/*
 * Runs the popup shown at the end of a level, from its timed reward sequence to the choice of the
 * next scene. init loads the layout, looks up its nodes and switches off the menu it is given; a
 * separate call to showLevel then starts the sequence. Taps are ignored until the last step of
 * that sequence sets touchReady. Home, replay and next then replace the scene, while more games
 * opens an overlay whose closing is polled. The small public methods adapt the popup by hiding
 * buttons or changing its text.
 */
#include "shell/LevelUp.h"

#include "promotion/OverlayPoll.h"
#include "shell/MainMenu.h"
#include "shell/ScreenKit.h"

using overlay::hit;
using screen::call;
using screen::wait;

namespace {

engine::UserDefault* store() { return engine::UserDefault::instance(); }

}  // namespace

LevelUp* LevelUp::createLevelUp(engine::Menu* menu, engine::Layer* layer, int level) {
    return create(menu, layer, level);
}

LevelUp* LevelUp::create(engine::Menu* menu, engine::Layer* layer, int level) {
    auto* popup = new LevelUp();
    popup->hostLayer = nullptr;
    return screen::initialised(popup, menu, layer, level);
}

LevelUp::~LevelUp() = default;

// Deliberately empty override: the base handler is not called and nothing starts here. The reward
// sequence waits for showLevel.
void LevelUp::onEnterTransitionDidFinish() {}

bool LevelUp::init(engine::Menu* menu, engine::Layer* layer, int levelNumber) {
    if (!engine::Layer::init()) return false;
    setName("LevelUp");
    hostLayer = layer;
    level = levelNumber;
    touchListener =
        screen::listenOneByOne(this, [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); });
    touchReady = false;
    moreGamesOpen = false;

    root = engine::CSLoader::createNode("levelUpMenu_0.csb");
    // The menu is optional. When given, it is both disabled and hidden, and nothing in this class
    // turns it back on.
    if (menu) {
        menu->setEnabled(false);
        menu->setVisible(false);
    }
    placeRoot();
    timeline = screen::runTimeline(root, "levelUpMenu_0.csb", false);
    // Needs root to be loaded, since every lookup starts there.
    lookUpNodes();
    return true;
}

// Centred over the level and drawn in front of it, whatever the level's own z-orders.
void LevelUp::placeRoot() {
    root->setPosition(engine::Vec2(480, 320));
    root->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    root->setScale(1.0f);
    addChild(root, 15);
    root->setGlobalZOrder(10);
}

void LevelUp::lookUpNodes() {
    popup = screen::child(root, "popup");
    homeButton = screen::child(root, "home");
    nextButton = screen::child(root, "next_btn");
    moreGamesButton = screen::child(root, "apppromotionbtn");
    replayButton = screen::child(root, "replay");
    capture = screen::child(root, "capture");
    // Searched inside popup, not root. The cast yields null when the node is missing or is no
    // sprite, hence the checks before each use.
    popupText = dynamic_cast<engine::Sprite*>(screen::child(popup, "Text"));
    heart0 = screen::particleChild(root, "heart0");
    heart1 = screen::particleChild(root, "heart1");
    star = screen::particleChild(root, "star");
    // The particles are held back here and restarted one by one by showLevel.
    screen::stop(heart0);
    screen::stop(heart1);
    screen::stop(star);
}

void LevelUp::showLevel() {
    // Adding up the waits, heart0 bursts at 0.33 s, heart1 at 0.48 s, and the star, the
    // congratulation and the looping text follow at 1.48 s. Touches are accepted from that last
    // moment on.
    runAction(engine::Sequence::create(
        {call([this] {
             playEffect("sounds/when-sparkles-drop.mp3");
             screen::play(timeline, "ToyRewardGiven", false);
         }),
         wait(0.33), call([this] { screen::restart(heart0); }), wait(0.15),
         call([this] { screen::restart(heart1); }), wait(1.0), call([this] {
             screen::restart(star);
             playEffect("sounds/congratulation.mp3");
             screen::play(timeline, "TextAni", true);
             touchReady = true;
         })}));
}

engine::Node* LevelUp::returnAppppromotion() {
    if (moreGamesButton) moreGamesButton->setVisible(true);
    return moreGamesButton;
}

// The last level has no next one: hide next and show the closing text instead.
void LevelUp::returncapture() {
    // Hiding next also disarms it, because onTouchBegan tests its visibility before the hit.
    if (nextButton) nextButton->setVisible(false);
    if (popupText) popupText->setTexture("LevelUpReward/text2.png");
    if (capture) {
        capture->setVisible(false);
        capture->setOpacity(0);
        capture->setScale(0.0f);
    }
}

void LevelUp::runSceneNumber(int n) {
    // When there is no scene for n, the current one simply stays.
    if (engine::Scene* scene = screen::levelScene(n)) runScene(scene);
}

// The popup never claims a touch: the level beneath it sees every touch too. Listeners go before
// the next scene is built, so that its own survive.
bool LevelUp::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!touchReady) return false;
    const engine::Vec2 point = screen::layerPoint(this, touch);
    // Sounds for every touch once the popup is ready, even one that hits no button.
    playEffect("sounds/selection.mp3");
    if (hit(homeButton, point)) {
        screen::removeAllListeners();
        runScene(MainMenu::createScene());
    } else if (hit(replayButton, point)) {
        screen::removeAllListeners();
        // After level 3, replay loads 3 again and next loads 4.
        runSceneNumber(level);
    } else if (nextButton && nextButton->isVisible() && hit(nextButton, point)) {
        screen::removeAllListeners();
        runSceneNumber(level + 1);
    }
    // Stands outside the chain above, so it is tested whichever branch was taken.
    if (hit(moreGamesButton, point)) openMoreGames();
    return false;
}

void LevelUp::openMoreGames() {
    store()->getIntegerForKey("levelCount", 0);
    moreGamesOpen = true;
    overlay::openMoreGamesPage(this, *this, overlay::PollStart::AfterPage, [this] { moreappCheck(); });
}

// Passes itself as the step to repeat, with moreGamesOpen as the flag the poll works on.
void LevelUp::moreappCheck() { overlay::pollMoreGamesClose(this, moreGamesOpen, [this] { moreappCheck(); }); }

void LevelUp::returnnext() {
    // Hides home and replay; next is left as it is.
    if (homeButton) homeButton->setVisible(false);
    if (replayButton) replayButton->setVisible(false);
}

void LevelUp::removeNextBtn() {
    // Hides next alone, unlike returncapture, which also changes the text and hides the capture
    // node.
    if (nextButton) nextButton->setVisible(false);
}

void LevelUp::GameDoneBg() {
    // Swaps in the same closing text as returncapture but leaves all buttons in place.
    if (popupText) popupText->setTexture("LevelUpReward/text2.png");
}
