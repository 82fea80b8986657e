// The main loop's per-second work and its chain of timed steps.
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "base/auto_range.h"
#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/log.h"
#include "base/message_line.h"
#include "feed/feed_state.h"
#include "feed/feed_status.h"
#include "feed/rt_link.h"
#include "feed/traffic_reader.h"
#include "models/livery_failures.h"
#include "models/livery_index.h"
#include "models/livery_scan.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/run_requests.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/live_ac_update.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/parked_time_stats.h"
#include "traffic/parking_controls.h"
#include "traffic/stand_claims.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_intake.h"
#include "traffic/window_services.h"

namespace zeb {

namespace {

// The live aircraft at the front of arrivalQueue: its coupled callsigns, and the statics that
// stand for it leave. The front leaves the queue whether or not the aircraft still exists.
void lf_handleNewLiveAc() {
    // lf_perSecondWork calls this once a second, so one queued arrival is handled per second and a
    // burst is spread over several seconds.
    if (arrivalQueue.empty())
        return;
    const std::uint32_t hexid = arrivalQueue.front();
    arrivalQueue.pop_front();
    for (LiveAc& ac : liveAcs) {
        if (ac.hexid != hexid)
            continue;
        // The flag keeps the coupled search to one run per aircraft. The search uses the day slot
        // that lf_perSecondWork stored just before.
        if (!ac.coupledCsSearched) {
            lf_searchForCoupledCsAroundThisTime(currentDaySlot.load(), ac);
            ac.coupledCsSearched = true;
        }
        if (!ac.callsign.empty()) {
            // The last character is cut off, so "ABC123" is passed on as "ABC12". The test for an
            // empty callsign must come first, since size() - 1 would wrap around on zero.
            const std::string shortCallsign = ac.callsign.substr(0, ac.callsign.size() - 1);
            for (SimAc& s : staticAcs) {
                if (ac.removeMatchingStatics(s, shortCallsign, ac.onGround)) {
                    s.removeFromSim();
                    // Stops at the first match, so one arrival takes at most one static away.
                    break;
                }
            }
        }
        return;
    }
}

// Two independent parts: the user against other aircraft, on the ground or in the air, and then
// live aircraft against parked statics. In the air the search ends at the first live aircraft that
// reports a hit.
void lf_userCollisions() {
    if (userOnGround.load()) {
        if (COLLISION_USER_GND.value)
            gf_checkUserCollisionGnd();
    } else if (COLLISION_USER_AIR.value) {
        for (LiveAc& ac : liveAcs)
            if (ac.checkUserCollisionAir())
                break;
    }
    if (!COLLISION_LIVE_PARKED_GND.value || staticAcs.empty())
        return;
    for (LiveAc& ac : liveAcs) {
        const bool moving = ac.motionState == MotionState::Taxi || ac.motionState == MotionState::EnteringStand;
        // An exact comparison, so the smallest change of position counts, while an aircraft that
        // waits in its taxi is not checked again until it moves.
        const bool moved = ac.lat != ac.lastCheckPos.lat || ac.lon != ac.lastCheckPos.lon;
        if (ac.onGround && moving && moved && ac.simState == SimState::InSim) {
            ac.lastCheckPos = ac.pose();
            gf_checkStaticCollision(ac);
        }
    }
}

void lf_blockCallsign() {
    // The request is used up here even when the callsign is empty or no aircraft in the simulator
    // bears it; it is not tried again in a later second.
    if (!blockCallsignRequest.exchange(false))
        return;
    const std::string blocked = BLOCK_CALLSIGN.getValue();
    if (blocked.empty())
        return;
    for (LiveAc& ac : liveAcs) {
        if (ac.callsign == blocked && ac.simState == SimState::InSim) {
            ac.removeFromSim();
            return;
        }
    }
}

bool lf_parkAirportHasStands() {
    return parkAirportLoaded.load() && mainWindow.standCount.load() > 0;
}

std::string lf_reservedStand() {
    // Returns a copy made under the lock. The mutex is free again when the caller looks at the
    // text, so lf_every5Seconds does not hold it while it calls gf_clearReservedStand.
    std::lock_guard lock(parkAirportsMutex);
    return parkAirports.empty() ? std::string() : parkAirports.front().reservedStand;
}

}  // namespace

void lf_perSecondWork() {
    // Undoes the latch that lf_workSimNotRunning set: the first second after a pause lets traffic
    // in again, once.
    if (flightNotRunning) {
        flightNotRunning = false;
        gf_log(fmt::format("{} Flight resumed", gf_utcClock()));
        gf_acceptTraffic(true);
    }
    gf_tickMessageClock();
    gf_refreshCounters();
    currentDaySlot.store(gf_daySlotNow());
    // Counted up before lf_workDVTN reads the counter for the timed steps, so the first second of
    // a run is 1 and the steps never start on 0.
    secondCounter.fetch_add(1);
    lf_handleNewLiveAc();
    if (findCallsignRequest.exchange(false))
        gf_findCallsignObjectId();
    if (flushStaticRequest.exchange(false)) {
        gf_removeAllStatics();
        // With the setting on, lf_every30Seconds no longer asks for the 20-minute renewal, which
        // could otherwise bring the flushed statics back.
        if (!INITIAL_LOAD_ONLY.value) {
            INITIAL_LOAD_ONLY.value = true;  // not saved: the flush holds for this run only
            INITIAL_LOAD_ONLY.showValue();
        }
    }
    lf_userCollisions();
    lf_blockCallsign();
}

void lf_checkRereadRequest() {
    // While the static parking is busy the request stays set, so a later call takes it up. Both
    // lf_every5Seconds and lf_workSimNotRunning call this, so a re-read also works without a
    // running flight.
    if (!rereadRequest.load() || staticParkingBusy.load())
        return;
    std::string text;
    if (gf_checkParkAirportsAndStands(true, text))
        gf_showMessage(text, true);
    REREAD_BUTTON.enable(true);
    DESTINATION.enable(true);
    rereadRequest.store(false);
}

void lf_every5Seconds() {
    // Each level of the chain logs its own name and throws on, so an error in a deep step leaves
    // one log line per level before mainLoop ends the loop.
    try {
        const UserAcData user = userAc;
        trafficReader.referencePos.store({user.latitude, user.longitude});
        if (rtProfessional.load())
            gf_sendSimTime(simTimeEpoch.load());
        if (parkAirportLoaded.load() && !lf_reservedStand().empty())
            gf_clearReservedStand();
        lf_checkRereadRequest();
        lf_every15Seconds();
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "lf_every5Seconds", e.what()));
        throw;
    }
}

