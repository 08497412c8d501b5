// Touches, keys and the event dispatcher: one-by-one touch listeners (front-most first, swallowing
// what they claim), all-at-once listeners (only unclaimed touches), keyboard, accelerometer and
// physics-contact listeners.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class Touch : public Ref {
public:
    Touch(int id, Vec2 location) : id_(id), location_(location), start_(location), previous_(location) {}
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }  // design space
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    void moveTo(Vec2 p) { previous_ = location_; location_ = p; }

private:
    int id_;
    Vec2 location_, start_, previous_;
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, ACCELERATION, CUSTOM };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return target_; }
    void setCurrentTarget(Node* n) { target_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* target_ = nullptr;
};

enum class KeyCode { KEY_NONE, KEY_ESCAPE, KEY_BACK = KEY_ESCAPE, KEY_BACKSPACE, KEY_ENTER, KEY_SPACE, KEY_OTHER };

struct Acceleration {
    double x = 0, y = 0, z = 0, timestamp = 0;
};

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, ACCELERATION, PHYSICS_CONTACT };
    Type getType() const { return type_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    // A node whose destruction also removes this listener (for fixed-priority listeners that call
    // into a node).
    void setOwner(Node* owner) { owner_ = owner; }
    Node* getOwner() const { return owner_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type t) : type_(t) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    Node* owner_ = nullptr;
    int fixedPriority_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool swallow_ = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerAcceleration : public EventListener {
public:
    static EventListenerAcceleration* create(std::function<void(Acceleration*, Event*)> cb);
    std::function<void(Acceleration*, Event*)> onAcceleration;

private:
    EventListenerAcceleration() : EventListener(Type::ACCELERATION) {}
};

class PhysicsContact;
class PhysicsContactPreSolve;
class PhysicsContactPostSolve;
class EventListenerPhysicsContact : public EventListener {
public:
    static EventListenerPhysicsContact* create();
    std::function<bool(PhysicsContact&)> onContactBegin;
    std::function<bool(PhysicsContact&, PhysicsContactPreSolve&)> onContactPreSolve;
    std::function<void(PhysicsContact&, const PhysicsContactPostSolve&)> onContactPostSolve;

private:
    EventListenerPhysicsContact() : EventListener(Type::PHYSICS_CONTACT) {}
};

class EventDispatcher {
public:
    // Priority follows the node's place in the drawing order (front-most first); the listener is
    // live while the node is running.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Fixed priorities: below 0 before every scene-graph listener, above 0 after them.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    size_t listenerCount() const;
    // While false (during a fade) nothing is dispatched.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

    // Input from the platform (design-space points). Returns true when a one-by-one listener
    // claimed the touch.
    bool dispatchTouchBegan(int id, Vec2 point);
    void dispatchTouchMoved(int id, Vec2 point);
    void dispatchTouchEnded(int id, Vec2 point);
    void dispatchTouchCancelled(int id, Vec2 point);
    void dispatchKey(KeyCode key, bool pressed);
    void dispatchAcceleration(const Acceleration& a);

    // Called by nodes as they die.
    void onNodeDestroyed(Node* node);
    ~EventDispatcher();

private:
    struct Claim {
        int touchId;
        RefPtr<EventListener> listener;
    };
    std::vector<EventListener*> orderedTouchListeners(EventListener::Type type) const;
    std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
    bool isLive(const EventListener* l) const;

    std::vector<EventListener*> listeners_;  // retained
    std::vector<Claim> claims_;
    std::vector<RefPtr<Touch>> touches_;
    std::vector<int> unclaimed_;  // touches that went to the all-at-once listeners
    int dispatching_ = 0;
    bool active() const;
    Touch* findTouch(int id) const;
    void forgetTouch(int id);
    void removeAt(size_t index);
    // A touch phase after the beginning: to the claimers, or to the all-at-once listeners.
    enum class Phase { MOVED, ENDED, CANCELLED };
    void dispatchTouchPhase(int id, Vec2 point, Phase phase);
    bool enabled_ = true;
};

class Device {
public:
    static void setAccelerometerEnabled(bool on);
    static bool isAccelerometerEnabled();
};

}  // namespace engine
