#pragma once
// Small questions asked of an airport park file outside its full reading.
#include <string>

#include "airportdata/airport_table.h"
#include "base/util/geodesy.h"

namespace zeb {

// The file's "publisher"; "" when it cannot be loaded or names none.
std::string gf_apfPublisher(const std::string& path);

// The distance in nm from the position to the nearest stand of the airport's park file (fetched
// into airport.xml when it lies on the server), that stand's id into standId; 100 when no stand
// is closer or there is no usable file.
double gf_readDestApfForClosestStand(const Airport& airport, const GeoPos& position, std::string& standId);

// "" when the file names its maker (or is not a file of publisher "unknown"); otherwise what is
// missing: "manufacturer=..., creator=...", or "\"PATH\" not found".
std::string gf_checkApfMaker(const std::string& path);

// Whether the server's stock file of the airport suits learning without live traffic: it has a
// quality factor of 0 or more and no "WEEK" of 0..17.
bool gf_isStockApfSuitable(const std::string& icao);

}  // namespace zeb
