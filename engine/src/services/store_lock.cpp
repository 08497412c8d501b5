#include "store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::store_lock {

Ownership OwnerLock::take(const std::string& file, std::string* why) {
    release();
    // Close-on-exec: a program the game starts (a browser for a link) must not hold the lock on.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open its lock file " + file + ": " + std::strerror(errno);
        return Ownership::Unavailable;
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        *why = held ? "in use by another run of the game" : "cannot lock its lock file " + file + ": " + std::strerror(errno);
        ::close(fd);
        return held ? Ownership::OwnedByAnotherRun : Ownership::Unavailable;
    }
    fd_ = fd;
    return Ownership::Owned;
}

void OwnerLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
}

}  // namespace engine::store_lock
