#pragma once
// The system timer resolution around the program's short-period loops. The home platform needs
// it raised to 1 ms while the 10 ms main loop and the 1 ms dispatch loop run; here the sleeps
// are already that precise, so both calls do nothing.

namespace zeb::os {

inline void beginTimerPeriod(unsigned /*milliseconds*/) {}
inline void endTimerPeriod(unsigned /*milliseconds*/) {}

// Raises the resolution for the lifetime of the object.
class TimerPeriod {
  public:
    explicit TimerPeriod(unsigned milliseconds) : ms_(milliseconds) { beginTimerPeriod(ms_); }
    ~TimerPeriod() { endTimerPeriod(ms_); }
    TimerPeriod(const TimerPeriod&) = delete;
    TimerPeriod& operator=(const TimerPeriod&) = delete;

  private:
    unsigned ms_;
};

}  // namespace zeb::os
