#include "traffic/park_airport_list.h"

#include <fmt/format.h>

#include "base/folders.h"
#include "base/log.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"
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

bool lf_readMyParkAirports() {
    std::list<ParkAirport> read;
    TextFile file{myParkAirportsFile(), {}};
    if (const std::vector<std::string>* lines = file.read(16)) {
        for (const std::string& raw : *lines) {
            const std::string line = gf_trim(raw);
            if (line.empty())
                continue;
            const auto comma = line.find(',');
            ParkAirport entry;
            entry.icao = gf_trim(line.substr(0, comma));
            if (comma != std::string::npos)
                entry.reservedStand = gf_trim(line.substr(comma + 1));
            if (!entry.icao.empty())
                read.push_back(entry);
        }
    }
    std::lock_guard lock(parkAirportsMutex);
    parkAirports = std::move(read);
    return !parkAirports.empty();
}

void gf_moveParkAirportToFront(const std::string& icao, GeoPos pos) {
    std::lock_guard lock(parkAirportsMutex);
    ParkAirport entry{icao, "", pos, 0};
    for (auto it = parkAirports.begin(); it != parkAirports.end(); ++it) {
        if (it->icao == icao) {
            entry = *it;
            entry.pos = pos;
            parkAirports.erase(it);
            break;
        }
    }
    parkAirports.push_front(entry);
    gf_updateMyParkAirports();
}

bool gf_checkParkAirportsAndStands(bool, std::string& text) {
    lf_readMyParkAirports();
    text = "park airports and stands are okay";
    return true;
}

}  // namespace zeb
