// Intrusive reference counting with an autorelease pool that the director drains once a frame.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    void retain();
    void release();      // deletes the object when the count reaches zero
    Ref* autorelease();  // one release at the next pool drain
    uint32_t getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

public:
    virtual ~Ref();

private:
    uint32_t refCount_ = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    void drain();  // releases every object added since the last drain
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
};

// Owning smart pointer over Ref (retain on copy, release on destruction).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) { std::swap(p_, o.p_); return *this; }
    ~RefPtr() { if (p_) p_->release(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// Factory helper: `new T(args)`, `init(...)`-less construction handed to the pool.
template <class T, class... A>
T* makeAutoreleased(A&&... args) {
    T* p = new T(std::forward<A>(args)...);
    p->autorelease();
    return p;
}

// Factory helper for the classes built in two steps: a freshly allocated object's `init(args)` runs;
// on success the pool takes it, otherwise it is deleted and null comes back. An init that throws (a
// strict run stopping) leaves the half-built object to the pool, which frees it with the rest.
template <class T, class... A>
T* initialised(T* fresh, A&&... args) {
    bool built = false;
    try {
        built = fresh->init(std::forward<A>(args)...);
    } catch (...) {
        fresh->autorelease();
        throw;
    }
    if (!built) {
        delete fresh;
        return nullptr;
    }
    fresh->autorelease();
    return fresh;
}

}  // namespace engine
