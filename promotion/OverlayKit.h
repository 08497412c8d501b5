// How the promotion overlays build themselves: full-screen scene files centred on the screen with
// their timeline parked, pictures downloaded by the promotion fetcher, and the touch listeners.
// The banner and the more-games page are one kind of page (all-at-once touches, a close tap that
// only writes a close key) and share the most here.
#pragma once
#include <string>
#include <vector>

#include "engine/csb.h"
#include "engine/engine.h"

namespace overlay {

// The promotion pages draw above every node of their host; the exit popup draws above them.
constexpr float kPromotionPageGlobalZ = 3;

// Hands a freshly built overlay to the engine's reference counting.
template <class Overlay>
Overlay* autoreleased(Overlay* overlay) {
    overlay->autorelease();
    return overlay;
}

// The two-step factory of every overlay (create, init, deleted on failure, autoreleased).
using engine::initialised;

// How the banner and the more-games page build themselves: the engine layer's initialisation
// (whatever it answers, the page is built), their all-at-once listener, then their content.
template <class Page>
void buildPromotionPage(Page* page, const std::string& name) {
    page->setName(name);
    (void)page->engine::Layer::init();
    page->createAllListener();
    page->initGame();
}

// Loads a full-screen scene file centred on the screen at the given global z-order, at z-order 0.
engine::Node* addCentredScene(engine::Node* layer, const std::string& file, float globalZOrder);
// The file's timeline, run by `root` and parked at frame 0.
engine::ActionTimeline* runParkedTimeline(engine::Node* root, const std::string& file);

struct PromotionPage {
    engine::Node* root = nullptr;
    engine::ActionTimeline* timeline = nullptr;
};
// A promotion page's scene file on `layer`, its timeline parked and then playing `firstAnimation`.
PromotionPage addPromotionPage(engine::Node* layer, const std::string& file, const std::string& firstAnimation);

// An overlay whose close button could not be built would keep its host waiting for good (hosts
// learn of a close only through its key): it counts as closed at once, and says why. False then.
bool closeButtonOrClosed(const engine::Node* closeButton, const std::string& closeKey, const std::string& overlay,
                         const std::string& why);

// Shows the downloaded picture whose local path is stored under `pathKey` on a sprite node.
void showStoredPicture(engine::Node* node, const std::string& pathKey);

// A page hides the advertising while it is open; its close asks for it again.
void askForAdvertisingAgain();
// The scene-touch flag comes back a moment after a page's close tap, once the page is leaving.
void giveSceneTouchBackAfterClose(engine::Node* page);

// The first touch of a set, in `space`'s coordinates; false for an empty set.
bool firstTouchIn(const std::vector<engine::Touch*>& touches, const engine::Node* space, engine::Vec2& point);
// Notes where the first touch of a set is, as the pages do on touch moved and ended.
void noteFirstTouch(const std::vector<engine::Touch*>& touches, engine::Vec2& point);

// An all-at-once listener calling the overlay's four touch handlers, tied to the overlay.
template <class Overlay>
void listenToAllTouches(Overlay* overlay) {
    using Touches = std::vector<engine::Touch*>;
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [overlay](const Touches& t, engine::Event* e) { overlay->onTouchesBegan(t, e); };
    listener->onTouchesMoved = [overlay](const Touches& t, engine::Event* e) { overlay->onTouchesMoved(t, e); };
    listener->onTouchesEnded = [overlay](const Touches& t, engine::Event* e) { overlay->onTouchesEnded(t, e); };
    listener->onTouchesCancelled = [overlay](const Touches& t, engine::Event* e) { overlay->onTouchesCancelled(t, e); };
    engine::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, overlay);
}

// A one-by-one, swallowing listener calling the overlay's touch-began handler, tied to the overlay.
// The popups' handlers never claim, so nothing is swallowed and the host beneath hears every touch.
template <class Overlay>
engine::EventListenerTouchOneByOne* listenToTouchesBegan(Overlay* overlay) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [overlay](engine::Touch* t, engine::Event* e) { return overlay->onTouchBegan(t, e); };
    engine::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, overlay);
    return listener;
}

// A sprite of `file` named `name` at `at`, added to `parent` at z-order `z`.
engine::Sprite* addSprite(engine::Node* parent, const std::string& name, const std::string& file, engine::Vec2 at,
                          int z);

}  // namespace overlay
