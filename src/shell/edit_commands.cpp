#include "shell/edit_commands.h"

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/message_line.h"
#include "shell/run_requests.h"
#include "traffic/park_airport_list.h"

namespace zeb {

void lf_setDestination(const std::string& icao, const Airport& airport, bool direct) {
    DESTINATION.setValue(icao);
    gf_refreshStringEdit(DESTINATION);
    gf_showMessage(fmt::format("New destination: {}", icao), true);
    const GeoPos pos{airport.lat, airport.lon};
    if (direct)
        gf_moveParkAirportToFront(icao, pos);
    else
        gf_handOverDestination({icao, pos});
    REREAD_BUTTON.enable(false);
}

}  // namespace zeb
