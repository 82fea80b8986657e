#pragma once
// What the takeoff and landing of a live aircraft ask of their tables and of the simulator. The
// takeoff, flare and touch-down themselves are LiveAc members (aircraft_records.h).
#include <cstdint>

namespace zeb {

// The speed (kt) at which an aircraft of that category rotates; std::out_of_range for a category
// outside 0..5.
double gf_takeoffSpeed(std::int32_t category);

// Sets the object's spoilers handle and both throttle levers (percent) directly under
// simConnectMutex; nothing without a connection, while the link is in error, or for the user.
void gf_sendEngineLevers(std::uint32_t objectId, double spoilersPct, double leverPct);

}  // namespace zeb
