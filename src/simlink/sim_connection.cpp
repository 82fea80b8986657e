#include "simlink/sim_connection.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/errors.h"
#include "base/exit_restart.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/thread_registry.h"
#include "base/util/clocks.h"
#include "base/window_status.h"
#include "platform/os/timer_resolution.h"
#include "simlink/sim_link_internal.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_vocabulary.h"
#include "simlink/user_aircraft.h"

namespace zeb {

std::atomic<bool> simRunning{false};
std::atomic<bool> simConnected{false};
std::atomic<bool> simErrorState{false};
std::atomic<int> simRequestErrors{0};
std::atomic<float> simFrameRate{0.0f};

namespace {

// Frame events since the last frame-rate sample; link thread only.
int frameEventCount = 0;

// The link's Frame event goes off after this many frames in a row at which the pump found every
// queue empty, and comes back once something is queued; while it is off simFrameRate keeps its
// last sample (every run of idle frames holds a 30th frame).
constexpr int idleFramesBeforeOff = 30;
// Link thread only.
int emptyFrames = 0;
bool framesOff = false;

// The link thread of the current traffic run.
std::mutex simClientThreadMutex;
std::jthread simClientThread;

void lf_repaintStatus() {
    gf_invalidateRegion(WindowRegion::StatusBand);
}

std::string lf_simMismatchText() {
    return fmt::format("MSFS 20{} is running ..., switch Sim or toggle the Install path checkbox of {}",
                       MSFS_2020.value ? "24" : "20", simClientName);
}

void lf_onSimOpen(const SimRecvOpen& open) {
    const std::string raw(open.applicationName, strnlen(open.applicationName, sizeof(open.applicationName)));
    if (raw.empty()) {
        gf_log("! Simulator name empty?");
        return;
    }
    simConnected = true;
    mainWindow.simConnected.store(true);
    lf_repaintStatus();
    std::string name;
    for (char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::isspace(u))
            name += c;
    }
    std::string generation;
    if (name == "KittyHawk") {
        generation = "MSFS 2020";
        if (!MSFS_2020.value)
            throw UserErrorException(71, lf_simMismatchText());
    } else if (name == "SunRise") {
        generation = "MSFS 2024";
        if (MSFS_2020.value)
            throw UserErrorException(71, lf_simMismatchText());
    } else {
        throw UserErrorException(77, fmt::format("\"{}\" not being MSFS 2020 or MSFS 2024 connects ... ? ", name));
    }
    const std::string label = MSFS_2020.value ? fmt::format("{} ({}.{}.{}.{})", generation,
                                                            open.applicationVersionMajor, open.applicationVersionMinor,
                                                            open.applicationBuildMajor, open.applicationBuildMinor)
                                              : generation;
    gf_log(fmt::format("{} connected", label));
    gf_setWindowText(&MainWindow::simName, label, WindowRegion::StatusBand);
    gf_clearMessage();
}

void lf_onSimException(const SimRecvException& e) {
    switch (static_cast<SimException>(e.exception)) {
        case SimException::UnrecognizedId: {
            const UserAcData u = gf_userAcCopy();
            if (!gf_inZeroBox(u.latitude, u.longitude))
                gf_logHighlighted("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID");
            break;
        }
        case SimException::VersionMismatch:
            throw UserErrorException(95, fmt::format("Simconnect Version Mismatch, dwindex: {} ", e.index));
        case SimException::TooManyObjects:
            gf_showMessage("SimConnect: too many objects (max 1000)", true);
            break;
        case SimException::InvalidDataSize:
            gf_log("SIMCON EXCEP 19");
            break;
        case SimException::CreateObjectFailed: {
            // The first pending creation with this send id; a found flag, not the hexid, tells whether
            // there was one, so that a static with hexid 0 is still reported.
            for (auto it = pendingCreations.begin(); it != pendingCreations.end(); ++it) {
                if (it->sendId != e.sendId)
                    continue;
                const std::uint32_t hexid = it->hexid;
                pendingCreations.erase(it);
                gf_pushSimResult({0, hexid, 0, SimResultKind::CreateFailed, 0, 0});
                break;
            }
            break;
        }
        case SimException::LoadFlightplanFailed:
            gf_logHighlighted("Simconnect Exception: load flight plan failed");
            break;
        case SimException::OperationInvalidForObjectType:
            gf_log("SIMCON EXCEP 24");
            break;
        default:
            gf_logHighlighted(fmt::format("SIMCON EXCEP {}", e.exception));
            break;
    }
}

void lf_flightLoadRestart() {
    gf_storeUserStand();
    gf_requestExit(ExitReason::Restart, 45);
}

// Clears the definitions and subscriptions and closes the connection, under simConnectMutex;
// the handle is 0 afterwards, so later requests of other threads skip their work.
void lf_closeConnection() {
    std::lock_guard lock(simConnectMutex);
    if (simConnectHandle == 0)
        return;
    simLinkIdle = false;
    for (const auto def : clearedDefinitions)
        gf_simClearDataDefinition(simConnectHandle, def);
    for (std::uint32_t ev = EVT_SIM; ev <= EVT_FLIGHT_LOADED; ++ev)
        gf_simUnsubscribeFromSystemEvent(simConnectHandle, ev);
    if (!gf_simSucceeded(gf_simClose(simConnectHandle)))
        gf_logHighlighted("SimConnect close failed!");
    simConnectHandle = 0;
}

// After an unexpected error of the link thread.
void lf_closeSimConnect() {
    simConnected = false;
    mainWindow.simConnected.store(false);
    lf_repaintStatus();
    lf_closeConnection();
    if (exitingFlag)
        return;
    gf_log(fmt::format("{} Flight Simulator no longer connected, {} will stop ...", gf_utcClock(), simClientName));
    gf_requestExit(ExitReason::SimWasClosed, 0);
}

bool lf_keepRunning(const std::stop_token& stop) {
    return !exitingFlag && !userClosedFlag && !stop.stop_requested();
}

// The longest wait for the simulator's next message: a stop request ends a wait at once, so
// this bounds only the wake-ups of a connection that has nothing more to say (after QUIT).
constexpr auto dispatchWaitLimit = std::chrono::milliseconds(1000);

// Before each wait: the Frame event off once the pump found nothing to send for
// idleFramesBeforeOff frames, and on again as soon as a queue holds work (a producer's wake ends
// the wait; work queued without one is found at the next wake-up, at least once a second).
void lf_pauseOrResumeFrames(SimHandle handle) {
    if (framesOff) {
        if (!gf_simQueuesHoldWork())
            return;
        gf_simSetSystemEventState(handle, EVT_FRAME, SimEventState::On);
        framesOff = false;
        emptyFrames = 0;
    } else if (emptyFrames >= idleFramesBeforeOff && gf_markSimQueuesIdle()) {
        gf_simSetSystemEventState(handle, EVT_FRAME, SimEventState::Off);
        framesOff = true;
    }
}

// Hands the simulator's messages to lf_simDispatch until a stop is requested. Where the
// simulator can wake the link, the link sleeps until its next message (a Frame event at every
// frame while something is queued, else the once-a-second reply), so it runs once per frame at
// most and not once per millisecond; a simulator that cannot is polled about once a millisecond
// under a 1 ms timer resolution, with its frames always on.
void lf_dispatchUntilStop(SimHandle handle, const std::stop_token& stop) {
    std::optional<os::TimerPeriod> polling;
    emptyFrames = 0;
    framesOff = false;
    while (!stop.stop_requested()) {
        gf_simCallDispatch(handle, lf_simDispatch, nullptr);
        if (!polling) {
            lf_pauseOrResumeFrames(handle);
            if (gf_simWaitForMessage(handle, dispatchWaitLimit, stop) != SimWait::Unsupported)
                continue;
            polling.emplace(1);
        }
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    }
}

}  // namespace

