#pragma once
// The heart beat of a traffic run: one tick every 10 ms on the start-up thread (from then on the
// main loop thread, the only thread that changes the traffic manager's aircraft lists), the
// simulator's seconds counted on the reply to its once-a-second request, and the timed steps
// that hang off those seconds.
//
// A tick takes the window's hand-over requests, then either drives the traffic manager
// (simulator running) or keeps the link and the window alive (not running). A simulator second
// runs lf_perSecondWork and then, on the second count s: every 15 s lf_every5Seconds (which runs
// lf_every15Seconds, which runs lf_every30Seconds when s % 30 == 0) and nothing else; in the
// other seconds the checks on s % 16, 59, 61 and 62. The loop ends once an exit or restart is
// requested: the flags are tested once a simulator second, every 100 ticks while the simulator
// does not run, and every 100 ticks without a second while it runs (a silent simulator).
#include <cstdint>

#include "base/run_clock.h"

namespace zeb {

// Main loop thread state (reset by a restart through gf_resetMainLoopState).
extern bool flightNotRunning;     // latched on the first tick without a running simulator
extern int notRunningCountdown;   // ticks to the next second of the not-running branch
extern bool parkingRefreshPhase;  // the first 15-second phase of a parking renewal has run
extern int ticksWithoutSecond;    // ticks since the last simulator second while it runs

// Runs until an exit is requested; catches everything ("mainLoop").
void mainLoop();
// One tick; false ends the loop.
bool lf_workDVTN();
// One tick while the simulator does not run.
bool lf_workSimNotRunning();
// The per-second work while the simulator runs (increments secondCounter).
void lf_perSecondWork();
// The timed steps.
void lf_every5Seconds();
void lf_every15Seconds();
void lf_every30Seconds();
// The Re-read button's deferred work: waits while the static parking is computed.
void lf_checkRereadRequest();
// The window's hand-over requests that every tick takes.
void lf_takeWindowRequests();

// A restart: the state above back to its start, secondCounter 0.
void gf_resetMainLoopState();

}  // namespace zeb
