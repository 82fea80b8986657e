#include "base/worker_slots.h"

#include <algorithm>
#include <thread>

namespace zeb {

std::atomic<int> workerLimit{1};
std::atomic<int> runningWorkers{0};

void gf_waitForWorkerSlot() {
    while (runningWorkers.load() >= std::max(1, workerLimit.load()))
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::microseconds(10));
}

void gf_workerDone() {
    runningWorkers.fetch_sub(1);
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