void lf_setupSimConnect() {
    const SimHandle h = simConnectHandle;
    for (const auto& ev : simSystemEvents)
        gf_simSubscribeToSystemEvent(h, ev.id, ev.name);
    for (const auto& d : simDefinitions)
        gf_simAddToDataDefinition(h, d.definition, d.variable, d.unit, d.type, 0, SIM_UNUSED);
    for (const auto& ev : simClientEvents)
        gf_simMapClientEventToSimEvent(h, ev.id, ev.name);
    for (const auto& d : engineLeversDefinition)
        gf_simAddToDataDefinition(h, d.definition, d.variable, d.unit, d.type, 0, SIM_UNUSED);
    for (const auto ev : groupAiEvents)
        gf_simAddClientEventToNotificationGroup(h, GROUP_AI, ev, true);
    gf_simSetNotificationGroupPriority(h, GROUP_AI, SIM_GROUP_PRIORITY_HIGHEST);
}

void lf_simDispatch(const SimRecv* message, std::uint32_t, void*) {
    switch (static_cast<SimRecvId>(message->id)) {
        case SimRecvId::Exception:
            lf_onSimException(*static_cast<const SimRecvException*>(message));
            break;
        case SimRecvId::Open:
            lf_onSimOpen(*static_cast<const SimRecvOpen*>(message));
            break;
        case SimRecvId::Quit:
            simRunning = false;
            break;
        case SimRecvId::Event: {
            const auto& e = *static_cast<const SimRecvEvent*>(message);
            if (e.eventId == EVT_SIM) {
                simRunning = e.data == 1;
                mainWindow.flightRunning.store(e.data == 1);
                lf_repaintStatus();
            } else if (e.eventId == EVT_FLIGHT_LOADED) {
                gf_logHighlighted("Flight loaded");
                lf_flightLoadRestart();
            }
            break;
        }
        case SimRecvId::EventObjectAddRemove: {
            const auto& e = *static_cast<const SimRecvEventObjectAddRemove*>(message);
            if (e.objectType != SimObjectType::Aircraft)
                break;
            if (e.eventId == EVT_OBJECT_ADDED) {
                if (e.data > userObjectId)
                    addedAcIds.push_back(e.data);
            } else if (e.eventId == EVT_OBJECT_REMOVED) {
                gf_pushSimResult({e.data, 0, 0, SimResultKind::ObjectRemoved, 0, 0});
            }
            break;
        }
        case SimRecvId::EventFilename:
            gf_logHighlighted("New file loaded");
            lf_flightLoadRestart();
            break;
        case SimRecvId::EventFrame:
            emptyFrames = gf_sendSimQueues() ? 0 : emptyFrames + 1;
            if (++frameEventCount >= 30) {
                frameEventCount = 0;
                simFrameRate = static_cast<const SimRecvEventFrame*>(message)->frameRate;
            }
            break;
        case SimRecvId::SimObjectData:
            gf_onSimObjectData(*static_cast<const SimRecvObjectData*>(message));
            break;
        case SimRecvId::SimObjectDataByType:
            gf_onAcInRange(*static_cast<const SimRecvObjectDataByType*>(message));
            break;
        case SimRecvId::AssignedObjectId:
        case SimRecvId::ClientData:
        case SimRecvId::EventEx1:
            break;
        default:
            gf_log(fmt::format("! Unknown Dispatch dwID {}", message->id));
            break;
    }
}

