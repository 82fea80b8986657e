/*
 * Starts the program's exit once, whichever thread asks first. The first request records its
 * reason and runs the registered exit sequence on its own thread; later ones return at once.
 */
#include "base/exit_restart.h"

#include <mutex>

#include <fmt/format.h>

#include "base/log.h"
#include "base/thread_registry.h"

namespace zeb {

std::atomic<bool> exitingFlag{false};
std::atomic<bool> userClosedFlag{false};
std::atomic<ExitReason> exitReason{ExitReason::NotYetSet};
std::atomic<bool> closeDuringRestart{false};

namespace {
std::mutex sequenceMutex;
// A function-local static is built on first use, so a sequence can be registered regardless of the
// order in which globals are initialised.
ExitSequence& lf_sequence() {
    static ExitSequence sequence;
    return sequence;
}
}  // namespace

std::string_view gf_exitReasonText(ExitReason reason) {
    switch (reason) {
        case ExitReason::NotYetSet:
            return "NOT_YET_SET";
        case ExitReason::SimWasClosed:
            return "SIM WAS CLOSED";
        case ExitReason::Restart:
            return "RESTART";
        case ExitReason::RestartIpp:
            return "RESTART_IPP";
        case ExitReason::UserClosedSim:
            return "USER CLOSED SIM";
        case ExitReason::SystemError:
            return "SYSTEM ERROR";
    }
    return "?";
}

int gf_exitCode(ExitReason reason) {
    return reason == ExitReason::SystemError ? systemErrorExitCode : 0;
}

void gf_setExitSequence(ExitSequence sequence) {
    std::lock_guard lock(sequenceMutex);
    lf_sequence() = std::move(sequence);
}

void gf_requestExit(ExitReason reason, int delaySeconds) {
    // The exchange lets exactly one of several simultaneous callers go on. A later request leaves
    // the reason unchanged, but a user closing the simulator during a restart is noted.
    if (exitingFlag.exchange(true)) {
        const ExitReason running = exitReason.load();
        if (reason == ExitReason::UserClosedSim &&
            (running == ExitReason::Restart || running == ExitReason::RestartIpp))
            closeDuringRestart.store(true);
        return;
    }
    exitReason.store(reason);
    // Copied under the lock and started outside it, so the mutex is not held while the thread is
    // created.
    ExitSequence sequence;
    {
        std::lock_guard lock(sequenceMutex);
        sequence = lf_sequence();
    }
    if (!sequence) {
        gf_log(fmt::format("Exiting: {}", gf_exitReasonText(reason)));
        return;
    }
    try {
        gf_startDetachedThread(
            "FinalExit", [sequence = std::move(sequence), reason, delaySeconds] { sequence(reason, delaySeconds); });
    } catch (...) {
        // If the thread cannot be started, the request is undone so a later one can try again. The
        // reason is reset before the flag, otherwise it could overwrite the reason of the next
        // request.
        exitReason.store(ExitReason::NotYetSet);
        exitingFlag.store(false);
        throw;
    }
}

}  // namespace zeb
