#pragma once
// The clock and the sleeps of the start-up thread, the traffic run and the main loop. The
// program uses the steady clock; tests put a stepped clock in its place, whose sleeps move time
// on at once.
#include <chrono>

namespace zeb {

class LoopClock {
  public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~LoopClock() = default;
    virtual time_point now() = 0;
    // Returns once now() has reached t (at once when it has already).
    virtual void sleepUntil(time_point t) = 0;
    void sleepFor(std::chrono::steady_clock::duration d) { sleepUntil(now() + d); }
};

// The clock in use; the steady clock unless a test set another.
LoopClock& gf_loopClock();
// Puts a clock in place (null: the steady clock again). The clock must outlive its use.
void gf_setLoopClock(LoopClock* clock);

// Sleeps for d in slices of at most 100 ms; returns false as soon as an exit or restart was
// requested (exitingFlag or userClosedFlag), true after the whole time.
bool gf_sleepUnlessExit(std::chrono::steady_clock::duration d);

// exitingFlag or userClosedFlag is set.
bool gf_exitRequested();

}  // namespace zeb
