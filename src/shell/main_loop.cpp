/*
 * Runs a traffic session as a grid of short ticks. mainLoop prepares the feeds and the clock and
 * then calls lf_workDVTN until it returns false; each tick goes either to the branch for a running
 * simulator or to lf_workSimNotRunning. The timed steps hang on secondCounter, which moves only
 * while the simulator sends seconds. Errors are logged on the way up and end the loop in mainLoop,
 * which does not pass them on. The state outlives a run, so gf_resetMainLoopState has to come
 * before a restart.
 */
#include "shell/main_loop.h"

#include <chrono>
#include <mutex>

#include <fmt/format.h>

#include "base/auto_range.h"
#include "base/config_params.h"
#include "base/errors.h"
#include "base/exit_restart.h"
#include "base/log.h"
#include "feed/feed_status.h"
#include "feed/rt_link.h"
#include "platform/os/timer_resolution.h"
#include "shell/loop_clock.h"
#include "shell/main_window.h"
#include "shell/run_requests.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/live_ac_update.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/park_airport_updates.h"
#include "traffic/sim_results.h"
#include "traffic/stand_claims.h"
#include "traffic/traffic_intake.h"
#include "traffic/window_services.h"

namespace zeb {

bool flightNotRunning = false;
int notRunningCountdown = 100;
bool parkingRefreshPhase = false;
int ticksWithoutSecond = 0;

namespace {

// The counts of 100 ticks in this code stand for about one second and change their length with
// this value.
constexpr auto tickPeriod = std::chrono::milliseconds(10);

// Brings aircraft already in the simulator into line with the setting. Statics need only be in the
// simulator; live aircraft must be parked too, so moving ones keep their lights.
void lf_queueParkedNavLights() {
    const std::int32_t on = NAV_LIGHTS_WHILE_PARKED.value ? 1 : 0;
    for (const SimAc& s : staticAcs)
        if (s.simState == SimState::InSim)
            gf_queueNavLights(s.objectId, on);
    for (const LiveAc& ac : liveAcs)
        if (ac.simState == SimState::InSim && ac.motionState == MotionState::Parked)
            gf_queueNavLights(ac.objectId, on);
}

// The checks of a second that does not run the 15-second chain.
void lf_otherSecondChecks(std::uint32_t s) {
    // A check that falls on a multiple of 15 is left out, not put off: 240 is skipped and the next
    // one comes at 256. No update check runs between the two phases of a parking renewal.
    if (s % 16 == 0 && !parkingRefreshPhase)
        gf_checkForParkAirportUpdates(false);
    if (s % 59 == 0)
        gf_checkFeedStatus();
    if (s % 61 == 0 && !staticAcs.empty())
        for (const LiveAc& ac : liveAcs)
            gf_removeStaticTwin(ac);
    if (CALLSIGN_OBJECTIDS.value && MSFS_2020.value && s % 62 == 0)
        gf_writeCallsignObjectIds();
}

}  // namespace

void lf_takeWindowRequests() {
    // The flag is taken before the work, so a request made during the work stays set for the next
    // tick.
    if (destinationRequest.exchange(false))
        if (auto d = gf_takePendingDestination())
            gf_moveParkAirportToFront(d->icao, d->pos);
    if (applyMaxLiveRequest.exchange(false))
        gf_applyMaxLive();
    if (autoRangeRequest.exchange(false))
        gf_autoRange();
    if (navLightsRequest.exchange(false))
        lf_queueParkedNavLights();
}

bool lf_workSimNotRunning() {
    try {
        // Runs once per pause: stops the intake of traffic and drops the buffered positions.
        // lf_perSecondWork lifts the latch when seconds arrive again.
        if (!flightNotRunning) {
            gf_acceptTraffic(false);
            flightNotRunning = true;
            notRunningCountdown = 100;
            gf_clearPosBuffers();
            gf_log(fmt::format("{} Flight not running", gf_utcClock()));
        }
        gf_SimCommands();
        // 99 ticks return here and the hundredth goes on, so the work below runs about once a
        // second, while gf_SimCommands runs on every tick.
        if (--notRunningCountdown > 0)
            return true;
        lf_checkRereadRequest();
        gf_sendUserPosition();
        notRunningCountdown = 100;
        gf_refreshCounters();
        currentDaySlot.store(gf_daySlotNow());
        return !gf_exitRequested();
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "lf_workSimNotRunning", e.what()));
        throw;
    }
}

bool lf_workDVTN() {
    try {
        lf_takeWindowRequests();
        if (!simRunning.load()) {
            ticksWithoutSecond = 0;
            return lf_workSimNotRunning();
        }
        gf_updateAI();
        // Set afresh on each call because a failed exchange writes false into it. The tick is a
        // flag and no count: seconds that pile up during a long tick are handled as one.
        bool expected = true;
        if (!oneSecondTick.compare_exchange_strong(expected, false)) {
            // A silent simulator (no second comes) still lets an exit end the loop.
            if (++ticksWithoutSecond >= 100) {
                ticksWithoutSecond = 0;
                return !gf_exitRequested();
            }
            return true;
        }
        ticksWithoutSecond = 0;
        lf_perSecondWork();
        // Tested before the timed steps, so an exit does not have to wait for a parking renewal or
        // an update check.
        if (gf_exitRequested())
            return false;
        const std::uint32_t s = secondCounter.load();
        if (s % 15 == 0)
            lf_every5Seconds();
        else
            lf_otherSecondChecks(s);
        return true;
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "lf_workDVTN", e.what()));
        throw;
    }
}

void mainLoop() {
    try {
        gf_checkForParkAirportUpdates(true);
        gf_checkFeedStatus();
        secondCounter.store(0);
        LoopClock& clock = gf_loopClock();
        LoopClock::time_point deadline = clock.now() + tickPeriod;
        currentDaySlot.store(gf_daySlotNow());
        gf_acceptTraffic(true);
        CALLSIGN_2_OBJECTID.enable(true);
        gf_log(fmt::format("{} Main loop running", gf_utcClock()));
        const os::TimerPeriod period(1);
        while (lf_workDVTN()) {
            // After a tick that overran there is no sleep: a first tick of 35 ms is followed by
            // two ticks without a pause if these are short, and then the 10 ms grid is met again.
            if (deadline > clock.now())
                clock.sleepUntil(deadline);
            // A simulator second waiting puts the grid back onto the simulator's second instead
            // of catching up missed ticks.
            if (oneSecondTick.load())
                deadline = clock.now();
            // Added to the old deadline and not to the present time, so that small delays of the
            // sleep do not add up.
            deadline += tickPeriod;
        }
    } catch (...) {
        gf_reportException("mainLoop");
    }
}

// A parkingRefreshPhase left at true would make the first renewal of the next run start with its
// second phase, without freshly collected callsigns.
void gf_resetMainLoopState() {
    flightNotRunning = false;
    notRunningCountdown = 100;
    parkingRefreshPhase = false;
    ticksWithoutSecond = 0;
    secondCounter.store(0);
}

}  // namespace zeb
