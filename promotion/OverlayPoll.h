// What the promotion overlays and their hosts share: delayed store writes on the writer's own
// layer, the bounding-box hit test, the host's close-key poll step and the opening of the
// more-games page.
#pragma once
#include <functional>
#include <string>

#include "engine/csb.h"
#include "engine/engine.h"

class Music;

namespace overlay {

// How often a waiting host reads an overlay's close key again.
constexpr double kPollInterval = 2.0;

// Runs `fn` on `layer` after `seconds` (wait, then call-back); leaving the scene drops it.
void runAfter(engine::Node* layer, double seconds, std::function<void()> fn);
// Writes a stored bool after `seconds`, as an action of `layer`.
void writeBoolAfter(engine::Node* layer, double seconds, const std::string& key, bool value);

// The node is live for a tap at `point` (in its parent's space): present, visible, boxed around it.
bool visibleAndHit(const engine::Node* node, engine::Vec2 point);
// The same without looking at visibility: a hidden node is still reachable where it stands.
bool hit(const engine::Node* node, engine::Vec2 point);

// One poll step of a host waiting for an overlay: reads `closeKey` (default false); when true runs
// `onClosed`, otherwise runs `pollAgain` on `host` after 2 s. Hosts pass their own poll member as
// `pollAgain`, so each scheduled step is again the host's own operation.
void pollStep(engine::Node* host, const std::string& closeKey, const std::function<void()>& onClosed,
              std::function<void()> pollAgain);

// A poll step of a host that keeps a flag while it waits (its busy flag; the level-end popup's
// more-games flag): hosts that `setFlag` set it at every step; when the key reads true the flag is
// cleared and the host's own `alsoOnClosed` steps follow.
template <class Flag>
void flagPollStep(engine::Node* host, const std::string& closeKey, Flag& waiting, bool setFlag,
                  std::function<void()> pollAgain, const std::function<void()>& alsoOnClosed = {}) {
    if (setFlag) waiting = Flag(1);
    pollStep(
        host, closeKey,
        [&waiting, &alsoOnClosed] {
            waiting = Flag(0);
            if (alsoOnClosed) alsoOnClosed();
        },
        std::move(pollAgain));
}

// The banner's close key "BigBannerCross", with the host's busy flag set at every step.
template <class Flag>
void pollBannerClose(engine::Node* host, Flag& busy, std::function<void()> pollAgain,
                     const std::function<void()>& alsoOnClosed = {}) {
    flagPollStep(host, "BigBannerCross", busy, true, std::move(pollAgain), alsoOnClosed);
}

// The more-games page's close key "MoreAppClick"; the page's opener has set the flag.
template <class Flag>
void pollMoreGamesClose(engine::Node* host, Flag& waiting, std::function<void()> pollAgain) {
    flagPollStep(host, "MoreAppClick", waiting, false, std::move(pollAgain));
}

// When a host starts its more-games poll: before it adds the page (the level selection and the
// levels, which set their busy flag first) or after (the main menu, whose poll sets it, and the
// level-end popup). The first read comes before the page can be tapped either way.
enum class PollStart { BeforePage, AfterPage };

// Opens the more-games page over `host`, whose sounds are `sounds`: every effect stopped, the
// selection sound, the host's `afterSound` steps (the main menu disarms its buttons), "MoreAppClick"
// written false, then the page added at z-order 31 and `startPoll` called, in the host's order.
void openMoreGamesPage(engine::Node* host, Music& sounds, PollStart order, const std::function<void()>& startPoll,
                       const std::function<void()>& afterSound = {});

}  // namespace overlay
