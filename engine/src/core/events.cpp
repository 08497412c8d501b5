/*
 * Keeps the registered listeners and delivers touches, keys and acceleration to them in a fixed
 * order. Each dispatch works on a retained snapshot of the ordered listeners and checks every one
 * again just before its handler, because handlers may add, remove or disable listeners. When a
 * touch begins it is either claimed by one-by-one listeners or marked unclaimed for the
 * all-at-once ones, and its later phases follow that decision until it ends or is cancelled.
 * Nothing is delivered while the dispatcher is disabled or a scene transition runs.
 */
#include "engine/events.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director.h"
#include "director_internal.h"

namespace engine {

namespace {

bool g_accelerometer = false;

using Snapshot = std::vector<RefPtr<EventListener>>;

// The copy holds a reference to each listener, so one removed by a handler stays valid memory
// until the dispatch is over; isLive() then keeps it from being called.
Snapshot retainAll(const std::vector<EventListener*>& listeners) {
    return Snapshot(listeners.begin(), listeners.end());
}

// Asks for the existing director only; Director::instance() would create one during teardown.
Scene* runningScene() {
    Director* d = core::liveDirector();
    return d ? d->getRunningScene() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- listeners

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerAcceleration* EventListenerAcceleration::create(std::function<void(Acceleration*, Event*)> cb) {
    auto* l = new EventListenerAcceleration();
    l->onAcceleration = std::move(cb);
    l->autorelease();
    return l;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* l = new EventListenerPhysicsContact();
    l->autorelease();
    return l;
}

void Device::setAccelerometerEnabled(bool on) { g_accelerometer = on; }
bool Device::isAccelerometerEnabled() { return g_accelerometer; }

// ---------------------------------------------------------------- registration

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener has one registration at a time. Adding it again is ignored, and its first node or
    // priority stays in force until it is removed.
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->registered_ = true;
    listener->retain();
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_) return;
    // An empty node_ is what marks a fixed-priority listener for orderedListeners() and isLive().
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->registered_ = true;
    listener->retain();
    listeners_.push_back(listener);
}

// The index must be valid. The listener leaves the list and its claims before the reference is
// given up, as release() may destroy it and, through what its handlers captured, lead back into
// this dispatcher.
void EventDispatcher::removeAt(size_t index) {
    EventListener* l = listeners_[index];
    listeners_.erase(listeners_.begin() + long(index));
    l->registered_ = false;
    std::erase_if(claims_, [l](const Claim& c) { return c.listener.get() == l; });
    l->release();  // a dispatch in progress holds its own reference
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) removeAt(size_t(it - listeners_.begin()));
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Going backwards keeps the indexes still to be visited in place after a removal. The bound is
    // tested again because a release inside removeAt() can remove further listeners and leave the
    // list shorter than i.
    for (size_t i = listeners_.size(); i-- > 0;)
        if (i < listeners_.size() && listeners_[i]->node_ == node) removeAt(i);
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

// Also drops listeners that merely name the node as owner_, such as fixed-priority ones, which
// removeEventListenersForTarget() leaves alone.
void EventDispatcher::onNodeDestroyed(Node* node) {
    for (size_t i = listeners_.size(); i-- > 0;)
        if (i < listeners_.size() && (listeners_[i]->node_ == node || listeners_[i]->owner_ == node)) removeAt(i);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    // The list is emptied before the first release, so a destructor that calls back finds nothing
    // left to remove. Touches under way stay in touches_, but with claims and unclaimed marks gone
    // their later phases reach no listener.
    all.swap(listeners_);
    claims_.clear();
    unclaimed_.clear();
    for (EventListener* l : all) {
        l->registered_ = false;
        l->release();
    }
}

size_t EventDispatcher::listenerCount() const { return listeners_.size(); }

// ---------------------------------------------------------------- ordering

bool EventDispatcher::isLive(const EventListener* l) const {
    // A listener tied to a node hears events only while that node is on stage; one without a node
    // needs only to be registered and enabled.
    return l->registered_ && l->enabled_ && (!l->node_ || l->node_->isRunning());
}

// An end that arrives during a fade is dropped like any other event. The touch then stays recorded
// until the same id begins again and dispatchTouchBegan() forgets it.
bool EventDispatcher::active() const {
    Director* d = core::liveDirector();
    return enabled_ && !(d && d->isInTransition());
}

// Negative priorities come first, then listeners tied to nodes, then priorities from 0 up.
// Listeners with priorities 5, -1 and 0 and one on a node are thus called as -1, node, 0, 5. The
// sorts are stable, so equal priorities keep their order of registration.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const {
    std::vector<EventListener*> before, graph, after;
    for (EventListener* l : listeners_) {
        if (l->type_ != type) continue;
        if (l->node_) graph.push_back(l);
        else if (l->fixedPriority_ < 0) before.push_back(l);
        else after.push_back(l);
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) { return a->fixedPriority_ < b->fixedPriority_; };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    std::vector<EventListener*> out = std::move(before);
    if (!graph.empty()) {
        // Front-most first: the drawing order of the running scene, hidden nodes included, reversed.
        std::unordered_map<const Node*, size_t> rank;
        const auto order = Node::drawOrder(runningScene(), false);
        rank.reserve(order.size());
        // Nodes drawn last get the smallest rank: of three nodes the back one gets 3 and the front
        // one 1, so sorting upwards puts the front first.
        for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = order.size() - i;
        std::vector<std::pair<size_t, EventListener*>> ranked;
        for (EventListener* l : graph) {
            auto it = rank.find(l->node_);
            // Listeners whose node is not part of the running scene are left out altogether.
            if (it != rank.end() && l->node_->isRunning()) ranked.emplace_back(it->second, l);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [r, l] : ranked) out.push_back(l);
    }
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

std::vector<EventListener*> EventDispatcher::orderedTouchListeners(EventListener::Type type) const {
    return orderedListeners(type);
}

// ---------------------------------------------------------------- touches

Touch* EventDispatcher::findTouch(int id) const {
    for (const auto& t : touches_)
        if (t->getID() == id) return t.get();
    return nullptr;
}

// All three records of a touch must go together; a leftover claim or mark would attach to the next
// touch that reuses the id.
void EventDispatcher::forgetTouch(int id) {
    std::erase_if(claims_, [id](const Claim& c) { return c.touchId == id; });
    std::erase(unclaimed_, id);
    std::erase_if(touches_, [id](const RefPtr<Touch>& t) { return t->getID() == id; });
}

// Returns whether some one-by-one listener claimed the touch; delivery to all-at-once listeners
// does not count.
bool EventDispatcher::dispatchTouchBegan(int id, Vec2 point) {
    if (!active()) return false;
    forgetTouch(id);  // a new beginning replaces a touch whose end never came
    RefPtr<Touch> touch(new Touch(id, point));
    touch->release();  // the RefPtr holds the only reference
    touches_.push_back(touch);
    ++dispatching_;

    bool claimed = false;
    for (auto& l : retainAll(orderedTouchListeners(EventListener::Type::TOUCH_ONE_BY_ONE))) {
        if (!isLive(l.get())) continue;
        auto* one = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!one->onTouchBegan) continue;
        Event event(Event::Type::TOUCH);
        event.setCurrentTarget(one->getAssociatedNode());
        // A handler that returns false declines the touch, gets none of its later phases, and the
        // next listener is asked.
        if (!one->onTouchBegan(touch.get(), &event)) continue;
        // The handler may have removed the listener (or every listener): such a claim is void.
        if (!one->isRegistered()) continue;
        claims_.push_back({id, l});
        claimed = true;
        // Claiming without swallowing lets the touch travel on. If the front listener claims it
        // and the second claims and swallows it, both receive its moves and its end, and a third
        // never hears of it.
        if (one->isSwallowTouches()) break;
    }
    if (!claimed) {
        // Recorded even if no all-at-once listener exists yet: the list is built anew for each
        // phase, so one added during the touch still gets the moves that follow.
        unclaimed_.push_back(id);
        const std::vector<Touch*> touches{touch.get()};
        for (auto& l : retainAll(orderedTouchListeners(EventListener::Type::TOUCH_ALL_AT_ONCE))) {
            auto* all = static_cast<EventListenerTouchAllAtOnce*>(l.get());
            if (!isLive(all) || !all->onTouchesBegan) continue;
            Event event(Event::Type::TOUCH);
            event.setCurrentTarget(all->getAssociatedNode());
            all->onTouchesBegan(touches, &event);
        }
    }
    --dispatching_;
    return claimed;
}

