#pragma once
// Live aircraft update, systems and removal as the shell calls them. (The per-aircraft update
// LiveAc::updateLiveAc and the settings are declared in aircraft_records.h; the conflict checks
// with the user aircraft and the statics are in stand_claims.h.)
#include <cstdint>
#include <string>

#include "base/util/clocks.h"
#include "traffic/aircraft_records.h"

namespace zeb {

// Takes every live aircraft out of the simulator (on a lost RealTraffic link and at exit): those
// in the simulator leave with removeFromSim; queued creations are withdrawn, and one already on
// its way is removed as soon as its object exists.
void gf_removeAllLiveAc();

}  // namespace zeb
