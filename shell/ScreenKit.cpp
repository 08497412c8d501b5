/*
 * Wraps engine calls that the screens repeat: lookups, timelines, particles, listeners and
 * overlays. A failed lookup gives null, and the timeline and particle start and stop helpers
 * accept null, so calls can be chained without checks and a missing asset costs one animation. The
 * finger trail is the exception and must exist. Nothing is kept here between calls; what is
 * created is handed to a node, a scene or the event dispatcher.
 */
#include "shell/ScreenKit.h"

#include "levels/LevelTable.h"
#include "promotion/exitMenu.h"

namespace screen {

engine::Scene* sceneWith(engine::Node* layer) {
    auto* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::Node* child(engine::Node* parent, const std::string& name) {
    return parent ? engine::requireChild(parent, name) : nullptr;
}

engine::ParticleSystem* particleChild(engine::Node* parent, const std::string& name) {
    engine::Node* node = child(parent, name);
    auto* particles = dynamic_cast<engine::ParticleSystem*>(node);
    // Logged just for a child of the wrong type; a missing one gives a null node and stays silent
    // here. A non-null node also implies a non-null parent, so its name can be read.
    if (node && !particles) engine::logError("%s is not a particle system in %s", name.c_str(), parent->getName().c_str());
    return particles;
}

// The node runs the timeline, so the returned pointer is borrowed and should not be used once the
// node has stopped its actions or is gone.
engine::ActionTimeline* runTimeline(engine::Node* node, const std::string& file, bool park) {
    if (!node) return nullptr;
    engine::ActionTimeline* timeline = engine::CSLoader::createTimeline(file);
    if (!timeline) return nullptr;
    node->runAction(timeline);
    if (park) timeline->gotoFrameAndPause(0);
    return timeline;
}

void play(engine::ActionTimeline* timeline, const std::string& animation, bool loop) {
    if (timeline) timeline->play(animation, loop);
}

void restart(engine::ParticleSystem* particles) {
    if (particles) particles->resetSystem();
}

void stop(engine::ParticleSystem* particles) {
    if (particles) particles->stopSystem();
}

// Touches arrive in world coordinates. Converting them lets the result be compared with the
// positions of the layer's children even if the layer is moved or scaled.
engine::Vec2 layerPoint(const engine::Node* layer, const engine::Touch* touch) {
    return layer->convertToNodeSpace(touch->getLocation());
}

engine::FiniteTimeAction* call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }
engine::FiniteTimeAction* wait(double seconds) { return engine::DelayTime::create(seconds); }

void addBlackFrame(engine::Node* layer) {
    auto* frame = engine::Sprite::create("black.png");
    frame->setName("black");
    // An anchor of (0, 1) puts the picture's top-left corner at the given point, so it hangs down
    // from y = 640.
    frame->setAnchorPoint(engine::Vec2(0, 1));
    frame->setScale(1.0f);
    frame->setPosition(engine::Vec2(0, 640));
    layer->addChild(frame, 30);
}

engine::EventListenerTouchOneByOne* listenOneByOne(engine::Node* layer, TouchBegan began, TouchStep moved,
                                                   TouchStep ended, TouchStep cancelled) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = std::move(began);
    listener->onTouchMoved = std::move(moved);
    listener->onTouchEnded = std::move(ended);
    listener->onTouchCancelled = std::move(cancelled);
    // Scene-graph priority ties the listener to the layer: it goes when the layer is destroyed,
    // and nodes drawn in front get the touch first.
    engine::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return listener;
}

void registerIgnoredAccelerometer(engine::Node* layer) {
    engine::Device::setAccelerometerEnabled(true);
    auto* listener = engine::EventListenerAcceleration::create([](engine::Acceleration*, engine::Event*) {});
    engine::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
}

// Clears the listeners of every live node, not just the caller's, so a screen to be shown next
// must register its own after this call.
void removeAllListeners() { engine::Director::instance()->getEventDispatcher()->removeAllEventListeners(); }

engine::ParticleSystem* createFingerTrail() {
    auto* trail = engine::ParticleSystem::create("particles/moveParticle.plist");
    trail->setName("fingerTrail");
    return trail;
}

void addFingerTrail(engine::Node* layer, engine::ParticleSystem* trail) {
    // The middle of a 960 x 640 screen.
    trail->setPosition(engine::Vec2(480, 320));
    layer->addChild(trail, 6);
    // A new system emits on its own, so it is stopped here and stays quiet until followFinger
    // restarts it.
    stop(trail);
}

// Moved before the restart, so that new particles start under the finger.
void followFinger(engine::ParticleSystem* trail, engine::Vec2 point) {
    trail->setPosition(point);
    restart(trail);
}

// Scans the table and builds just the matching level; each call makes a new scene.
engine::Scene* levelScene(int n) {
    for (const LevelConfig& level : levelTable())
        if (level.number == n) return level.createScene();
    return nullptr;
}

exitMenu* addExitPopup(engine::Layer* host) {
    exitMenu* popup = exitMenu::createExitMenu(nullptr, host);
    if (popup) {
        // The local order 30 equals that of the black frame, so the global order is what lifts the
        // popup above it whichever was added first.
        popup->setGlobalZOrder(10);
        host->addChild(popup, 30);
    }
    return popup;
}

}  // namespace screen
