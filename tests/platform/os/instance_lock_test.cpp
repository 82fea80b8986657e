/*
 * Checks a lock that one process at a time can hold under a name, backed by a file in the local
 * data folder. A forked child plays the other process and reports through its exit status or a
 * pipe. The parent then checks what it can acquire itself.
 */
#include "platform/os/instance_lock.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include "support/test_folder.h"

namespace fs = std::filesystem;
using zeb::os::InstanceLock;
using zeb::os::InstanceLockResult;

namespace {
// The backslash and both dollar signs become underscores in the file name, which gives
// Local__Test_.lock.
constexpr char lockName[] = "Local\\$Test$";

// Tries the lock in a second process; its exit status is the result.
InstanceLockResult lf_tryInChild() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // _exit skips destructors and exit handlers, so the copied test program does not run on in
        // the child; the lock goes with the process.
        InstanceLock lock;
        ::_exit(static_cast<int>(lock.acquire(lockName)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit status carries eight bits, so the enum values must stay within 0 to 255.
    return static_cast<InstanceLockResult>(WEXITSTATUS(status));
}
}  // namespace

using InstanceLockTest = dvtn_test::FolderTest;

TEST_F(InstanceLockTest, ASecondProcessIsRefusedUntilTheFirstGivesUp) {
    InstanceLock lock;
    ASSERT_EQ(lock.acquire(lockName), InstanceLockResult::Acquired);
    EXPECT_EQ(InstanceLock::lockFilePath(lockName), folder.localAppData() / "Dorvantine" / "Local__Test_.lock");
    EXPECT_TRUE(fs::exists(InstanceLock::lockFilePath(lockName)));
    EXPECT_EQ(lf_tryInChild(), InstanceLockResult::HeldElsewhere);
    lock.release();
    EXPECT_EQ(lf_tryInChild(), InstanceLockResult::Acquired);
}

TEST_F(InstanceLockTest, TheEndOfTheHoldingProcessReleasesTheLock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        InstanceLock lock;
        const char result = lock.acquire(lockName) == InstanceLockResult::Acquired ? 'y' : 'n';
        [[maybe_unused]] auto n = ::write(ready[1], &result, 1);
        for (;;)
            ::pause();  // holds the lock until killed
    }
    char result = 0;
    // Blocks until the child has tried the lock, so the attempt below cannot come first.
    ASSERT_EQ(::read(ready[0], &result, 1), 1);
    ASSERT_EQ(result, 'y');
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(lockName), InstanceLockResult::HeldElsewhere);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // waitpid has returned, so the holder is gone; the object refused above can try again.
    EXPECT_EQ(lock.acquire(lockName), InstanceLockResult::Acquired);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(InstanceLockTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    const fs::path path = InstanceLock::lockFilePath(lockName);
    fs::create_directories(path.parent_path());
    // The link's target does not exist, so opening through it with creation would make
    // "elsewhere".
    fs::create_symlink(folder.path() / "elsewhere", path);
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(lockName), InstanceLockResult::Failed);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(fs::exists(folder.path() / "elsewhere"));
}