void EventDispatcher::dispatchTouchPhase(int id, Vec2 point, Phase phase) {
    if (!active()) return;
    RefPtr<Touch> touch(findTouch(id));
    // An id with no recorded beginning is ignored, for instance a touch that went down while the
    // dispatcher was inactive.
    if (!touch) return;
    touch->moveTo(point);
    // Claimers and the unclaimed mark are read out before forgetTouch() erases them below.
    Snapshot claimers;
    for (const Claim& c : claims_)
        if (c.touchId == id) claimers.push_back(c.listener);
    const bool toAllAtOnce = std::find(unclaimed_.begin(), unclaimed_.end(), id) != unclaimed_.end();
    // An ending touch is forgotten before its handlers run, so a handler that begins a touch with
    // the same id does not have the new one wiped afterwards. The local reference keeps the old
    // Touch alive for the calls.
    if (phase != Phase::MOVED) forgetTouch(id);
    ++dispatching_;

    // Claimers are called in the order they claimed, whatever has happened to the scene graph
    // since, and a swallowing claim does not cut this loop short.
    for (auto& l : claimers) {
        auto* one = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!isLive(one)) continue;
        auto& handler = phase == Phase::MOVED   ? one->onTouchMoved
                        : phase == Phase::ENDED ? one->onTouchEnded
                                                : one->onTouchCancelled;
        if (!handler) continue;
        Event event(Event::Type::TOUCH);
        event.setCurrentTarget(one->getAssociatedNode());
        handler(touch.get(), &event);
    }
    if (toAllAtOnce) {
        const std::vector<Touch*> touches{touch.get()};
        for (auto& l : retainAll(orderedTouchListeners(EventListener::Type::TOUCH_ALL_AT_ONCE))) {
            auto* all = static_cast<EventListenerTouchAllAtOnce*>(l.get());
            if (!isLive(all)) continue;
            auto& handler = phase == Phase::MOVED   ? all->onTouchesMoved
                            : phase == Phase::ENDED ? all->onTouchesEnded
                                                    : all->onTouchesCancelled;
            if (!handler) continue;
            Event event(Event::Type::TOUCH);
            event.setCurrentTarget(all->getAssociatedNode());
            handler(touches, &event);
        }
    }
    --dispatching_;
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 point) { dispatchTouchPhase(id, point, Phase::MOVED); }
void EventDispatcher::dispatchTouchEnded(int id, Vec2 point) { dispatchTouchPhase(id, point, Phase::ENDED); }
void EventDispatcher::dispatchTouchCancelled(int id, Vec2 point) {
    dispatchTouchPhase(id, point, Phase::CANCELLED);
}

