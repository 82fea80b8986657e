/*
 * Takes the running program down in a fixed order, then either posts the quit message or resets
 * the run state and posts the start-up message. FinalExit drives everything: readers stop first,
 * then the traffic run and the scan workers are waited for, then aircraft, feed link and simulator
 * link go. Whether the run's thread ended decides how much is cleaned up, because the traffic
 * state is touched only after that thread is gone. The reason can still change from restart to end
 * at two points, so it is tested again after each.
 */
#include "shell/exit_sequence.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/errors.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/parameters_xml.h"
#include "base/util/version.h"
#include "base/worker_slots.h"
#include "feed/feed_state.h"
#include "feed/feed_status.h"
#include "feed/rt_server.h"
#include "feed/traffic_reader.h"
#include "feed/weather_reader.h"
#include "models/livery_failures.h"
#include "models/livery_index.h"
#include "models/livery_scan.h"
#include "shell/loop_clock.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/run_requests.h"
#include "shell/startup_thread.h"
#include "shell/window_procedure.h"
#include "simlink/flight_plan.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/live_ac_update.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_claims.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_reset.h"

namespace zeb {

namespace {

using namespace std::chrono_literals;

// Raised by each FinalExit, which remembers its own number; a different value later means that a
// newer sequence has started.
std::atomic<std::uint64_t> exitGeneration{0};

bool lf_restarts(ExitReason reason) {
    return reason == ExitReason::Restart || reason == ExitReason::RestartIpp;
}

void lf_post(unsigned message) {
    if (ui::Window* window = mainWindow.hwnd.load())
        window->post(message);
}

void lf_sleep(std::chrono::milliseconds d) {
    gf_loopClock().sleepFor(d);
}

void lf_stopReaders() {
    weatherReader.requestStop();
    trafficReader.requestStop();
}

// Waits for the traffic run's thread: an end at most runThreadBound, a restart as long as it
// takes unless a close request comes meanwhile (which turns the restart into an end). True when
// the thread has ended.
bool lf_waitForRun(ExitReason& reason) {
    // Waits in steps of 100 ms so that a close request is noticed between them. Taking that
    // request changes the reason, which ends this loop and leads to the bounded wait below.
    while (lf_restarts(reason)) {
        if (gf_waitForStartUpThread(100ms))
            return true;
        if (closeDuringRestart.exchange(false)) {
            gf_log(fmt::format("Exiting: {}", gf_exitReasonText(ExitReason::UserClosedSim)));
            reason = ExitReason::UserClosedSim;
            exitReason.store(reason);
        }
    }
    if (gf_waitForStartUpThread(runThreadBound))
        return true;
    gf_logHighlighted(fmt::format("FinalExit: the {} thread still runs after {} s, going on without it",
                                  startUpThreadName, runThreadBound.count() / 1000));
    // The caller then leaves the aircraft, the livery cache, the park airport and the ghost list
    // alone, as the thread may still be using them.
    return false;
}

// Waits for the scans' workers to give their slots back, at most runThreadBound: the process
// does not end under a worker that still runs, unless it hangs.
void lf_waitForWorkers() {
    if (gf_waitForWorkersDone(runThreadBound))
        return;
    gf_logHighlighted(fmt::format("FinalExit: {} scan worker(s) still run after {} s, going on without them",
                                  runningWorkers.load(), runThreadBound.count() / 1000));
}

// Every AI aircraft leaves the simulator at its next frame.
void lf_removeAllAircraft() {
    gf_removeAllLiveAc();
    gf_removeAllStatics();
    // removals is emptied without a lock, which relies on the traffic run having ended. The queue
    // shared with the simulator link is locked anew for each id, so the link can get in between.
    while (!removals.empty()) {
        const std::uint32_t id = removals.front();
        removals.pop_front();
        std::lock_guard lock(simConnectMutex);
        removeQueue.push_back(id);
        gf_wakeIdleLink();
    }
}

void lf_resetWindowState() {
    MainWindow& w = mainWindow;
    gf_resetMessageLine();
    {
        std::lock_guard lock(w.messageMutex);
        // The texts are cleared under messageMutex, while the values below are atomics and need no
        // lock. A text added to MainWindow survives a restart unless it is listed here.
        for (std::string MainWindow::*text :
             {&MainWindow::userAcText, &MainWindow::parkAirportName, &MainWindow::parkPublisher,
              &MainWindow::qualityText, &MainWindow::simName, &MainWindow::rtEditionText, &MainWindow::userStand,
              &MainWindow::objectIdText, &MainWindow::parkIcaoText, &MainWindow::reservedStandText})
            (w.*text).clear();
    }
    for (auto* counter : {&w.liveCount, &w.parkedLiveCount, &w.parkedStaticCount, &w.standCount})
        counter->store(0);
    // The two averages restart at -1, not at 0 like the counters, which keeps them distinct from a
    // real average of zero hours.
    w.avgStaticHours.store(-1.0f);
    w.avgLiveParkedHours.store(-1.0f);
    w.maxParkPercent.store(0);
    w.maxParkCount.store(0);
    w.minutesToRenewal.store(0);
    w.parkUpdates.store(0);
    w.parkTrafficWeek.store(0);
    w.trafficRunPending.store(true);
    w.rtLinkUp.store(false);
    w.simConnected.store(false);
    w.flightRunning.store(false);
    w.parkFileRead.store(false);
    w.handmadeParkFile.store(false);
    w.softFitShown.store(false);
    w.reservedStandFound.store(false);
    w.userModelKnown.store(true);
    trafficStatus.store(FeedStatus::Stopped);
    weatherStatus.store(FeedStatus::Stopped);
    if (ui::Window* window = w.hwnd.load())
        window->invalidateAll();
}

void lf_turnOff(GuiBoolParameter& setting) {
    setting.value = false;
    setting.save();
    setting.showValue();
}

}  // namespace

void lf_restartCountdown(unsigned delaySeconds) {
    if (delaySeconds == 0)
        return;
    gf_log(fmt::format("Restarting after {} seconds\n\n\n\n\n", delaySeconds));
    // A delay of 3 shows "3 seconds", "2 seconds" and "1 second". The test before each step ends
    // the countdown when a new request arrives.
    for (unsigned i = 0; i < delaySeconds && !gf_exitRequested(); ++i) {
        const unsigned left = delaySeconds - i;
        gf_showMessage(fmt::format("Restarting after {} second{}", left, left == 1 ? "" : "s"), false);
        gf_sleepUnlessExit(1s);
    }
}

void lf_resetForRestart(ExitReason reason) {
    gf_clearError();
    gf_clearMessage();
    gf_resetFeedState();
    // Only a plain Restart switches the scans off, and it saves that, so they stay off until they
    // are turned on again.
    if (reason == ExitReason::Restart) {
        lf_turnOff(SCAN_LIVERIES);
        lf_turnOff(SCAN_AIRPORTS);
    }
    oneSecondTick.store(false);
    readerErrorFlag.store(false);
    userClosedFlag.store(false);
    // Cleared before the countdown starts, which is what lets a new request be accepted while it
    // runs.
    exitingFlag.store(false);
    userAc = UserAcData{};
    rtProfessional.store(false);
    gf_clearLoopRequests();
    gf_resetMainLoopState();
    scanNowFlag.store(true);
    gf_setLateralRange(LATERAL_RANGE.value);
    gf_resetSimLink();
    gf_resetTraffic();
    lf_resetWindowState();
}

void FinalExit(ExitReason reason, int delaySeconds) {
    // Taken before any work, so that every later comparison can detect a newer sequence.
    const std::uint64_t generation = ++exitGeneration;
    // Drops a close request left over from an earlier sequence, which would otherwise turn this
    // restart into an end.
    closeDuringRestart.store(false);
    try {
        gf_log(fmt::format("Exiting: {}", gf_exitReasonText(reason)));
        if (reason == ExitReason::Restart)
            gf_showMessage("Prepare for a restart ...", true);
        lf_stopReaders();
        lf_sleep(500ms);
        const bool runEnded = lf_waitForRun(reason);
        lf_waitForWorkers();
        bool restart = lf_restarts(reason);
        // A reader the run started while the first stop was under way stops now.
        lf_stopReaders();
        if (runEnded)
            lf_removeAllAircraft();
        // Leaves the simulator link time to carry out the queued removals before it is asked to
        // stop below.
        lf_sleep(1s);
        rtServer.close();
        if (reason == ExitReason::SystemError) {
            lf_sleep(5s);
        } else if (reason == ExitReason::UserClosedSim) {
            gf_log(fmt::format("User closed {}", programName));
            userClosedFlag.store(true);
        }
        gf_requestSimClientStop();
        if (runEnded)
            liveryCache.clear();
        gf_removeFlightPlanFolder();
        // The last chance for a close request that came after the wait for the run. The flag is
        // consumed only for a restart, and isRestart is set afterwards so that it holds the final
        // decision.
        if (restart && closeDuringRestart.exchange(false)) {
            reason = ExitReason::UserClosedSim;
            restart = false;
            exitReason.store(reason);
            gf_log(fmt::format("User closed {}", programName));
            userClosedFlag.store(true);
        }
        isRestart.store(restart);
        // An end forgets the destination and the blocked callsign; a restart carries both over.
        if (!restart) {
            DESTINATION.setValue("");
            BLOCK_CALLSIGN.setValue("");
            gf_logMatchingSummary();
            gf_logUnmatchedAc();
        }
        if (runEnded && parkAirportLoaded.load())
            gf_dropParkAirport();
        if (restart) {
            lf_resetForRestart(reason);
            exitReason.store(ExitReason::NotYetSet);
            // The lower bound has to come before the cast: -1 would become 4294967295 seconds.
            lf_restartCountdown(static_cast<unsigned>(std::max(0, delaySeconds)));
        } else if (runEnded) {
            ghostList.clear();
        }
        // A newer request (made during the countdown, when exitingFlag was clear) decides the
        // outcome.
        if (exitGeneration.load() != generation || (restart && exitingFlag.load()))
            return;
        if (restart) {
            exitingFlag.store(false);
            lf_post(startUpMessage);
        } else {
            // The program ends: exitingFlag stays set, so no further request starts a sequence.
            lf_post(quitMessage);
        }
    } catch (...) {
        gf_reportException("FinalExit");
        // A newer sequence owns the flag and the window message, so an older one that fails leaves
        // both to it.
        if (exitGeneration.load() == generation) {
            exitingFlag.store(false);
            lf_post(quitMessage);
        }
    }
}

void gf_installExitSequence() {
    gf_setExitSequence(FinalExit);
}

}  // namespace zeb
