#pragma once
// The timer resolution around the program's short-period loops. The home platform raises the
// system timer resolution to 1 ms while the 10 ms main loop and the 1 ms dispatch loop run; here
// the counterpart is the calling thread's timer slack, lowered to 1 microsecond for the lifetime
// of a TimerPeriod, so that its sleeps end on time.

namespace zeb::os {

// Raises the resolution of the calling thread's sleeps for the lifetime of the object.
class TimerPeriod {
  public:
    explicit TimerPeriod(unsigned milliseconds);
    ~TimerPeriod();
    TimerPeriod(const TimerPeriod&) = delete;
    TimerPeriod& operator=(const TimerPeriod&) = delete;

  private:
    long previousSlackNs_ = -1;
};

}  // namespace zeb::os
