#include "base/worker_slots.h"

#include <algorithm>
#include <thread>

namespace zeb {

std::atomic<int> workerLimit{1};
std::atomic<int> runningWorkers{0};

void gf_waitForWorkerSlot() {
    // Sleeps on the count itself: a worker giving its slot back wakes the waiter at once (a timed
    // poll oversleeps by the timer slack, tens of microseconds per file of a scan).
    for (int running = runningWorkers.load(); running >= std::max(1, workerLimit.load());
         running = runningWorkers.load())
        runningWorkers.wait(running);
}

void gf_workerDone() {
    runningWorkers.fetch_sub(1);
    runningWorkers.notify_all();
}

bool gf_waitForWorkersDone(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (runningWorkers.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace zeb
