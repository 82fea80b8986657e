#pragma once
// A loop clock whose sleeps move time on at once, for tests of the start-up, the traffic run,
// the main loop and the exit sequence in stepped time. Each sleep records its deadline and runs
// the test's hook (which may, for example, deliver a simulator second or request an exit).
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "shell/loop_clock.h"

namespace dvtn_test {

class SteppedClock : public zeb::LoopClock {
  public:
    SteppedClock() { zeb::gf_setLoopClock(this); }
    ~SteppedClock() override { zeb::gf_setLoopClock(nullptr); }

    time_point now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleepUntil(time_point t) override {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            if (t > now_)
                now_ = t;
            wakes_.push_back(now_);
            hook = onSleep;
        }
        if (hook)
            hook();
    }
    // Moves time on without a sleep (work that took that long).
    void spend(std::chrono::steady_clock::duration d) {
        std::lock_guard lock(mutex_);
        now_ += d;
    }
    std::vector<time_point> wakes() {
        std::lock_guard lock(mutex_);
        return wakes_;
    }
    time_point start() const { return start_; }

    // Runs after every sleep, on the sleeping thread.
    std::function<void()> onSleep;

  private:
    std::mutex mutex_;
    const time_point start_ = time_point{} + std::chrono::hours(1);
    time_point now_ = start_;
    std::vector<time_point> wakes_;
};

}  // namespace dvtn_test
