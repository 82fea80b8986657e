#include "traffic/park_airport_updates.h"

#include "airportdata/park_file_state.h"
#include "traffic/park_airport_choice.h"
#include "traffic/static_parking.h"

namespace zeb {

void gf_checkForParkAirportUpdates(bool) {}

void gf_dropParkAirport() {
    gf_removeAllStatics();
    parkAirportLoaded.store(false);
    apfSettingsChanged.store(false);
}

}  // namespace zeb
