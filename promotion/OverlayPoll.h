// What the promotion overlays and their hosts share: delayed store writes on the writer's own
// layer, the bounding-box hit test and the host's close-key poll step.
#pragma once
#include <functional>
#include <string>

#include "engine/csb.h"
#include "engine/engine.h"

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

}  // namespace overlay
