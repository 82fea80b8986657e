/*
 * Carries one traffic run from the simulator link to the main loop. lf_runTraffic prepares tables
 * and queues, starts the link, waits in lf_waitForSim for the user aircraft, then opens the
 * RealTraffic connection and the two reader threads before it calls mainLoop. The waits give up
 * when an exit is requested, and the run then returns without an error. Standard exceptions end in
 * a message and an exit request.
 */
#include "shell/traffic_run.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/run_clock.h"
#include "base/thread_registry.h"
#include "feed/feed_state.h"
#include "feed/rt_link.h"
#include "feed/rt_server.h"
#include "feed/traffic_reader.h"
#include "feed/weather_reader.h"
#include "models/livery_failures.h"
#include "models/livery_index.h"
#include "models/livery_scan.h"
#include "shell/loop_clock.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "simlink/sim_connection.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/traffic_reset.h"

namespace zeb {

// The entry code may replace these default ports before it posts the start-up message, so the run
// sees the final values.
ReaderPorts readerPorts{weatherUdpPort, trafficUdpPort};

namespace {

using namespace std::chrono_literals;

void lf_setStatusFlag(std::atomic<bool>& flag, bool value) {
    flag.store(value);
    gf_invalidateRegion(WindowRegion::StatusBand);
}

// A position in the box around latitude 0, longitude 0 counts as not received yet.
bool lf_userPosKnown() {
    return !gf_inZeroBox(userAc.latitude, userAc.longitude);
}

// Up to 150 x 100 ms for the first traffic datagram; false when an exit came meanwhile.
bool lf_waitForTraffic() {
    // Waits 15 seconds at most. The time is truncated, so a value below 1 still counts as no
    // traffic. Running out of time is only logged and gives true: the run goes on without traffic.
    for (int i = 0; i < 150 && std::trunc(latestFeedTime.load()) == 0; ++i)
        if (!gf_sleepUnlessExit(100ms))
            return false;
    if (std::trunc(latestFeedTime.load()) == 0)
        gf_log("No traffic in this region?");
    return true;
}

}  // namespace

// Waits without a time limit, first for the simulator, then for both the ground state and a usable
// position. True means both are there and no exit was requested.
bool lf_waitForSim() {
    LoopClock& clock = gf_loopClock();
    while (!simRunning.load())
        if (!gf_sleepUnlessExit(100ms))
            return false;
    if (gf_exitRequested())
        return false;
    if (!gf_requestUserOnGround()) {
        gf_logHighlighted("SimConnect request ac gnd/air fails");
        gf_simRequestError();
    }
    while (!gf_exitRequested()) {
        if (userOnGroundValid.load() && lf_userPosKnown())
            break;
        // Checked again right after the request, so that an answer already there saves the
        // half-second pause.
        userAc = gf_requestUserAcPos();
        if (userOnGroundValid.load() && lf_userPosKnown())
            break;
        clock.sleepFor(500ms);
    }
    if (gf_exitRequested())
        return false;
    gf_requestUserAcTitleModel();
    while (!lf_userPosKnown() && !gf_exitRequested()) {
        userAc = gf_requestUserAcPos();
        clock.sleepFor(200ms);
    }
    return !gf_exitRequested();
}

void lf_runTraffic() {
    try {
        // Both flags may still be set from the run before a restart.
        lf_setStatusFlag(mainWindow.rtLinkUp, false);
        lf_setStatusFlag(mainWindow.simConnected, false);
        gf_reserveTrafficTables();
        gf_reserveLiveryTables();
        gf_initSimQueues();
        // Joins the link thread of the run before a restart, then starts this run's.
        gf_startSimClient();
        if (!lf_waitForSim())
            return;
        // Without RealTraffic on this PC, or with AEROWINX set, no server is started and the link
        // is shown as up.
        if (rtOnThisPc.load() && !AEROWINX.value)
            rtServer.start(PORT_NUMBER.getValue());
        else
            lf_setStatusFlag(mainWindow.rtLinkUp, true);
        if (gf_exitRequested())
            return;
        lf_setStatusFlag(mainWindow.trafficRunPending, false);
        if (AEROWINX.value) {
            rtProfessional.store(false);
        } else {
            gf_connectRealTraffic();
            if (rtProfessional.load())
                gf_sendSimTime(simTimeEpoch.load());
        }
        if (gf_exitRequested())
            return;
        {
            std::lock_guard lock(trafficQueueMutex);
            acceptTrafficFlag = false;  // records before the main loop starts are dropped
        }
        // Copied into the lambda, so the detached thread has its own port value.
        const std::uint16_t weatherPort = readerPorts.weather;
        gf_startDetachedThread("WeatherReader", [weatherPort] { gf_weatherReaderThread(weatherPort); });
        if (!gf_sleepUnlessExit(2s))
            return;
        const std::uint16_t trafficPort = readerPorts.traffic;
        gf_startDetachedThread("TrafficReader", [trafficPort] { gf_trafficReaderThread(trafficPort); });
        gf_sendUserPosition();
        trafficReader.referencePos.store({userAc.latitude, userAc.longitude});
        if (readerErrorFlag.load()) {
            gf_showError("Reader error");
            gf_requestExit(ExitReason::SystemError, 0);
        }
        if (!lf_waitForTraffic())
            return;
        // Taken again, because the wait for the simulator may have lasted into another slot since
        // lf_startUpInit.
        currentDaySlot.store(gf_daySlotNow());
        mainLoop();
    } catch (const std::exception& e) {
        gf_showMessage(e.what(), true);
        // The failure may have come before the server was started, so it is closed only when
        // connected.
        if (rtServer.isConnected()) {
            rtServer.close();
            lf_setStatusFlag(mainWindow.rtLinkUp, false);
        }
        gf_requestExit(ExitReason::SystemError, 0);
    }
}

}  // namespace zeb
