/*
 * Checks that stop signals reach a handler on a watcher thread which sleeps in between. Signals
 * are blocked first, then the watcher starts, and the test sends itself real signals. The handler
 * shares its thread id and call count through atomics, and the kernel's context switch counters
 * show whether the watcher woke.
 */
#include "platform/os/stop_signals.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

using zeb::os::StopSignals;
using namespace std::chrono_literals;

namespace {

// The context switches of one thread of this process so far.
long lf_switches(long tid) {
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/status");
    long n = 0;
    for (std::string line; std::getline(f, line);)
        if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
            n += std::stol(line.substr(line.find(':') + 1));
    return n;
}

// Polls for up to five seconds, so a lost signal fails the test instead of hanging it.
bool lf_waitFor(const std::atomic<int>& n, int value) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (n.load() < value && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    return n.load() >= value;
}

}  // namespace

TEST(StopSignals, EachSignalRunsTheHandlerAndTheWatcherSleepsMeanwhile) {
    StopSignals::block();
    StopSignals signals;
    std::atomic<int> calls{0};
    std::atomic<long> watcher{0};
    signals.start([&] {
        // Stored before the count goes up, so whoever sees calls at 1 can read a valid thread id.
        watcher = static_cast<long>(::syscall(SYS_gettid));
        ++calls;
    });
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(lf_waitFor(calls, 1));
    ::kill(::getpid(), SIGINT);
    ASSERT_TRUE(lf_waitFor(calls, 2));

    // With no signal coming the watcher does not wake.
    const long before = lf_switches(watcher);
    std::this_thread::sleep_for(500ms);
    // A thread that polled with a timeout would have been switched in and out during the half
    // second.
    EXPECT_EQ(lf_switches(watcher) - before, 0);

    signals.stop();
    EXPECT_EQ(calls.load(), 2);  // the stop's own wake-up is no stop request
}
