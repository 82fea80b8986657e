#pragma once
// The traffic manager's tick: the AI tick count of its 10 ms work and its copy of the user
// aircraft. (First version: only these two values, which the feed and the traffic run use.)
#include <atomic>
#include <cstdint>

#include "simlink/user_aircraft.h"

namespace zeb {

// Count of the traffic manager's ticks, one per 10 ms while the simulator runs; 0 at program
// start, never reset by a restart. Every due tick of a position report refers to it.
extern std::atomic<std::int32_t> aiTick;

// The traffic manager's copy of the user aircraft's data: written by the wait for the simulator
// and every 100 ticks from the simulator link's copy; read on the start-up and main loop thread.
extern UserAcData userAc;

}  // namespace zeb
