#pragma once
// The main loop's clocks that other threads read: the simulator-second count of the traffic run
// and the week slot of the program's "now".
#include <atomic>
#include <cstdint>

#include "base/util/clocks.h"

namespace zeb {

// Simulator seconds since the main loop started ("s"); reset daily and by a restart. Written by
// the main loop thread, read by the window's parking commands.
extern std::atomic<std::uint32_t> secondCounter;

// The week slot of the current time as the traffic manager sees it; refreshed by the main loop
// once a second (every 100 ticks while the simulator does not run).
extern std::atomic<DaySlot> currentDaySlot;

}  // namespace zeb