// ---------------------------------------------------------------- keys, acceleration

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!active()) return;
    ++dispatching_;
    for (auto& l : retainAll(orderedListeners(EventListener::Type::KEYBOARD))) {
        auto* kb = static_cast<EventListenerKeyboard*>(l.get());
        if (!isLive(kb)) continue;
        // The reference points into the listener, which the snapshot keeps alive even if the
        // handler removes it.
        auto& handler = pressed ? kb->onKeyPressed : kb->onKeyReleased;
        if (!handler) continue;
        Event event(Event::Type::KEYBOARD);
        event.setCurrentTarget(kb->getAssociatedNode());
        handler(key, &event);
        // Stopping the event keeps the key from listeners further down the order, those on nodes
        // behind included.
        if (event.isStopped()) break;
    }
    --dispatching_;
}

void EventDispatcher::dispatchAcceleration(const Acceleration& a) {
    if (!active()) return;
    ++dispatching_;
    for (auto& l : retainAll(orderedListeners(EventListener::Type::ACCELERATION))) {
        auto* acc = static_cast<EventListenerAcceleration*>(l.get());
        if (!isLive(acc) || !acc->onAcceleration) continue;
        // Handlers receive a pointer they may write through; a fresh copy for each keeps one
        // listener's changes from the next.
        Acceleration copy = a;
        Event event(Event::Type::ACCELERATION);
        event.setCurrentTarget(acc->getAssociatedNode());
        acc->onAcceleration(&copy, &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
}

}  // namespace engine
