#pragma once
// Buffered live aircraft and their spawning: when a buffered aircraft enters the simulator, how
// it is placed, how newer records change its identity, its ghosts, and the withdrawal of queued
// creations. (The LiveAc steps are declared in aircraft_records.h.)
#include <string>

namespace zeb {

// Removes the ghost of the aircraft with this callsign (its callsign followed by "_").
void lf_dropGhostOf(const std::string& callsign);
// The aircraft of which this callsign (ending in "_") is the ghost exists and is not leaving.
bool lf_ghostOriginalExists(const std::string& callsign);
// Withdraws the queued live creations with this callsign and erases their records; true when one
// was withdrawn. A caller that walks liveAcs notes the callsigns and cancels after its walk.
bool gf_cancelQueuedLiveAc(const std::string& callsign);

}  // namespace zeb
