#include "traffic/static_parking.h"

#include "base/config_params.h"
#include "base/message_line.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_choice.h"

namespace zeb {

void gf_adjustParking() {}

namespace {

void lf_enableParkingControls(bool on) {
    for (const GuiControl* c : std::initializer_list<const GuiControl*>{
             &PARK_FAKE, &PARK_SOFT, &WEEK, &INITIAL_LOAD_ONLY, &CUSTOM_MAX_PARK, &FLUSH_STATIC_BUTTON})
        c->enable(on);
}

}  // namespace

void gf_lockParkingControls() {
    staticParkingBusy.store(true);
    lf_enableParkingControls(false);
    gf_clearMessage();
}

void gf_unlockParkingControls() {
    staticParkingBusy.store(false);
    lf_enableParkingControls(true);
}

void lf_initialStaticParking() {}

bool gf_staticParkingPlanEmpty() {
    return true;
}

}  // namespace zeb
