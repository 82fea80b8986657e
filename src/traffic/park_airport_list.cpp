#include "traffic/park_airport_list.h"

#include <fmt/format.h>

#include "base/log.h"

namespace zeb {

std::list<ParkAirport> parkAirports;
std::mutex parkAirportsMutex;

void gf_updateMyParkAirports() {
    if (parkAirports.empty())
        return;
    gf_log(
        fmt::format("gf_updateMyParkAirports: {},{}", parkAirports.front().icao, parkAirports.front().reservedStand));
}

}  // namespace zeb
