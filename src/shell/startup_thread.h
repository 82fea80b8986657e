#pragma once
// The start-up thread: every start and restart of the program's work runs on one such thread,
// started by the window on its start-up message. It checks the program folder, reads the
// settings, makes the working folders, checks for updates, reads the model database (once per
// process), finds the simulator's install path, notes whether RealTraffic runs on this PC, reads
// the airport table, loads the liveries and add-on airports, re-applies the destination, the
// stay-on-top setting and the automatic range, and runs the traffic run, which ends in the main
// loop. The thread's life is the traffic run.
#include <atomic>
#include <chrono>

#include "base/worker_slots.h"

namespace zeb {

// The work runs after a restart (set by the exit sequence); skips the once-per-process checks.
extern std::atomic<bool> isRestart;
// The model and airline database has been read in this process.
extern std::atomic<bool> dbaseLoaded;

// The thread body; never raises (everything ends in gf_reportException "lf_startUpDVTN").
void lf_startUpDVTN();
// The initialisation part; raises on failure.
void lf_startUpInit();

// The name under which the start-up thread (and so the traffic run and the main loop) runs.
inline constexpr char startUpThreadName[] = "StartUp";
// The window's start-up message: a new start-up thread, which begins once the previous one has
// ended. Never waits itself.
void gf_startStartUpThread();
// Waits until no start-up thread runs; false when one still runs after timeout.
bool gf_waitForStartUpThread(std::chrono::milliseconds timeout);

}  // namespace zeb
