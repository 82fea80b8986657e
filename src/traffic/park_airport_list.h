#pragma once
// The park-airport list and my_park_airports.txt.
// Placeholder: the list and its mutex are declared; writing the file is not built yet.
#include <list>
#include <mutex>
#include <string>

#include "base/util/geodesy.h"

namespace zeb {

// One entry of the park-airport list.
struct ParkAirport {
    std::string icao;
    std::string reservedStand;  // the user's reserved stand at this airport; empty when none
    GeoPos pos;
    double distNm = 0;
};

// The park airports, the preferred one first. Every access holds parkAirportsMutex.
extern std::list<ParkAirport> parkAirports;
extern std::mutex parkAirportsMutex;

// Writes the first entry of parkAirports into my_park_airports.txt; called with
// parkAirportsMutex held and the list not empty. Placeholder: only logs the entry.
void gf_updateMyParkAirports();

// The user aircraft stands still at stand: when the first park airport is the current park
// airport (parkAirport) and its reserved stand differs, stand becomes its reserved stand and
// my_park_airports.txt is written. Takes parkAirportsMutex. The simulator link's thread.
void gf_reserveUserStand(const std::string& stand);

}  // namespace zeb

namespace zeb {

// Reads my_park_airports.txt into parkAirports (one ICAO code a line, optionally a comma and the
// reserved stand); false when the file is missing or holds no airport.
bool lf_readMyParkAirports();

// Puts that airport first in the park airport list; one not yet in the list is added and the
// list file saved. Main loop thread, or the start-up thread before the main loop runs.
void gf_moveParkAirportToFront(const std::string& icao, GeoPos pos);

// Re-reads my_park_airports.txt and applies a changed reserved stand; true with the message to
// show. (First version: re-reads the file and says so.)
bool gf_checkParkAirportsAndStands(bool fromReread, std::string& text);

}  // namespace zeb
