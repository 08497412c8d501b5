/*
 * Builds the level selection and turns a touch into the next scene. The work is split over the
 * life of the screen: init loads the layout and pairs its boards with the level table, onEnter
 * lays the banner, buttons and finger trail on top, and the boards become live only after the
 * entry transition. The busy flag ties the touch handler to the overlay polls: while it is set,
 * new touches are refused. Home and the boards both leave through leaveTo.
 */
#include "shell/GamePlaySceneSelection.h"

#include <string>

#include "promotion/BigBannerPromotion.h"
#include "promotion/OverlayKit.h"
#include "promotion/exitMenu.h"
#include "promotion/OverlayPoll.h"
#include "levels/LevelTable.h"
#include "shell/MainMenu.h"
#include "shell/ScreenKit.h"

using overlay::hit;
using screen::call;
using screen::play;
using screen::wait;

namespace {

engine::UserDefault* store() { return engine::UserDefault::instance(); }

}  // namespace

engine::Scene* GamePlaySceneSelection::createScene() { return screen::sceneWith(create()); }

GamePlaySceneSelection* GamePlaySceneSelection::create() { return screen::initialised(new GamePlaySceneSelection()); }

GamePlaySceneSelection::~GamePlaySceneSelection() = default;

bool GamePlaySceneSelection::init() {
    if (!engine::Layer::init()) return false;
    setName("GamePlaySceneSelection");
    // Emptied before this screen loads its own nodes, so the purge cannot touch what the lines
    // below load.
    engine::TextureCache::instance().removeAllTextures();
    screen::registerIgnoredAccelerometer(this);
    touchListener = screen::listenToScreenTouches(this);
    store()->getBoolForKey("checkBanner", false);  // read and ignored, as on every screen
    screen::addBlackFrame(this);
    // Must come before loadBoards, which looks up every board inside selectionRoot.
    loadSelectionScene();
    loadBoards();
    return true;
}

void GamePlaySceneSelection::loadSelectionScene() {
    selectionRoot = engine::CSLoader::createNode("Selection.csb");
    addChild(selectionRoot, 0);
    selectionTimeline = screen::runTimeline(selectionRoot, "Selection.csb", true);
    moreGamesButton = screen::child(selectionRoot, "apppromotionbtn");
}

void GamePlaySceneSelection::loadBoards() {
    // Cleared first so that a repeated call does not list a board twice.
    boards.clear();
    for (const LevelConfig& level : levelTable()) {
        // Level 3 gives the node "select3" but the timeline file "Select3.csb". The capital
        // differs, which matters where file names are case-sensitive.
        const std::string n = std::to_string(level.number);
        Board board{.level = level.number, .node = screen::child(selectionRoot, "select" + n)};
        board.timeline = screen::runTimeline(board.node, "Select" + n + ".csb", true);
        // Stored with enabled still false, so a board ignores taps until
        // onEnterTransitionDidFinish.
        boards.push_back(board);
    }
}

void GamePlaySceneSelection::onEnter() {
    addSoundButton(32, 33, this);
    showSoundBtn();
    addChild(BigBannerPromotion::scene(1, 2), 31);
    loadBigBanner();
    // onTouchMoved uses the trail without a null check, so it has to exist before touches are
    // followed.
    fingerTrail = screen::createFingerTrail();
    screen::addFingerTrail(this, fingerTrail);
    addHomeButton();
    exitPopup = screen::addExitPopup(this);
    engine::Layer::onEnter();
}

void GamePlaySceneSelection::addHomeButton() {
    homeButton = overlay::addSprite(this, "homeButton", "home.png", {99, 33}, 1);
}

void GamePlaySceneSelection::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    play(selectionTimeline, "ani", true);
    // Builds a sequence step instead of playing at once. The animation name is captured as a bare
    // pointer, so pass a string literal, which is still there when the step runs.
    auto playOnBoards = [this](const char* animation, bool loop) {
        return call([this, animation, loop] {
            for (const Board& board : boards) play(board.timeline, animation, loop);
        });
    };
    // Timed from the end of the transition: sound and live boards at 0 s, "boardIn" once at 1 s,
    // looping "blink" at 3 s. Boards therefore accept taps before they have animated in.
    runAction(engine::Sequence::create(call([this] {
                                           playEffect("sounds/game-mode-choose.mp3");
                                           for (Board& board : boards) board.enabled = true;
                                       }),
                                       wait(1.0), playOnBoards("boardIn", false), wait(2.0),
                                       playOnBoards("blink", true)));
}

void GamePlaySceneSelection::loadBigBanner() {
    // Hands itself over as the step to repeat, so each further check comes back through this
    // method.
    overlay::pollBannerClose(this, busy, [this] { loadBigBanner(); }, [this] { stopAllEffect(); });
}

void GamePlaySceneSelection::moreappCheck() {
    overlay::pollMoreGamesClose(this, busy, [this] { moreappCheck(); });
}

bool GamePlaySceneSelection::onTouchBegan(engine::Touch* touch, engine::Event*) {
    engine::log(" __ %d  __ e = %d", store()->getBoolForKey("touchState", true) ? 1 : 0, busy ? 1 : 0);
    if (busy) return false;
    const engine::Vec2 point = screen::layerPoint(this, touch);
    screen::followFinger(fingerTrail, point);

    // The more-games button does not end the handler: home and the boards still see this touch.
    if (hit(moreGamesButton, point)) openMoreGames();
    // Home is tested before the boards and returns, so a point inside both goes home.
    if (hit(homeButton, point)) {
        leaveTo(&MainMenu::createScene);
        return false;
    }
    for (Board& board : boards) {
        if (board.enabled && hit(board.node, point)) {
            // The board and the whole screen are locked before leaving, so a second tap cannot
            // start another level.
            board.enabled = false;
            busy = true;
            leaveTo([n = board.level] { return screen::levelScene(n); });
            return false;
        }
    }
    return true;
}

void GamePlaySceneSelection::openMoreGames() {
    // From here on new touches are refused, until the poll's flag drops.
    busy = true;
    overlay::openMoreGamesPage(this, *this, overlay::PollStart::BeforePage, [this] { moreappCheck(); });
}

// Listeners and pending steps go first, so that nothing of this screen outlives it.
void GamePlaySceneSelection::leaveTo(const std::function<engine::Scene*()>& createNext) {
    // The order matters: createNext is called only at the end, so listeners registered by the new
    // scene are not removed with the old ones. The selection sound likewise starts after
    // stopAllEffect, which would otherwise cut it off.
    screen::removeAllListeners();
    stopAllActions();
    stopAllEffect();
    playEffect("sounds/selection.mp3");
    runScene(createNext());
}

void GamePlaySceneSelection::onTouchMoved(engine::Touch* touch, engine::Event*) {
    fingerTrail->setPosition(screen::layerPoint(this, touch));
}
void GamePlaySceneSelection::onTouchEnded(engine::Touch*, engine::Event*) { screen::stop(fingerTrail); }
// A cancelled touch counts as an ended one, so the trail does not keep running.
void GamePlaySceneSelection::onTouchCancelled(engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); }
void GamePlaySceneSelection::onAcceleration(engine::Acceleration*, engine::Event*) {}
