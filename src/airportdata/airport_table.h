#pragma once
// The airport table: one row per airport of the simulator's world.
// Placeholder: only the row type is declared until the airport table itself is built.
#include <string>

namespace zeb {

// One row of the airport table.
struct Airport {
    std::string code;  // ICAO code
    std::string iata;
    double lat = 0;    // degrees
    double lon = 0;    // degrees
    double altFt = 0;  // feet
};

}  // namespace zeb
