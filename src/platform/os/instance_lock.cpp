/*
 * Holds an exclusive flock on a file named after the lock for as long as its descriptor stays
 * open, so fd_ is both the lock and the sign of holding it. Releasing leaves the file on disk; its
 * mere existence says nothing about a holder.
 */
#include "platform/os/instance_lock.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/os/user_folders.h"

namespace zeb::os {

std::filesystem::path InstanceLock::lockFilePath(std::string_view name) {
    std::string file;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        // Different names can share one lock: "a b" and "a_b" both give "a_b.lock".
        file += plain ? c : '_';
    }
    return localDataFolder() / "Dorvantine" / (file + ".lock");
}

InstanceLock::~InstanceLock() {
    release();
}

InstanceLockResult InstanceLock::acquire(std::string_view name) {
    // An object holds one lock at most; the former one is gone even if this attempt fails.
    release();
    const std::filesystem::path path = lockFilePath(name);
    std::error_code ec;
    // The result is not looked at, because a missing folder makes the open below fail.
    std::filesystem::create_directories(path.parent_path(), ec);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return InstanceLockResult::Failed;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Read before close, which may change errno.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? InstanceLockResult::HeldElsewhere : InstanceLockResult::Failed;
    }
    fd_ = fd;
    return InstanceLockResult::Acquired;
}

void InstanceLock::release() {
    if (fd_ < 0)
        return;
    ::close(fd_);  // closing the only descriptor of the open file releases the flock
    fd_ = -1;
}

}  // namespace zeb::os
