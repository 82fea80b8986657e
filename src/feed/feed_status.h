#pragma once
// The feed's watchdog and its reset between traffic runs.
#include <atomic>

namespace zeb {

// Receiving has been shown for the feed since its last stall.
extern std::atomic<bool> trafficReceivingShown;
extern std::atomic<bool> weatherReceivingShown;

// Compares each reader's datagram count with the count at the last check: no new datagram
// turns its status to Stalled (every time), new ones turn it back to Receiving (once). Does
// nothing while the RealTraffic link is down. Called on the main loop thread.
void gf_checkFeedStatus();

// Returns the feed to its starting state for the next traffic run: no feed time, no collected
// callsigns, stop flags clear, the weather reader's counts 0, the latches set, QNH 1013.
void gf_resetFeedState();

}  // namespace zeb
