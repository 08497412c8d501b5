/*
 * Implements intrusive reference counting with a deferred release: autorelease() parks a pointer
 * in one process-wide pool, and drain() gives up one reference per entry.
 */
#include "engine/ref.h"

#include <algorithm>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() { ++refCount_; }

void Ref::release() {
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    // Releases can autorelease new objects; those wait for the next drain.
    std::vector<Ref*> batch;
    batch.swap(objects_);
    // An object added twice is released twice, so each autorelease() needs a reference of its own
    // to give up.
    for (Ref* object : batch) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
