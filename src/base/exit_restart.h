#pragma once
// The one door through which the program stops or restarts.
#include <atomic>
#include <functional>
#include <string_view>

namespace zeb {

enum class ExitReason : int {
    NotYetSet = 0,      // "NOT_YET_SET": no request stored
    SimWasClosed = 1,   // "SIM WAS CLOSED"
    Restart = 2,        // "RESTART"
    RestartIpp = 3,     // "RESTART_IPP"
    UserClosedSim = 4,  // "USER CLOSED SIM"
    SystemError = 5,    // "SYSTEM ERROR"
};

// The name of a reason as the log shows it; "?" for a value outside the table.
std::string_view gf_exitReasonText(ExitReason reason);

// The exit code of a process whose run ended for the reason: systemErrorExitCode for SYSTEM
// ERROR, 0 for every other reason (the user's close, the simulator's end). The code of the
// window's quit message.
inline constexpr int systemErrorExitCode = 2;
int gf_exitCode(ExitReason reason);

// Set while an exit or restart is under way.
extern std::atomic<bool> exitingFlag;
// Set when the user closed the window or the simulator.
extern std::atomic<bool> userClosedFlag;
// The reason of the exit under way; NotYetSet between runs.
extern std::atomic<ExitReason> exitReason;

// A close of the window (USER CLOSED SIM) requested while a restart was under way: the restart
// then ends the program instead of starting it again. Cleared when an exit sequence begins.
extern std::atomic<bool> closeDuringRestart;

// The exit sequence that gf_requestExit starts on its own detached thread (registered as
// "FinalExit") with the reason and the delay. Set once by the application before any request
// can come; without one, a request only logs "Exiting: <reason>".
using ExitSequence = std::function<void(ExitReason reason, int delaySeconds)>;
void gf_setExitSequence(ExitSequence sequence);

// Requests the end or a restart of the program. Returns at once. Only the first request counts
// until the exit is over: it sets exitingFlag (one atomic exchange), stores the reason and starts
// the exit sequence. A later close request during a restart sets closeDuringRestart. When the
// exit thread cannot be started, exitingFlag and exitReason are cleared again and the
// std::system_error goes to the caller.
void gf_requestExit(ExitReason reason, int delaySeconds);

}  // namespace zeb
