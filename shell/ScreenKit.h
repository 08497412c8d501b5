// Small helpers the shell screens share: scene-file lookups that tolerate a broken asset, timelines
// parked and played by name, particles, hit tests and the screens' listeners. Delays and the
// overlay close-key poll are the promotion module's (promotion/OverlayPoll.h).
#pragma once
#include <functional>
#include <string>

#include "engine/csb.h"
#include "engine/engine.h"
#include "engine/particles.h"

namespace screen {

// The named child, or null when the parent or the child is missing (the loader has logged why).
engine::Node* child(engine::Node* parent, const std::string& name);
engine::ParticleSystem* particleChild(engine::Node* parent, const std::string& name);

// Loads the file's timeline and lets `node` run it; parked at frame 0 when asked.
engine::ActionTimeline* runTimeline(engine::Node* node, const std::string& file, bool park);
void play(engine::ActionTimeline* timeline, const std::string& animation, bool loop);

void restart(engine::ParticleSystem* particles);
void stop(engine::ParticleSystem* particles);

// A tap is on a node when the node's box in its parent's space holds the point in layer space.
bool hits(const engine::Node* node, engine::Vec2 layerPoint);
engine::Vec2 layerPoint(const engine::Node* layer, const engine::Touch* touch);

engine::FiniteTimeAction* call(std::function<void()> fn);
engine::FiniteTimeAction* wait(double seconds);
// The dark frame every menu and level lays over its content, top-left at the screen's top-left.
void addBlackFrame(engine::Node* layer);
void registerTouchListener(engine::Node* layer, engine::EventListenerTouchOneByOne*& listener,
                           std::function<bool(engine::Touch*, engine::Event*)> began,
                           std::function<void(engine::Touch*, engine::Event*)> moved,
                           std::function<void(engine::Touch*, engine::Event*)> ended,
                           std::function<void(engine::Touch*, engine::Event*)> cancelled);
// The screens ignore tilt but register for it as their engine expects.
void registerIgnoredAccelerometer(engine::Node* layer);
void removeAllListeners();
engine::ParticleSystem* createFingerTrail();

}  // namespace screen
