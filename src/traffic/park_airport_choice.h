#pragma once
// The state of the park airport that other threads read while the traffic manager changes it.
#include <atomic>

#include "airportdata/airport_table.h"

namespace zeb {

// The park airport's park file has been read (its stands are loaded); cleared when the traffic
// manager leaves the park airport. Written on the main loop thread, read anywhere.
extern std::atomic<bool> parkAirportLoaded;

// The static parking is being computed or created; while it is set the window's parking
// controls are disabled and its parking label reads "Airport parking active".
extern std::atomic<bool> staticParkingBusy;

// The current park airport; an empty code means there is none. Changed on the main loop thread
// under parkAirportsMutex (traffic/park_airport_list.h), so that the simulator link thread can
// compare its code with the park-airport list while holding that mutex.
// (Placeholder: the choice of the park airport itself is not built yet.)
extern Airport parkAirport;

}  // namespace zeb
