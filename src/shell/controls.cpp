/*
 * Creates the controls of the settings area and carries out what a click on them means. A command
 * enters through lf_HandleWMCOMMAND, which deals with three buttons by their ids and offers other
 * ids to a chain of check boxes. The effects are mostly indirect: a handler sets atomic request
 * flags, enables or disables related fields, shows or clears the message line, or asks for a
 * restart. The settings area is marked for repainting after each command.
 */
#include "shell/controls.h"

#include <string>

#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "base/auto_range.h"
#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/exit_restart.h"
#include "base/message_line.h"
#include "base/parameters_xml.h"
#include "base/run_clock.h"
#include "base/util/version.h"
#include "base/window_status.h"
#include "feed/feed_state.h"
#include "shell/edit_commands.h"
#include "shell/run_requests.h"

namespace zeb {

namespace {

void lf_checkBox(ui::Window& w, GuiBoolParameter& s, int x) {
    s.createCheckBox(w, x);
}

void lf_intEdit(ui::Window& w, GuiNumParameter<int>& s, int x, int width) {
    // The edit procedure is made for this particular parameter, so typing in the field acts on the
    // same object that is shown.
    s.createEdit(w, x, width, gf_intEditProc(s));
}

void lf_textEdit(ui::Window& w, GuiStringParameter& s, int x, int width) {
    s.createEdit(w, x, width, gf_textEditProc(s));
}

// Shows the text for one state of a box and clears the line for the other, so that a notice does
// not outlive the setting it describes. Callers negate the value when the warning belongs to
// switching off.
void lf_clearOrShow(bool show, const std::string& text) {
    if (show)
        gf_showMessage(text, false);
    else
        gf_clearMessage();
}

void lf_autoRangeClicked() {
    apfSettingsChanged.store(true);
    const bool on = AUTO_RANGE.value;
    // Just one of the two fields can be edited at a time: the range by hand, or the height that
    // belongs to the automatic range.
    LATERAL_RANGE.enable(!on);
    AUTO_RANGE_ABOVE_HEIGHT.enable(on);
    if (on) {
        // The range set by hand is stored before the request is raised, so whoever sees the
        // request also finds the value to return to. If 40 was set by hand and the automatic range
        // changed it to 10, switching off brings back 40.
        manualLateralRange.store(LATERAL_RANGE.value);
        autoRangeRequest.store(true);
        return;
    }
    // Cleared at once, so that the traffic reader stops dropping aircraft by the rule for the 10
    // nm range.
    autoRange10.store(false);
    gf_setLateralRange(manualLateralRange.load());  // not saved
    gf_refreshIntEdit(LATERAL_RANGE);
    gf_clearMessage();
}

// Runs after the MSFS_2020 box has toggled, so its value already names the simulator being
// switched to. The change takes effect through a restart.
void lf_simulatorSwitch() {
    simSwitchResetRequest.store(true);
    liveryResetRequest.store(true);
    // Both scans are forced on and saved before the exit is requested, so the choice is on record
    // for the restart. Setting the values directly bypasses lf_scanClicked, whose messages would
    // otherwise compete with the one below.
    for (GuiBoolParameter* s : {&SCAN_AIRPORTS, &SCAN_LIVERIES}) {
        s->value = true;
        s->save();
        s->showValue();
    }
    gf_showMessage(fmt::format("Switching Simulator to {}", MSFS_2020.value ? "MSFS 2020" : "MSFS 2024"), true);
    ALL_INSTALL_PATH.value = "";
    gf_refreshStringEdit(ALL_INSTALL_PATH);
    if (!MSFS_2020.value)
        MYPARVOLAN24_VERSION.setValue("");
    gf_requestExit(ExitReason::RestartIpp, 3);
}

// Has three outcomes: switching off clears the message, switching on with scanNowFlag set restarts
// now, and otherwise the user is told that the scan waits for the next start.
void lf_scanClicked(bool liveries) {
    const bool on = liveries ? SCAN_LIVERIES.value : SCAN_AIRPORTS.value;
    if (!on) {
        gf_clearMessage();
        return;
    }
    const char* what = liveries ? "liveries" : "airports";
    if (scanNowFlag.load()) {
        // The livery scan also raises a reset request before the restart; the airport scan does
        // not.
        if (liveries)
            liveryResetRequest.store(true);
        gf_showMessage(fmt::format("Your {} will be scanned", what), true);
        gf_requestExit(ExitReason::RestartIpp, 2);
        return;
    }
    gf_showMessage(fmt::format("Your {} will be scanned at the next start of {}, recommended after you have "
                               "add/removed {}",
                               what, programName, liveries ? "AI aircraft models/liveries" : "airports"),
                   false);
}

// The effect of a check box after its toggle; false when id is no check box.
bool lf_checkBoxClicked(ui::Window& window, std::uint16_t id) {
    // The chain stops at the first box that recognises the id, and by then its value is the new
    // one. Branches with an empty body need no further effect, but have to stay: without them the
    // id would reach the end and count as unhandled.
    if (NAV_LIGHTS_WHILE_PARKED.onClick(window, id)) {
        navLightsRequest.store(true);
    } else if (AUTO_RANGE.onClick(window, id)) {
        lf_autoRangeClicked();
    } else if (MSFS_2020.onClick(window, id)) {
        lf_simulatorSwitch();
    } else if (CALLSIGN_OBJECTIDS.onClick(window, id)) {
    } else if (SCAN_LIVERIES.onClick(window, id)) {
        lf_scanClicked(true);
    } else if (SCAN_AIRPORTS.onClick(window, id)) {
        lf_scanClicked(false);
    } else if (LIG_AUTOMATIC.onClick(window, id)) {
        // The notice belongs to switching off, hence the negation, while the package order can be
        // edited only when the box is on.
        lf_clearOrShow(!LIG_AUTOMATIC.value, "The liveries defined by your lfolder parameters will be scanned");
        AI_PACKAGE_ORDER.enable(LIG_AUTOMATIC.value);
    } else if (LIG_PRIORITIZE.onClick(window, id)) {
        lf_clearOrShow(LIG_PRIORITIZE.value, "Liveries in lower lfolders that are already available will be skipped");
    } else if (PARK_SOFT.onClick(window, id) || PARK_FAKE.onClick(window, id) || WEEK.onClick(window, id)) {
        // The || stops at the box that matches, so a single click toggles no more than one of the
        // three. They share the same effect on parked aircraft.
        lf_parkingChanged();
    } else if (INITIAL_LOAD_ONLY.onClick(window, id)) {
        lf_clearOrShow(INITIAL_LOAD_ONLY.value,
                       "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes");
        // The changed setting is flagged only when a park airport is loaded; the message appears
        // either way.
        if (parkAirportLoaded.load())
            apfSettingsChanged.store(true);
    } else if (COLLISION_LIVE_PARKED_GND.onClick(window, id)) {
        lf_clearOrShow(!COLLISION_LIVE_PARKED_GND.value,
                       "Be aware, no collision avoidance with live aircraft vs parked static on the ground");
    } else if (COLLISION_USER_GND.onClick(window, id)) {
        lf_clearOrShow(!COLLISION_USER_GND.value, "Be aware, no collision avoidance with user aircraft on the ground");
    } else if (COLLISION_USER_AIR.onClick(window, id)) {
        lf_clearOrShow(!COLLISION_USER_AIR.value, "Be aware, no collision avoidance with user aircraft in the air");
    } else if (SUPPRESS_STUB.onClick(window, id)) {
        lf_clearOrShow(SUPPRESS_STUB.value, "Exclude FSLTL-liveries titles ending with _STUB from scan");
    } else if (LOG.onClick(window, id) || LIGHT_AIRCRAFT.onClick(window, id) || HELICOPTERS.onClick(window, id) ||
               HIGH_PERF_AIRCRAFT.onClick(window, id)) {
    } else if (ALWAYS_ON_TOP.onClick(window, id)) {
        lf_clearOrShow(ALWAYS_ON_TOP.value, fmt::format("{}'s window will remain visible", programName));
        // Applied to the open window at once, with no restart.
        window.setStayOnTop(ALWAYS_ON_TOP.value);
    } else if (AEROWINX.onClick(window, id)) {
        lf_clearOrShow(AEROWINX.value, fmt::format("AEROWINX mode is meant for users of the Aerowinx simulator only: "
                                                   "start {} again",
                                                   programName));
    } else if (STRAIGHT_PBS_ONLY.onClick(window, id)) {
    } else if (LEARN_SOFT.onClick(window, id)) {
        if (parkAirportLoaded.load())
            apfSettingsChanged.store(true);
    } else if (GUID_CHANGES.onClick(window, id)) {
        lf_clearOrShow(!GUID_CHANGES.value,
                       "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc..");
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Gives each control its horizontal position and, for edits and buttons, its width. Many share an
// x, such as 5 for the leftmost column, as the row is not decided here. A new check box also needs
// a branch in lf_checkBoxClicked, or its clicks go unhandled.
void lf_createControls(ui::Window& w) {
    lf_checkBox(w, MSFS_2020, 5);
    lf_textEdit(w, ALL_INSTALL_PATH, 111, 1200);
    lf_checkBox(w, SCAN_LIVERIES, 5);
    lf_checkBox(w, LIG_AUTOMATIC, 217);
    lf_intEdit(w, AI_PACKAGE_ORDER, 368, 24);
    lf_checkBox(w, LIG_PRIORITIZE, 430);
    lf_checkBox(w, SUPPRESS_STUB, 536);
    lf_checkBox(w, LOG, 652);
    lf_checkBox(w, ALWAYS_ON_TOP, 748);
    lf_checkBox(w, SCAN_AIRPORTS, 5);
    lf_checkBox(w, NAV_LIGHTS_WHILE_PARKED, 652);
    lf_checkBox(w, LEARN_SOFT, 748);
    lf_intEdit(w, MATCHING_DEPTH, 217, 24);
    lf_checkBox(w, LIGHT_AIRCRAFT, 323);
    lf_checkBox(w, HELICOPTERS, 430);
    lf_checkBox(w, HIGH_PERF_AIRCRAFT, 536);
    lf_checkBox(w, AEROWINX, 652);
    lf_checkBox(w, GUID_CHANGES, 748);
    lf_intEdit(w, LATERAL_RANGE, 217, 34);
    lf_checkBox(w, AUTO_RANGE, 323);
    lf_intEdit(w, AUTO_RANGE_ABOVE_HEIGHT, 455, 50);
    lf_checkBox(w, CALLSIGN_OBJECTIDS, 748);
    lf_checkBox(w, COLLISION_USER_GND, 217);
    lf_checkBox(w, COLLISION_USER_AIR, 323);
    lf_checkBox(w, COLLISION_LIVE_PARKED_GND, 430);
    lf_textEdit(w, BLOCK_CALLSIGN, 217, 100);
    UNBLOCK_BUTTON.create(w, 323, 70);
    lf_textEdit(w, CALLSIGN_2_OBJECTID, 460, 95);
    lf_intEdit(w, CUSTOM_MAX_PARK, 353, 34);
    lf_intEdit(w, MAX_LIVE, 601, 34);
    lf_textEdit(w, DESTINATION, 217, 50);
    lf_intEdit(w, AIRPORT_RANGE, 353, 34);
    lf_intEdit(w, AIRPORT_HEIGHT, 566, 50);
    lf_checkBox(w, STRAIGHT_PBS_ONLY, 652);
    lf_checkBox(w, PARK_FAKE, 5);
    lf_checkBox(w, WEEK, 71);
    lf_checkBox(w, PARK_SOFT, 151);
    lf_intEdit(w, parking_percentage, 323, 34);
    lf_checkBox(w, INITIAL_LOAD_ONLY, 430);
    // This edit has a procedure of its own instead of the one shared by the numeric fields, so it
    // does not go through lf_intEdit.
    MAX_FIT_FL.createEdit(w, 566, 24, gf_maxFitEditProc());
    REREAD_BUTTON.create(w, 758, 90);
    FLUSH_STATIC_BUTTON.create(w, 758, 90);
    gf_invalidateRegion(WindowRegion::SettingsArea);
}

// Returns false when the id belongs to no control known here, so the caller can tell that the
// command is still open.
bool lf_HandleWMCOMMAND(ui::Window& window, std::uint16_t id) {
    bool handled = true;
    if (id == UNBLOCK_BUTTON.controlId) {
        if (!BLOCK_CALLSIGN.value.empty())
            lf_unblockCallsign();
        else
            gf_showMessage("Nothing to block or unblock...", false);
    } else if (id == REREAD_BUTTON.controlId) {
        // The button is disabled after the request so that it cannot be raised again by a second
        // click, and the destination is locked along with it. Neither is enabled again in this
        // function.
        rereadRequest.store(true);
        REREAD_BUTTON.enable(false);
        DESTINATION.enable(false);
    } else if (id == FLUSH_STATIC_BUTTON.controlId) {
        gf_showMessage("All static parked aircraft will be removed ...", false);
        flushStaticRequest.store(true);
        FLUSH_STATIC_BUTTON.enable(false);
    } else {
        handled = lf_checkBoxClicked(window, id);
    }
    gf_invalidateRegion(WindowRegion::SettingsArea);
    return handled;
}

// Announces and requests a refresh of the parked aircraft. Without a loaded park airport there is
// nothing to refresh, so it leaves no message and no flag.
void lf_parkingChanged() {
    if (!parkAirportLoaded.load())
        return;
    apfSettingsChanged.store(true);
    // With static aircraft generated once, the changed setting is still flagged, but no refresh is
    // requested.
    if (INITIAL_LOAD_ONLY.value) {
        gf_clearMessage();
        return;
    }
    // Seconds left to the next multiple of 15, from 1 to 15 and never 0. At 44 the remainder is 14
    // and n is 1, which gives the singular "second"; at 45 the remainder is 0 and n is 15.
    const std::uint32_t n = 15 - secondCounter.load() % 15;
    gf_showMessage(fmt::format("{} will respond in {} second{} ...", programName, n, n == 1 ? "" : "s"), false);
    parkingRefreshRequest.store(true);
}

}  // namespace zeb
