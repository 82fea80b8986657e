#pragma once
// Worker slots of the scans (livery and add-on airport): at most workerLimit workers run at
// once. A worker takes its slot before its work starts and gives it back exactly once when it
// ends; the exit sequence waits for runningWorkers to reach 0 before the process ends.
#include <atomic>
#include <chrono>

namespace zeb {

extern std::atomic<int> workerLimit;     // at least 1; the start-up sets the hardware threads
extern std::atomic<int> runningWorkers;  // slots taken now
// Waits until runningWorkers < workerLimit, woken by gf_workerDone; the caller then takes the
// slot by incrementing runningWorkers.
void gf_waitForWorkerSlot();
// A worker's last step: gives its slot back.
void gf_workerDone();
// Waits until no worker runs; false when one still runs after timeout.
bool gf_waitForWorkersDone(std::chrono::milliseconds timeout);

}  // namespace zeb