void gf_initSimQueues() {
    {
        std::lock_guard lock(simConnectMutex);
        for (auto& half : posBuffers.halves)
            half.reserve(256);
        createQueue.reserve(256);
        removeQueue.reserve(256);
    }
    // The link thread is not running yet: its own lists may be touched here.
    pendingCreations.reserve(256);
    addedAcIds.reserve(256);
    simErrorState = false;
}

void gf_simClient(std::stop_token stop) {
    bool first = true;
    try {
        while (lf_keepRunning(stop)) {
            if (first) {
                gf_showMessage(fmt::format("Waiting for MSFS {} ...", MSFS_2020.value ? "2020" : "2024"), true);
                first = false;
            }
            SimHandle handle = 0;
            if (!gf_simSucceeded(gf_simOpen(handle, simClientName, 0))) {
                // Retried every second; the stop is tested in short steps meanwhile.
                for (int i = 0; i < 10 && lf_keepRunning(stop); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            {
                std::lock_guard lock(simConnectMutex);
                simConnectHandle = handle;
            }
            lf_setupSimConnect();
            lf_dispatchUntilStop(handle, stop);
        }
    } catch (const UserErrorException& e) {
        gf_showError(e.what());
    } catch (const std::exception& e) {
        gf_showError(e.what());
        simRunning = false;
        lf_closeSimConnect();
    } catch (...) {
        gf_showError(fmt::format("Exception in {}", "SimClient"));
        simRunning = false;
        lf_closeSimConnect();
    }
    try {
        gf_storeUserStand();
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "lf_storeUserStand", e.what()));
    }
    // A stopped link thread leaves no connection behind for the next traffic run.
    lf_closeConnection();
}

void gf_startSimClient() {
    std::lock_guard lock(simClientThreadMutex);
    // The exit sequence has asked the previous thread to stop; asking again is harmless and means
    // the join can never wait for a thread nobody stops.
    simClientThread.request_stop();
    if (simClientThread.joinable())
        simClientThread.join();
    simClientThread = std::jthread([](std::stop_token stop) {
        const ThreadMark mark(simClientThreadName);
        gf_simClient(stop);
    });
}

void gf_requestSimClientStop() {
    std::lock_guard lock(simClientThreadMutex);
    simClientThread.request_stop();
}

void gf_joinSimClient() {
    std::lock_guard lock(simClientThreadMutex);
    if (simClientThread.joinable())
        simClientThread.join();
}

void gf_resetSimLink() {
    gf_requestSimClientStop();
    gf_joinSimClient();
    simRunning = false;
    {
        std::lock_guard lock(simConnectMutex);
        simConnectHandle = 0;
    }
    simRequestErrors = 0;
    frameEventCount = 0;
    gf_resetUserAc();
    gf_resetSimQueues();
}

void gf_simRequestError() {
    const int n = ++simRequestErrors;
    if (n < 3)
        return;
    gf_showMessage(fmt::format("SimConnect request error {}, see Log.txt", n), true);
    simErrorState = true;
    gf_requestExit(ExitReason::Restart, 10);
}

}  // namespace zeb
