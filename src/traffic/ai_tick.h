#pragma once
// The traffic manager's tick: the AI tick count of its 10 ms work.
// (First version: only the counter, which the feed reads.)
#include <atomic>
#include <cstdint>

namespace zeb {

// Count of the traffic manager's ticks, one per 10 ms while the simulator runs; 0 at program
// start, never reset by a restart. Every due tick of a position report refers to it.
extern std::atomic<std::int32_t> aiTick;

}  // namespace zeb
