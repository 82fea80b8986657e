#pragma once
// Choosing the park airport from the park-airport list, and the window's Re-read and
// DESTINATION services on that list. (parkAirport and parkAirportLoaded are in
// airportdata/park_file_state.h; the periodic step is in traffic/park_airport_updates.h.)
#include <atomic>
#include <string>

#include "airportdata/park_file_state.h"
#include "base/util/geodesy.h"

namespace zeb {

// The static parking is being computed or created; while it is set the window's parking
// controls are disabled and its parking label reads "Airport parking active".
extern std::atomic<bool> staticParkingBusy;
// The stand id reserved for the user aircraft at the current park airport, "" when none or when
// the park file has no such stand (main loop thread).
extern std::string activeReservedStand;

// Makes the airport with this code the park airport (under parkAirportsMutex) and gives the
// traffic reader its code; false when the airport table has no such code. Main loop thread.
bool lf_setParkAirport(const std::string& icao);

// A new destination: an entry of the list with this code moves to the front (the file is not
// written); otherwise a new entry is put first and written into my_park_airports.txt. Main loop
// thread, or the start-up thread before the main loop runs.
void gf_moveParkAirportToFront(const std::string& icao, GeoPos pos);

// The Re-read request: reads my_park_airports.txt again (false when that fails, its messages
// shown) and, with applyReservedStand, takes over a reserved stand changed in the file while the
// user stands at none; true with the message to show. Main loop thread.
bool gf_checkParkAirportsAndStands(bool applyReservedStand, std::string& text);

}  // namespace zeb
