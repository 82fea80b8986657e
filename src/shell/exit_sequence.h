#pragma once
// The exit sequence: what happens after gf_requestExit (base/exit_restart.h) accepted a request.
// It stops the datagram readers, waits for the traffic run to leave its main loop, takes every
// AI aircraft out of the simulator, closes the RealTraffic link and stops the simulator link;
// then it either ends the program (the window's quit message) or resets the state of every
// subsystem, counts the delay down on the message line and starts the work again (the window's
// start-up message).
//
// Serialisation: each sequence has a generation number. A request during a restart's countdown
// (exitingFlag is clear again by then) starts a newer sequence, which stops the countdown; the
// older sequence then returns without clearing exitingFlag or posting anything, so the newer
// request decides the outcome. A close request while a restart waits for the traffic run turns
// that restart into an end.
#include <chrono>

#include "base/exit_restart.h"

namespace zeb {

// How long an end waits for the traffic run's thread before it goes on without it.
inline constexpr std::chrono::milliseconds runThreadBound{3000};

// The exit thread's body; never raises (its catch-all reports with "FinalExit", then clears
// exitingFlag and posts the quit message).
void FinalExit(ExitReason reason, int delaySeconds);

// "Restarting after {} seconds" logged, then the countdown on the message line, one second a
// step, stopped early by a new request.
void lf_restartCountdown(unsigned delaySeconds);

// The reset of a restart: every subsystem's run state back to its start.
void lf_resetForRestart(ExitReason reason);

// Installs FinalExit as the sequence of gf_requestExit.
void gf_installExitSequence();

}  // namespace zeb
