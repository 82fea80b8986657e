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
