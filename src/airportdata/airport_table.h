#pragma once
// The airport table: ICAO and IATA code, position and elevation of every airport the simulator
// knows, read once per process from input/airports_msfs.xml and read-only afterwards. The start-up
// thread fills it before the main loop starts; readers need no lock.
//
// airports_msfs.xml: <airports> with one <airport code="" iata="" lat="" lon="" alt=""/> per
// airport (degrees, feet). airports_msfs_names.xml: <AirportNames> with <airport ICAO="" name=""/>.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "base/util/geodesy.h"

namespace zeb {

// One row of the airport table.
struct Airport {
    std::string code;  // ICAO code, as written in the file; "" when missing
    std::string iata;  // "" when missing
    double lat = 0;    // degrees
    double lon = 0;    // degrees
    double alt = 0;    // elevation, feet (read as a float)

    GeoPos pos() const { return {lat, lon}; }
    // "EHAM (AMS)", or the bare code without IATA code; "?" for an empty code.
    std::string icaoAndIata() const;
};

// Sorted by code once read.
extern std::vector<Airport> airportTable;
extern bool airportTableRead;
// ICAO code -> airport name; filled and emptied by the add-on airport scan.
extern std::unordered_map<std::string, std::string> airportNames;

// Reads input/airports_msfs.xml unless it has been read; true when the table holds an airport.
// A failure throws UserErrorException 88 with the reason; a later call reads again from an empty
// table.
bool gf_readAirports();
// Appends the row of one "airport" element; its alt, lat and lon must convert as numbers
// (std::invalid_argument or std::out_of_range otherwise).
void lf_readAirportRecord(pugi::xml_node element, const std::string& code);
// Adds the names of input/airports_msfs_names.xml (a code keeps its first name); logs the count;
// true when the map holds a name. Never throws for a missing or damaged file.
bool gf_readAirportNames();

// The first row whose code equals the text exactly.
std::optional<Airport> gf_findAirport(const std::string& code);
// The airport the position belongs to: the closest within 5 nm, or the neighbour found before it
// in table order when the neighbour's park file has a stand strictly closer to the position
// (whose file may be fetched from the server for that).
std::optional<Airport> gf_closestAirport(const GeoPos& position);
// Whether the path holds "-CODE-", as written or with the code's letters in lower case; never
// for an empty code.
bool lf_pathContainsCode(const std::string& path, const Airport& airport);

}  // namespace zeb
