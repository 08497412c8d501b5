/*
 * Holds the building and closing steps that the promotion pages share. A page is made by loading
 * its scene file, binding the timeline of the same file to the loaded root and starting the first
 * animation. The other helpers record a close, swap in downloaded pictures, restore advertising
 * and touches, and turn touch sets into a single point.
 */
#include "promotion/OverlayKit.h"

#include "promotion/OverlayPoll.h"
#include "promotion/Root.h"

namespace overlay {

namespace {
// Long enough for the page's leaving animation to be under way before the host's button works.
constexpr double kSceneTouchBackDelay = 0.5;
}  // namespace

engine::Node* addCentredScene(engine::Node* layer, const std::string& file, float globalZOrder) {
    engine::Node* root = engine::CSLoader::createNode(file);
    // With the anchor at 0.5, 0.5 the middle of the scene lands on this point, the centre of a 960
    // by 640 area.
    root->setPosition(480, 320);
    root->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    root->setGlobalZOrder(globalZOrder);
    layer->addChild(root, 0);
    return root;
}

engine::ActionTimeline* runParkedTimeline(engine::Node* root, const std::string& file) {
    engine::ActionTimeline* timeline = engine::CSLoader::createTimeline(file);
    // The timeline is attached to root before a frame is chosen, because the frame is applied to
    // the nodes of its target.
    root->runAction(timeline);
    timeline->gotoFrameAndPause(0);
    return timeline;
}

PromotionPage addPromotionPage(engine::Node* layer, const std::string& file, const std::string& firstAnimation) {
    PromotionPage page;
    page.root = addCentredScene(layer, file, kPromotionPageGlobalZ);
    page.timeline = runParkedTimeline(page.root, file);
    page.timeline->play(firstAnimation, false);
    return page;
}

bool closeButtonOrClosed(const engine::Node* closeButton, const std::string& closeKey, const std::string& overlay,
                         const std::string& why) {
    if (closeButton) return true;
    engine::logWarn(engine::Log::kGameTag, "%s has no close button (%s): counted as closed at once", overlay.c_str(),
                    why.c_str());
    // Same signal as a real close tap, so the host's poll needs no special case.
    engine::UserDefault::instance()->setBoolForKey(closeKey, true);
    return false;
}

// A null node or one that is not a sprite fails the cast and is left alone.
void showStoredPicture(engine::Node* node, const std::string& pathKey) {
    // A download that went wrong (missing, damaged, too large) leaves the scene file's stand-in.
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node))
        sprite->setTextureIfReadable(engine::UserDefault::instance()->getStringForKey(pathKey, ""));
}

void askForAdvertisingAgain() {
    Root::instance()->loadAds(1);
    Root::instance()->showAds(1);
}

// The delayed write is an action of the page: if the page leaves the scene within the half second,
// "touchState" is not written.
void giveSceneTouchBackAfterClose(engine::Node* page) {
    writeBoolAfter(page, kSceneTouchBackDelay, "touchState", true);
}

// An empty set leaves point unchanged, so callers must return on false instead of testing an old
// position.
bool firstTouchIn(const std::vector<engine::Touch*>& touches, const engine::Node* space, engine::Vec2& point) {
    if (touches.empty()) return false;
    point = space->convertToNodeSpace(touches.front()->getLocation());
    return true;
}

void noteFirstTouch(const std::vector<engine::Touch*>& touches, engine::Vec2& point) {
    if (!touches.empty()) point = touches.front()->getLocation();
}

engine::Sprite* addSprite(engine::Node* parent, const std::string& name, const std::string& file, engine::Vec2 at,
                          int z) {
    auto* sprite = engine::Sprite::create(file);
    sprite->setName(name);
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

}  // namespace overlay
