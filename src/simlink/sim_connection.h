#pragma once
// The simulator connection: the SimClient thread that owns it (open and retry, registration of
// the program's vocabulary, dispatch of every message as it comes, or about once a millisecond
// where the simulator cannot wake the link), the check of the simulator generation, the handling
// of simulator exceptions and the count of failed requests.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/sim/sim_api.h"
#include "simlink/sim_queues.h"

namespace zeb {

// The open connection; 0 before the first open, while closed and after a restart. Written under
// simConnectMutex (and defined beside it, in sim_queues.cpp); every request outside the link
// thread reads it under that mutex and skips its work while it is 0.
extern SimHandle simConnectHandle;
// A flight runs in the simulator (the "Sim" event); cleared by QUIT and by a failed link thread.
extern std::atomic<bool> simRunning;
// The OPEN message named a simulator.
extern std::atomic<bool> simConnected;
// Set by the third failed request; while set no request goes to the simulator and the frame
// pump empties the outgoing queues unsent. Cleared only by gf_initSimQueues.
extern std::atomic<bool> simErrorState;
extern std::atomic<int> simRequestErrors;
// Frames per second, sampled every 30th Frame event; keeps its last sample while the link has
// turned its Frame event off (nothing queued).
extern std::atomic<float> simFrameRate;

inline constexpr const char* simClientName = "Dorvantine";
// The name under which the link thread runs (base/thread_registry.h).
inline constexpr char simClientThreadName[] = "SimClient";

// At the start of every traffic run, before the link thread starts: reserves room in the queues
// and clears simErrorState.
void gf_initSimQueues();
// The body of the SimClient thread.
void gf_simClient(std::stop_token stop);
// Joins the link thread of the previous run, then starts a new one running gf_simClient.
void gf_startSimClient();
// Asks the link thread to stop (it closes its connection on the way out).
void gf_requestSimClientStop();
// Waits until the link thread has ended (nothing when none runs).
void gf_joinSimClient();
// The reset for a restart, once the link thread has ended (it stops and joins it first): simRunning false,
// no handle, userObjectId 2, no failed requests, no one-second tick, the user aircraft's data,
// title, stand and span forgotten, every queue empty with the position buffers' halves in their
// first roles. simErrorState is left to gf_initSimQueues.
void gf_resetSimLink();
// One request of a thread other than the link thread (the range scan, the static CG, the flight
// plan, ALL_LIGHTS_TOGGLE, the engine levers): made under simConnectMutex with the open
// connection, e.g.
//     gf_simRequest([&](SimHandle h) { return gf_simRequestDataOnSimObject(h, REQ_STATIC_CG, ...); })
// nullopt when the connection is closed: nothing is sent and nothing failed. Otherwise the call's
// result, which the caller tests (and reports with gf_simRequestError when it failed).
template <typename Request>
std::optional<SimCode> gf_simRequest(Request&& request) {
    std::lock_guard lock(simConnectMutex);
    if (simConnectHandle == 0)
        return std::nullopt;
    return request(simConnectHandle);
}
// True when a request was made and failed.
inline bool gf_simRequestFailed(const std::optional<SimCode>& result) {
    return result && !gf_simSucceeded(*result);
}

// Counts a failed request; the third and every later one shows "SimConnect request error {},
// see Log.txt", sets simErrorState and requests a restart after 10 s.
void gf_simRequestError();

}  // namespace zeb
