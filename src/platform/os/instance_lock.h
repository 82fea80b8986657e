#pragma once
// The single-instance lock: a per-user lock file in the local data folder, locked with flock.
// A second process is refused while the first holds it; the kernel releases it when the holder
// ends, however it ends.
#include <filesystem>
#include <string_view>

namespace zeb::os {

enum class InstanceLockResult {
    Acquired,       // this object holds the lock now
    HeldElsewhere,  // another holder (normally another process) has it
    Failed,         // the lock file could not be created or opened (for example a link in its place)
};

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of the given name. The file is created when missing, never through a
    // symbolic link.
    InstanceLockResult acquire(std::string_view name);
    // Gives the lock up (also done by the destructor and by the end of the process).
    void release();
    bool held() const { return fd_ >= 0; }

    // The lock file of a name: <local data folder>/Dorvantine/<name, other characters than
    // letters, digits, '.', '-' and '_' as '_'>.lock.
    static std::filesystem::path lockFilePath(std::string_view name);

  private:
    int fd_ = -1;
};

}  // namespace zeb::os
