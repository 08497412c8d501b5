// One run of the game owns a data folder's store at a time: an advisory lock (flock) on a file
// beside the store, taken when the store opens and held until it closes. The kernel drops it with
// the process, so a killed run leaves no stale lock. A run that cannot take it reads the store and
// never writes it: two runs writing one file would number their queued writes alike, and one's
// applier would write older values over the other's.
#pragma once
#include <string>

namespace engine::store_lock {

enum class Ownership { Owned, OwnedByAnotherRun, Unavailable };

class OwnerLock {
public:
    OwnerLock() = default;
    ~OwnerLock() { release(); }
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    // Takes the lock on `file` (created if need be) without waiting; when not owned, says why.
    Ownership take(const std::string& file, std::string* why);
    void release();

private:
    int fd_ = -1;
};

}  // namespace engine::store_lock
