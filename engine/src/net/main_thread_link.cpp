/*
 * Carries functions from worker threads to the director's queue through a shared link that can be
 * cut. The first currentMainThread call makes the link and registers a reset handler that cuts and
 * drops it, so a later call builds a new one while workers may still hold the old.
 */
#include "main_thread_link.h"

#include <mutex>

#include "engine/director.h"
#include "engine/platform.h"

namespace engine::net {

class MainThreadLink {
public:
    explicit MainThreadLink(MainThreadQueue* queue) : queue_(queue) {}
    void post(std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Posting under the mutex means cut() cannot return while a worker is still using the
        // queue.
        if (queue_) queue_->post(std::move(fn));
    }
    void cut() {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_ = nullptr;
    }

private:
    std::mutex mutex_;
    MainThreadQueue* queue_;
};

namespace {

std::shared_ptr<MainThreadLink> g_link;  // main thread only

}  // namespace

std::shared_ptr<MainThreadLink> currentMainThread() {
    if (!g_link) {
        g_link = std::make_shared<MainThreadLink>(&Director::instance()->getMainThreadQueue());
        static bool resetRegistered = false;
        if (!resetRegistered) {
            resetRegistered = true;
            Platform::instance().onProcessReset([] {
                if (g_link) g_link->cut();
                g_link.reset();
            });
        }
    }
    return g_link;
}

void postToMainThread(const std::shared_ptr<MainThreadLink>& link, std::function<void()> fn) {
    link->post(std::move(fn));
}

}  // namespace engine::net
