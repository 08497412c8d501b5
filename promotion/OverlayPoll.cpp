/*
 * Provides delayed actions, hit tests and the polling by which a host waits for an overlay to
 * close, and opens the more-games page with its poll.
 */
#include "promotion/OverlayPoll.h"

#include "promotion/GamePlay.h"
#include "shell/Music.h"

namespace overlay {

void runAfter(engine::Node* layer, double seconds, std::function<void()> fn) {
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                              engine::CallFunc::create(std::move(fn))));
}

void writeBoolAfter(engine::Node* layer, double seconds, const std::string& key, bool value) {
    // Key and value are captured by copy because the caller's string may be gone when the delay
    // ends.
    runAfter(layer, seconds, [key, value] { engine::UserDefault::instance()->setBoolForKey(key, value); });
}

bool hit(const engine::Node* node, engine::Vec2 point) {
    return node != nullptr && node->getBoundingBox().containsPoint(point);
}

bool visibleAndHit(const engine::Node* node, engine::Vec2 point) {
    return node != nullptr && node->isVisible() && hit(node, point);
}

void pollStep(engine::Node* host, const std::string& closeKey, const std::function<void()>& onClosed,
              std::function<void()> pollAgain) {
    if (engine::UserDefault::instance()->getBoolForKey(closeKey, false)) {
        // Runs before this function returns; flagPollStep relies on that, as its lambda refers to
        // its own parameters. Only pollAgain outlives the call.
        onClosed();
        return;
    }
    runAfter(host, kPollInterval, std::move(pollAgain));
}

void openMoreGamesPage(engine::Node* host, Music& sounds, PollStart order, const std::function<void()>& startPoll,
                       const std::function<void()>& afterSound) {
    // Comes before the selection sound, which it would otherwise cut off.
    sounds.stopAllEffect();
    sounds.playEffect("sounds/selection.mp3");
    if (afterSound) afterSound();
    // Must precede building the page, whose constructor sets the key to true when it finds no
    // close button.
    engine::UserDefault::instance()->setBoolForKey("MoreAppClick", false);
    if (order == PollStart::BeforePage) startPoll();
    host->addChild(GamePlay::scene(1, 2), 31);
    if (order == PollStart::AfterPage) startPoll();
}

}  // namespace overlay
