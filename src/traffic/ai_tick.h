#pragma once
// The traffic manager's tick: the AI tick count of its 10 ms work, its copy of the user aircraft,
// the work of one tick in its fixed order, and the arithmetic of tick counts.
#include <atomic>
#include <cstdint>
#include <string>

#include "simlink/user_aircraft.h"

namespace zeb {

// Count of the traffic manager's ticks, one per 10 ms while the simulator runs; 0 at program
// start, never reset by a restart. Every due tick of a position report refers to it.
extern std::atomic<std::int32_t> aiTick;

// The traffic manager's copy of the user aircraft's data: written by the wait for the simulator
// and every 100 ticks from the simulator link's copy; read on the start-up and main loop thread.
extern UserAcData userAc;

// Tick counts wrap: a sum wraps through 32 unsigned bits, and two ticks are compared by their
// signed difference, so that a due tick just past the wrap still counts as later.
inline std::int32_t gf_tickAdd(std::int32_t tick, std::int32_t ticks) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(tick) + static_cast<std::uint32_t>(ticks));
}
// later - earlier, as a signed count.
inline std::int32_t gf_tickDiff(std::int32_t later, std::int32_t earlier) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
}
// a is before b.
inline bool gf_tickBefore(std::int32_t a, std::int32_t b) {
    return gf_tickDiff(a, b) < 0;
}

// One tick while the simulator runs (main loop thread): the simulator results, every live
// aircraft, one removal every 10 and one creation every 50 ticks, at most two traffic records,
// one creation request, the range scan every 20 ticks and the user's position every 100. A
// standard exception is logged "gf_updateAI: ..." and ends only this tick; the tick counts.
void gf_updateAI();
// Every live aircraft's update, the erasure of the flagged ones, and the swap of the position
// buffers.
void lf_updateAllLiveAc();
// Withdraws the queued static creations with exactly this callsign and erases their records;
// true when one was withdrawn.
bool lf_cancelQueuedStatic(const std::string& callsign);
// The radius in metres of the range scan: the lateral range, widened to reach every live aircraft
// whose creation waits for its object. Only the scan finds a new object, and the range can shrink
// between an aircraft's acceptance and its creation (the automatic range once the user is found on
// the ground): an object beyond the scan would never be seen, never configured, never removed.
// At most the simulator's limit of 200 km.
std::uint32_t lf_rangeScanMetres();

}  // namespace zeb
