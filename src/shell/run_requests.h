#pragma once
// The work the window hands over to the main loop and to the next start-up thread: one atomic
// request flag each, set by the GUI thread (with an exchange) and cleared by the thread that
// carries it out, plus the destination typed into the window.
#include <atomic>
#include <optional>
#include <string>

#include "base/util/geodesy.h"

namespace zeb {

// Main loop, in either state of the simulator.
extern std::atomic<bool> destinationRequest;   // pendingDestination waits
extern std::atomic<bool> applyMaxLiveRequest;  // gf_applyMaxLive
extern std::atomic<bool> autoRangeRequest;     // gf_autoRange
extern std::atomic<bool> navLightsRequest;     // NAV_LIGHTS_WHILE_PARKED to the parked aircraft
// Main loop, in its seconds and timed steps.
extern std::atomic<bool> rereadRequest;          // Re-read button
extern std::atomic<bool> flushStaticRequest;     // Flush static button
extern std::atomic<bool> parkingRefreshRequest;  // renewal of the static parking
extern std::atomic<bool> findCallsignRequest;    // CALLSIGN_2_OBJECTID typed
extern std::atomic<bool> blockCallsignRequest;   // BLOCK_CALLSIGN typed or unblocked
extern std::atomic<bool> clearNoLiveryRequest;   // forget the aircraft without a livery
// The start-up thread of the next restart.
extern std::atomic<bool> liveryResetRequest;     // clear the livery index
extern std::atomic<bool> simSwitchResetRequest;  // the simulator was switched

// A destination typed into the window, for the main loop to move to the front of the park
// airport list.
struct PendingDestination {
    std::string icao;
    GeoPos pos;
};
// Stores the destination (replacing one not yet taken), then sets destinationRequest.
void gf_handOverDestination(const PendingDestination& destination);
// Takes the stored destination; empty when none waits.
std::optional<PendingDestination> gf_takePendingDestination();

// A restart clears the main loop's hand-over requests; the start-up's requests and the
// button requests stay.
void gf_clearLoopRequests();

}  // namespace zeb
