// The way from the network threads back to the main thread. Workers hold a link, not the queue: a
// process reset cuts the link before the director (and its queue) goes, so a late transfer posts
// nothing into a queue that no longer exists.
#pragma once
#include <functional>
#include <memory>

namespace engine::net {

class MainThreadLink;

// The link to the running director's queue (main thread only).
std::shared_ptr<MainThreadLink> currentMainThread();
// Any thread; dropped when the link was cut.
void postToMainThread(const std::shared_ptr<MainThreadLink>& link, std::function<void()> fn);

}  // namespace engine::net
