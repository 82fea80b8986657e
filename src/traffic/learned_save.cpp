#include "traffic/learned_save.h"

#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "base/log.h"

namespace zeb {

void lf_saveLearnedAirportFile() {
    gf_log(fmt::format("learned file of {} not saved (saving is not available yet)", parkAirport.code));
}

}  // namespace zeb
