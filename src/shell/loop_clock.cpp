/*
 * Hands out the clock that the loops wait on and gives them a wait that an exit can cut short.
 * gf_loopClock falls back to the steady clock while the atomic pointer is null.
 */
#include "shell/loop_clock.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/exit_restart.h"

namespace zeb {

namespace {

class SteadyLoopClock : public LoopClock {
  public:
    time_point now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(time_point t) override { std::this_thread::sleep_until(t); }
};

SteadyLoopClock steadyClock;
std::atomic<LoopClock*> currentClock{nullptr};

}  // namespace

LoopClock& gf_loopClock() {
    LoopClock* c = currentClock.load();
    return c ? *c : steadyClock;
}

void gf_setLoopClock(LoopClock* clock) {
    currentClock.store(clock);
}

bool gf_exitRequested() {
    return exitingFlag.load() || userClosedFlag.load();
}

bool gf_sleepUnlessExit(std::chrono::steady_clock::duration d) {
    LoopClock& clock = gf_loopClock();
    const auto end = clock.now() + d;
    // The flags are tested before the time, so a wait of zero also returns false once an exit is
    // requested.
    while (!gf_exitRequested()) {
        const auto now = clock.now();
        if (now >= end)
            return true;
        // Taking the smaller value ends the last slice at end: a wait of 250 ms wakes at about
        // 100, 200 and 250 ms.
        clock.sleepUntil(std::min(end, now + std::chrono::milliseconds(100)));
    }
    return false;
}

}  // namespace zeb
