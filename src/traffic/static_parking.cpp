/*
 * Static parking as no-ops: nothing is planned, and the plan reports empty.
 */
#include "traffic/static_parking.h"

#include "base/config_params.h"
#include "traffic/aircraft_records.h"

namespace zeb {

void gf_adjustParking() {}

void lf_initialStaticParking() {}

bool gf_staticParkingPlanEmpty() {
    return true;
}

}  // namespace zeb
