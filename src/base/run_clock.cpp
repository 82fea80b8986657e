/*
 * Defines the clocks shared between threads, atomic so reads need no lock.
 */
#include "base/run_clock.h"

namespace zeb {

std::atomic<std::uint32_t> secondCounter{0};
std::atomic<DaySlot> currentDaySlot{DaySlot{}};

}  // namespace zeb
