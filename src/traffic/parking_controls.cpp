/*
 * Switches the static-parking controls off and on together with the staticParkingBusy flag. The
 * flag changes before any control does, and calls are not counted, so one unlock ends any number
 * of locks.
 */
#include "traffic/parking_controls.h"

#include "base/config_params.h"
#include "base/message_line.h"
#include "base/window_status.h"
#include "traffic/park_airport_choice.h"

namespace zeb {

std::array<const GuiControl*, 9> gf_parkingControls() {
    return {&parking_percentage,  &INITIAL_LOAD_ONLY, &PARK_FAKE, &PARK_SOFT, &CUSTOM_MAX_PARK, &MAX_FIT_FL, &WEEK,
            &FLUSH_STATIC_BUTTON, &REREAD_BUTTON};
}

void gf_lockParkingControls() {
    staticParkingBusy.exchange(true);
    for (const GuiControl* c : gf_parkingControls())
        c->enable(false);
    gf_clearMessage();
    gf_invalidateRegion(WindowRegion::SettingsArea);
}

void lf_unlockParkingControls() {
    staticParkingBusy.exchange(false);
    mainWindow.minutesToRenewal.store(19);
    gf_invalidateRegion(WindowRegion::SettingsArea);
    // The same nine controls as gf_parkingControls in another order, so a control added to one
    // list belongs in the other too.
    const std::array<const GuiControl*, 9> order{
        &CUSTOM_MAX_PARK,     &parking_percentage, &INITIAL_LOAD_ONLY, &PARK_SOFT, &PARK_FAKE, &MAX_FIT_FL, &WEEK,
        &FLUSH_STATIC_BUTTON, &REREAD_BUTTON};
    for (const GuiControl* c : order)
        c->enable(true);
    gf_clearMessage();
    gf_invalidateRegion(WindowRegion::SettingsArea);
}

}  // namespace zeb
