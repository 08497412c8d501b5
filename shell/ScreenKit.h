// Small helpers the shell screens share: building a screen layer and its scene, scene-file lookups
// that tolerate a broken asset, timelines parked and played by name, particles, the finger trail,
// the screens' listeners and the exit popup they host. Delays, hit tests and the overlay close-key
// poll are the promotion module's (promotion/OverlayPoll.h).
#pragma once
#include <functional>
#include <string>

#include "engine/csb.h"
#include "engine/engine.h"
#include "engine/particles.h"

class exitMenu;

namespace screen {

// The two-step factory of every screen (create, init, deleted on failure, autoreleased).
using engine::initialised;

// An empty scene (no physics) holding the layer, or nothing when the layer failed to build.
engine::Scene* sceneWith(engine::Node* layer);

// The named child, or null when the parent or the child is missing (the loader has logged why).
engine::Node* child(engine::Node* parent, const std::string& name);
engine::ParticleSystem* particleChild(engine::Node* parent, const std::string& name);

// Loads the file's timeline and lets `node` run it; parked at frame 0 when asked.
engine::ActionTimeline* runTimeline(engine::Node* node, const std::string& file, bool park);
void play(engine::ActionTimeline* timeline, const std::string& animation, bool loop);

void restart(engine::ParticleSystem* particles);
void stop(engine::ParticleSystem* particles);

engine::Vec2 layerPoint(const engine::Node* layer, const engine::Touch* touch);

engine::FiniteTimeAction* call(std::function<void()> fn);
engine::FiniteTimeAction* wait(double seconds);

// The dark frame every menu and level lays over its content, top-left at the screen's top-left.
void addBlackFrame(engine::Node* layer);

using TouchBegan = std::function<bool(engine::Touch*, engine::Event*)>;
using TouchStep = std::function<void(engine::Touch*, engine::Event*)>;
// A one-by-one listener that swallows what it claims, at the layer's scene-graph priority.
// Handlers left empty are not called.
engine::EventListenerTouchOneByOne* listenOneByOne(engine::Node* layer, TouchBegan began, TouchStep moved = {},
                                                   TouchStep ended = {}, TouchStep cancelled = {});

// The same, calling the screen's own four touch handlers.
template <class Screen>
engine::EventListenerTouchOneByOne* listenToScreenTouches(Screen* screen) {
    return listenOneByOne(
        screen, [screen](engine::Touch* t, engine::Event* e) { return screen->onTouchBegan(t, e); },
        [screen](engine::Touch* t, engine::Event* e) { screen->onTouchMoved(t, e); },
        [screen](engine::Touch* t, engine::Event* e) { screen->onTouchEnded(t, e); },
        [screen](engine::Touch* t, engine::Event* e) { screen->onTouchCancelled(t, e); });
}

// The screens ignore tilt but register for it as their engine expects.
void registerIgnoredAccelerometer(engine::Node* layer);
void removeAllListeners();

engine::ParticleSystem* createFingerTrail();
// Parked in the middle of the screen until the first touch.
void addFingerTrail(engine::Node* layer, engine::ParticleSystem* trail);
void followFinger(engine::ParticleSystem* trail, engine::Vec2 point);

// Level n's scene, as the level table makes it; null for a number the table lacks.
engine::Scene* levelScene(int n);

// The back key's popup over a host screen, in front of every overlay the host opens.
exitMenu* addExitPopup(engine::Layer* host);

}  // namespace screen
