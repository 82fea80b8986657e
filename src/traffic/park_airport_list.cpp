#include "traffic/park_airport_list.h"

#include <fmt/format.h>

#include "base/log.h"
#include "traffic/park_airport_choice.h"

namespace zeb {

std::list<ParkAirport> parkAirports;
std::mutex parkAirportsMutex;

void gf_updateMyParkAirports() {
    if (parkAirports.empty())
        return;
    gf_log(
        fmt::format("gf_updateMyParkAirports: {},{}", parkAirports.front().icao, parkAirports.front().reservedStand));
}

void gf_reserveUserStand(const std::string& stand) {
    std::lock_guard lock(parkAirportsMutex);
    if (parkAirports.empty() || parkAirports.front().icao != parkAirport.code)
        return;
    if (parkAirports.front().reservedStand == stand)
        return;
    parkAirports.front().reservedStand = stand;
    gf_updateMyParkAirports();
}

}  // namespace zeb
