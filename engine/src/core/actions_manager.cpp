#include "engine/actions.h"

namespace engine {

// An entry keeps its target and actions alive while they run, so that a call-back may stop,
// remove or release anything (its own node included) without pulling the ground from under the
// step in progress. Stopped actions are only released by purge(), outside of any step, and only
// the entries that hold some are visited: stopping one node's actions costs what that node holds.
struct ActionManager::Entry {
    struct Record {
        Action* action;
        uint64_t generation;  // the frame in which it was added
        bool live;
    };
    Node* target = nullptr;
    std::vector<Record> records;
    size_t liveCount = 0;
    bool paused = false;
    bool dirty = false;  // listed in dirty_
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    updating_ = false;
    removeAll();
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : &*it->second;
}

ActionManager::Entry* ActionManager::findOrAdd(Node* target, bool paused) {
    if (Entry* e = find(target)) return e;
    target->retain();
    auto it = entries_.emplace(entries_.end());
    it->target = target;
    it->paused = paused;
    byTarget_.emplace(target, it);
    return &*it;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = findOrAdd(target, paused);
    for (const auto& r : e->records)
        if (r.action == action && r.live) return;
    action->retain();
    e->records.push_back({action, generation_, true});
    ++e->liveCount;
    action->startWithTarget(target);
}

void ActionManager::stopRecord(Entry* e, size_t index) {
    auto& r = e->records[index];
    if (!r.live) return;
    r.live = false;
    --e->liveCount;
    if (!e->dirty) {
        e->dirty = true;
        dirty_.push_back(e);
    }
    r.action->stop();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->records.size(); ++i) stopRecord(e, i);
    purge();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* e = find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->records.size(); ++i)
        if (e->records[i].action == action) stopRecord(e, i);
    purge();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->records.size(); ++i) {
        if (e->records[i].live && e->records[i].action->getTag() == tag) {
            stopRecord(e, i);
            break;
        }
    }
    purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = find(target);
    if (!e) return nullptr;
    for (const auto& r : e->records)
        if (r.live && r.action->getTag() == tag) return r.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    return e ? e->liveCount : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::beginFrame() {
    ++generation_;
    frameMarked_ = true;
}

void ActionManager::update(double dt) {
    if (!frameMarked_) ++generation_;
    frameMarked_ = false;
    const uint64_t current = generation_;
    updating_ = true;
    // Entries and records may be appended by call-backs; list iterators and record indexes stay
    // valid, and those new ones carry the current generation, so they wait for the next frame.
    for (Entry& entry : entries_) {
        Entry* e = &entry;
        for (size_t j = 0; j < e->records.size() && !e->paused; ++j) {
            if (!e->records[j].live || e->records[j].generation >= current) continue;
            Action* action = e->records[j].action;
            action->step(dt);
            if (e->records[j].live && action->isDone()) stopRecord(e, j);
        }
    }
    updating_ = false;
    purge();
}

void ActionManager::removeAll() {
    for (Entry& e : entries_)
        for (size_t i = 0; i < e.records.size(); ++i) stopRecord(&e, i);
    purge();
}

void ActionManager::purge() {
    if (updating_ || purging_ || dirty_.empty()) return;
    purging_ = true;
    std::vector<Ref*> released;
    for (Entry* e : dirty_) {
        e->dirty = false;
        for (const auto& r : e->records)
            if (!r.live) released.push_back(r.action);
        std::erase_if(e->records, [](const Entry::Record& r) { return !r.live; });
        if (e->records.empty()) {
            released.push_back(e->target);
            auto it = byTarget_.find(e->target);
            entries_.erase(it->second);
            byTarget_.erase(it);
        }
    }
    dirty_.clear();
    purging_ = false;
    // Releasing may destroy nodes, whose destructors come back here: the structures are already
    // consistent.
    for (Ref* r : released) r->release();
}

}  // namespace engine
