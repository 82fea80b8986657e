#pragma once
// The state of the park airport that other threads read while the traffic manager changes it.
// (parkAirport and parkAirportLoaded are in airportdata/park_file_state.h.)
#include <atomic>

#include "airportdata/park_file_state.h"

namespace zeb {

// The static parking is being computed or created; while it is set the window's parking
// controls are disabled and its parking label reads "Airport parking active".
extern std::atomic<bool> staticParkingBusy;

}  // namespace zeb
