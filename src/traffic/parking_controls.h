#pragma once
// The window's static-parking controls are locked while the static parking is computed, so the
// user cannot change its settings half way (main loop thread).
#include <array>

#include "base/parameters.h"

namespace zeb {

// Sets staticParkingBusy, disables the nine static-parking controls (parking_percentage,
// INITIAL_LOAD_ONLY, PARK_FAKE, PARK_SOFT, CUSTOM_MAX_PARK, MAX_FIT_FL, WEEK, "Flush static",
// "Re-read"), clears the message line and repaints the parking status.
void gf_lockParkingControls();
// Clears staticParkingBusy, shows 19 minutes until the next renewal, enables the nine controls
// again, clears the message line and repaints the parking status.
void lf_unlockParkingControls();

// The nine controls, in the order the lock disables them.
std::array<const GuiControl*, 9> gf_parkingControls();

}  // namespace zeb
