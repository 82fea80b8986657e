/*
 * Keeps the request flags and a one-place slot for a typed destination. A hand-over fills the slot
 * under its mutex and then raises the flag; taking empties the slot under the same mutex, so each
 * stored destination is given out at most once.
 */
#include "shell/run_requests.h"

#include <mutex>

namespace zeb {

std::atomic<bool> destinationRequest{false};
std::atomic<bool> applyMaxLiveRequest{false};
std::atomic<bool> autoRangeRequest{false};
std::atomic<bool> navLightsRequest{false};
std::atomic<bool> rereadRequest{false};
std::atomic<bool> flushStaticRequest{false};
std::atomic<bool> parkingRefreshRequest{false};
std::atomic<bool> findCallsignRequest{false};
std::atomic<bool> blockCallsignRequest{false};
std::atomic<bool> clearNoLiveryRequest{false};
std::atomic<bool> liveryResetRequest{false};
std::atomic<bool> simSwitchResetRequest{false};

namespace {
std::mutex pendingDestinationMutex;
std::optional<PendingDestination> pendingDestination;
}  // namespace

void gf_handOverDestination(const PendingDestination& destination) {
    {
        std::lock_guard lock(pendingDestinationMutex);
        pendingDestination = destination;
    }
    // Raised only after the value is in place, so the flag never announces a destination that has
    // not been stored yet.
    destinationRequest.store(true);
}

std::optional<PendingDestination> gf_takePendingDestination() {
    std::lock_guard lock(pendingDestinationMutex);
    std::optional<PendingDestination> taken;
    // The swap with an empty optional takes the value and empties the slot in one step.
    taken.swap(pendingDestination);
    return taken;
}

void gf_clearLoopRequests() {
    destinationRequest.store(false);
    applyMaxLiveRequest.store(false);
    autoRangeRequest.store(false);
    navLightsRequest.store(false);
    parkingRefreshRequest.store(false);
    blockCallsignRequest.store(false);
    findCallsignRequest.store(false);
    std::lock_guard lock(pendingDestinationMutex);
    pendingDestination.reset();
}

}  // namespace zeb