void lf_every15Seconds() {
    try {
        // A renewal takes two calls, 15 seconds apart. The first locks the controls and starts a
        // fresh collection of live callsigns; the second adjusts the parking after the collection
        // has had time to fill. A request set at second 1200 starts at 1215 and is finished off at
        // 1230.
        if (parkingRefreshRequest.load()) {
            if (!parkingRefreshPhase) {
                parkingRefreshPhase = true;
                gf_lockParkingControls();
                // Held to the end of this branch, so that clearing the old callsigns and switching
                // the collection on are one step for others that take the mutex.
                std::lock_guard lock(trafficQueueMutex);
                trafficReader.liveCallsigns.clear();
                trafficReader.collectCallsigns.store(true);
            } else {
                parkingRefreshPhase = false;
                gf_clearError();
                gf_clearMessage();
                if (lf_parkAirportHasStands())
                    gf_adjustParking();
                // The controls come back once the renewal is over, also when nothing was renewed.
                if (staticParkingBusy.load())
                    lf_unlockParkingControls();
                // Cleared only in the second phase: the request itself carries the renewal from
                // one call to the next.
                parkingRefreshRequest.store(false);
            }
        }
        // A stalled feed is looked at every 15 seconds here, on top of the regular check in
        // lf_otherSecondChecks.
        if (trafficStatus.load() == FeedStatus::Stalled || weatherStatus.load() == FeedStatus::Stalled)
            gf_checkFeedStatus();
        if (secondCounter.load() % 30 == 0)
            lf_every30Seconds();
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "lf_every15Seconds", e.what()));
        throw;
    }
}

// The early returns form a ladder of 30, 60, 1200 and 86400 seconds. It works because each period
// is a multiple of the one before; a step with another period would not fit in here.
void lf_every30Seconds() {
    if (clearNoLiveryRequest.exchange(false))
        unmatchedAc.clear();
    if (AUTO_RANGE.value)
        gf_autoRange();
    try {
        if (readerErrorFlag.load()) {
            gf_showError("1001: RT error");
            gf_requestExit(ExitReason::SystemError, 0);
        }
        const std::uint32_t s = secondCounter.load();
        if (s % 60 != 0)
            return;
        // Counts down from 19 at second 60 to 1 at second 1140. At 1200 it is back at 20, a value
        // for which lf_paintSettingsLabels shows no countdown.
        mainWindow.minutesToRenewal.store(static_cast<int>(20 - (s / 60) % 20));
        gf_invalidateRegion(WindowRegion::SettingsArea);
        if (s % 1200 != 0)
            return;
        gf_logUnmatchedAc();
        if (parkAirportLoaded.load() && !INITIAL_LOAD_ONLY.value && !parkingRefreshRequest.load())
            parkingRefreshRequest.store(true);
        if (s % 86400 != 0)
            return;
        // Starts the count of a new day at 0; the next simulator second is 1 again, so the rhythm
        // of the shorter steps goes on unbroken.
        secondCounter.store(0);
        gf_logMatchingSummary();
        liveryCache.clear();
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "lf_every30Seconds", e.what()));
        throw;
    }
}

}  // namespace zeb
