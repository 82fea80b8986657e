/*
 * Sets the calling thread's timer slack to 1000 ns and restores the former value on destruction;
 * slack belongs to a thread, so both must happen on the same one.
 */
#include "platform/os/timer_resolution.h"

#include <sys/prctl.h>

namespace zeb::os {

TimerPeriod::TimerPeriod(unsigned) {
    const int previous = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (previous >= 0 && prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0) == 0)
        previousSlackNs_ = previous;
}

TimerPeriod::~TimerPeriod() {
    if (previousSlackNs_ >= 0)
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previousSlackNs_), 0, 0, 0);
}

}  // namespace zeb::os
