#pragma once
// The park-airport list and my_park_airports.txt (airports/my_park_airports.txt): one airport a
// line, an ICAO code optionally followed by a comma and the user's reserved stand there
// ("EHAM" or "EHAM,D7"). The program writes it sorted, without repeated lines, CR LF line ends,
// through a temporary file that then replaces it.
#include <list>
#include <mutex>
#include <string>

#include "base/util/geodesy.h"

namespace zeb {

// One entry of the park-airport list.
struct ParkAirport {
    std::string icao;
    std::string reservedStand;  // the user's reserved stand at this airport; empty when none
    GeoPos pos;                 // copied from the airport table when the entry is made
    double distNm = 0;          // from the user aircraft; kept up to date by the park airport choice
};

// The park airports, the preferred one first, no two with the same icao. Every access to the
// list and every read or write of my_park_airports.txt holds parkAirportsMutex (main loop,
// start-up thread before the main loop, and the simulator link's user-stand store).
extern std::list<ParkAirport> parkAirports;
extern std::mutex parkAirportsMutex;

// Empties parkAirports and fills it from my_park_airports.txt, then from airports/my_thirdparty.
// False when a line names an airport missing from the airport table, or the folder could not be
// listed; true otherwise (also when the file is missing). Takes parkAirportsMutex.
bool lf_readMyParkAirports();
// One line of the file; clears readOk on an unknown airport. parkAirportsMutex held.
void lf_parseParkAirportLine(const std::string& line, bool& readOk);
// Whether an entry has exactly this icao. parkAirportsMutex held.
bool lf_hasParkAirport(const std::string& icao);
// Appends an entry for every airport file in airports/my_thirdparty (stems sorted; EDDM.txt and
// EDDM.xml give one entry; codes missing from the airport table give none). Throws the folder
// listing's errors. parkAirportsMutex held.
void lf_addThirdPartyParkAirports();

// Writes the first entry of parkAirports into my_park_airports.txt; called with
// parkAirportsMutex held. Does nothing when the list is empty.
void gf_updateMyParkAirports();
// When the line's first item equals the first entry's icao, replaces the line by "ICAO,STAND"
// and returns true.
bool lf_updateParkAirportLine(std::string& line);

// The user aircraft stands still at stand: when the first park airport is the current park
// airport (parkAirport) and its reserved stand differs, stand becomes its reserved stand and
// my_park_airports.txt is written. Takes parkAirportsMutex. The simulator link's thread.
void gf_reserveUserStand(const std::string& stand);

}  // namespace zeb
