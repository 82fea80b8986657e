/*
 * Makes an airport the current park airport and lets the candidate list be reordered or read
 * again. A re-read refills the list, puts the destination back in front and only then compares the
 * first entry's stand with the active one, so the order of these steps matters. The list and the
 * stand flags have a mutex each, taken here one after the other.
 */
#include "traffic/park_airport_choice.h"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "base/window_status.h"
#include "feed/traffic_reader.h"
#include "simlink/user_aircraft.h"
#include "traffic/park_airport_list.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_services.h"
#include "traffic/static_parking.h"

namespace zeb {

std::atomic<bool> staticParkingBusy{false};
std::string activeReservedStand;

namespace {

// Sets or clears the reserved flag of the stand with that id, if there is one.
void lf_markReserved(const std::string& id, bool reserved) {
    // activeReservedStand is empty when nothing is reserved, so callers may pass it unchecked.
    if (id.empty())
        return;
    std::lock_guard lock(standListMutex);
    for (Stand& s : standList)
        if (s.id == id)
            s.reserved = reserved;
}

}  // namespace

bool lf_setParkAirport(const std::string& icao) {
    const std::optional<Airport> airport = gf_findAirport(icao);
    // An unknown code returns before anything is changed, so the previous park airport stays in
    // force.
    if (!airport)
        return false;
    {
        std::lock_guard lock(parkAirportsMutex);
        parkAirport = *airport;
    }
    trafficReader.setParkAirport(airport->code, airport->pos());
    gf_setWindowText(&MainWindow::parkIcaoText, airport->icaoAndIata(), WindowRegion::ParkBand);
    gf_log(fmt::format("The park airport is {}", airport->icaoAndIata()));
    return true;
}

void gf_moveParkAirportToFront(const std::string& icao, GeoPos pos) {
    std::lock_guard lock(parkAirportsMutex);
    const auto it =
        std::find_if(parkAirports.begin(), parkAirports.end(), [&](const ParkAirport& p) { return p.icao == icao; });
    if (it != parkAirports.end()) {
        // The file is sorted by text and cannot record which entry is preferred, so a mere move
        // needs no writing.
        parkAirports.splice(parkAirports.begin(), parkAirports, it);
        return;
    }
    parkAirports.push_front({icao, "", pos, 0});
    // The lock must still be held here: gf_updateMyParkAirports takes none itself, and it writes
    // whichever entry is first.
    gf_updateMyParkAirports();
}

bool gf_checkParkAirportsAndStands(bool applyReservedStand, std::string& text) {
    if (!lf_readMyParkAirports())
        return false;
    // The refill is in file order: sort again at the next step, and keep the destination first.
    lastUserPos = {0, 0};
    if (const std::string destination = DESTINATION.value.get(); !destination.empty())
        if (const std::optional<Airport> airport = gf_findAirport(destination))
            gf_moveParkAirportToFront(airport->code, airport->pos());
    text.clear();
    std::string newStand;
    {
        std::lock_guard lock(parkAirportsMutex);
        if (!parkAirports.empty() && parkAirports.front().icao == parkAirport.code && !parkAirport.code.empty())
            newStand = parkAirports.front().reservedStand;
    }
    // An entry without a stand leaves the present reservation alone. With "D7" active and
    // "EHAM,D9" read for park airport EHAM, D7 loses its flag before D9 gets one.
    if (applyReservedStand && userOnGroundValid.load() && !staticParkingBusy.load() && !newStand.empty() &&
        lastUserStand.empty() && newStand != activeReservedStand) {
        text = fmt::format("reserved stand changed from \"{}\" to \"{}\"", activeReservedStand, newStand);
        lf_markReserved(activeReservedStand, false);
        activeReservedStand = newStand;
        gf_clearReservedStand();
        lf_markReserved(newStand, true);
    }
    if (text.empty())
        text = "park airports and stands are okay";
    return true;
}

}  // namespace zeb
