#include "shell/program_entry.h"

#include <cstdio>
#include <exception>

#include "platform/os/instance_lock.h"
#include "shell/log.h"

namespace zeb {

namespace {
// The single-instance lock stands for the whole process: it is never given up, the end of the
// process releases it.
os::InstanceLock& lf_instanceLock() {
    static os::InstanceLock lock;
    return lock;
}
}  // namespace

int gf_programMain(int, char**) {
    // A second instance ends at once, before it touches Log.txt.
    if (lf_instanceLock().acquire(instanceLockName) == os::InstanceLockResult::HeldElsewhere) return -1;
    try {
        gf_openLog();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    gf_closeLog();
    return 0;
}

}  // namespace zeb
