/*
 * Carries work from the producers to the simulator, and results back to the main loop. Producers
 * append poses, events, creations and removals; gf_sendSimQueues drains them into simulator calls,
 * and a creation that was sent stays in pendingCreations until its object turns up. Poses pass
 * through two halves that gf_swapPosBuffers exchanges, the rest through plain vectors under
 * simConnectMutex. Results travel the other way under simResultsMutex. An append to a shared queue
 * needs gf_wakeIdleLink under the same lock, or an idle link leaves the work until its next
 * wake-up.
 */
#include "simlink/sim_queues.h"

#include <fmt/format.h>

#include "base/log.h"
#include "base/message_line.h"
#include "base/util/clocks.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_link_internal.h"
#include "simlink/sim_vocabulary.h"
#include "simlink/user_aircraft.h"

namespace zeb {

std::mutex simConnectMutex;
SimHandle simConnectHandle = 0;  // under simConnectMutex (simlink/sim_connection.h)
bool simLinkIdle = false;
PosBuffers posBuffers;
std::vector<ClientEventCmd> clientEventQueue;
std::vector<AiCreateRequest> createQueue;
std::vector<std::uint32_t> removeQueue;
std::vector<PendingCreation> pendingCreations;
std::vector<std::uint32_t> addedAcIds;
// Separate from simConnectMutex, which the frame pump holds through all its simulator calls:
// taking or pushing results does not wait for those.
std::mutex simResultsMutex;
std::vector<SimResult> simResults;

namespace {

// Needs simConnectMutex held. The writer half is left out because the main loop appends to it
// without a lock; its poses count once gf_swapPosBuffers has made it the reader.
bool lf_queuesEmpty() {
    return posBuffers.reader->empty() && clientEventQueue.empty() && createQueue.empty() && removeQueue.empty();
}

}  // namespace

void gf_wakeIdleLink() {
    if (!simLinkIdle)
        return;
    // Cleared before the wake, so that later producers find it false and one idle spell costs one
    // wake, however much is queued.
    simLinkIdle = false;
    if (simConnectHandle != 0)
        gf_simWakeWait(simConnectHandle);
}

bool gf_markSimQueuesIdle() {
    std::lock_guard lock(simConnectMutex);
    // Test and mark share one lock with the producers: work queued earlier is seen here, work
    // queued later finds the mark and wakes the link. With two separate locks an append could slip
    // in between and wake nobody.
    simLinkIdle = lf_queuesEmpty();
    return simLinkIdle;
}

bool gf_simQueuesHoldWork() {
    std::lock_guard lock(simConnectMutex);
    if (lf_queuesEmpty())
        return false;
    simLinkIdle = false;
    return true;
}

void gf_updateAircraft(const AiPosRecord& pos) {
    try {
        posBuffers.writer->push_back(pos);
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: {}", "gf_updateAircraft", e.what()));
        throw;
    }
}

// The request is copied, but its liveryTitle stays a view: the text behind it must live until the
// pump has handed the request to lf_createAc.
void gf_queueCreateAc(const AiCreateRequest& request) {
    std::lock_guard lock(simConnectMutex);
    createQueue.push_back(request);
    gf_wakeIdleLink();
}

void gf_queueRemoveAc(std::uint32_t objectId) {
    std::lock_guard lock(simConnectMutex);
    removeQueue.push_back(objectId);
    gf_wakeIdleLink();
}

void gf_queueLights(std::uint32_t objectId, const AcLights& l) {
    // Conversion is modulo 2^32, so a state of -1 would go out as 4294967295; 0 and 1 stay as they
    // are.
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    std::lock_guard lock(simConnectMutex);
    clientEventQueue.push_back({objectId, NAV_LIGHTS_SET, u(l.nav)});
    clientEventQueue.push_back({objectId, BEACON_LIGHTS_SET, u(l.beacon)});
    clientEventQueue.push_back({objectId, LANDING_LIGHTS_SET, u(l.landing)});
    clientEventQueue.push_back({objectId, TAXI_LIGHTS_SET, u(l.taxi)});
    clientEventQueue.push_back({objectId, STROBES_SET, u(l.strobes)});
    clientEventQueue.push_back({objectId, LOGO_LIGHTS_SET, u(l.logo)});
    clientEventQueue.push_back({objectId, CABIN_LIGHTS_SET, u(l.cabin)});
    gf_wakeIdleLink();
}

void gf_queueNavLights(std::uint32_t objectId, std::int32_t state) {
    std::lock_guard lock(simConnectMutex);
    clientEventQueue.push_back({objectId, NAV_LIGHTS_SET, static_cast<std::uint32_t>(state)});
    gf_wakeIdleLink();
}

void gf_queueCabinLights(std::uint32_t objectId, std::int32_t state) {
    std::lock_guard lock(simConnectMutex);
    clientEventQueue.push_back({objectId, CABIN_LIGHTS_SET, static_cast<std::uint32_t>(state)});
    gf_wakeIdleLink();
}

void gf_pushSimResult(const SimResult& result) {
    std::lock_guard lock(simResultsMutex);
    simResults.push_back(result);
}

std::vector<SimResult>& gf_takeSimResults() {
    static std::vector<SimResult> taken;  // main loop thread only
    // Must come before the swap: otherwise simResults would receive the results already handed out
    // and deliver them a second time.
    taken.clear();
    std::lock_guard lock(simResultsMutex);
    taken.swap(simResults);
    return taken;
}

void gf_swapPosBuffers() {
    std::unique_lock lock(simConnectMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (simFrameRate <= 50.0f) {
            posBuffers.writer->clear();  // this tick's positions are dropped rather than waited for
            return;
        }
        lock.lock();
    }
    std::swap(posBuffers.writer, posBuffers.reader);
    // The half that comes back may still hold poses no frame has sent. They are discarded here, so
    // after two ticks without a frame between them only the second tick's poses go out.
    posBuffers.writer->clear();
    if (!posBuffers.reader->empty())
        gf_wakeIdleLink();
}

void gf_clearPosBuffers() {
    std::lock_guard lock(simConnectMutex);
    for (auto& half : posBuffers.halves)
        half.clear();
}

void gf_resetSimQueues() {
    {
        // The inner block releases this mutex before simResultsMutex is taken, so the two are not
        // held together.
        std::lock_guard lock(simConnectMutex);
        for (auto& half : posBuffers.halves)
            half.clear();
        posBuffers.writer = &posBuffers.halves[0];
        posBuffers.reader = &posBuffers.halves[1];
        clientEventQueue.clear();
        createQueue.clear();
        removeQueue.clear();
        simLinkIdle = false;
    }
    // The link thread has ended: its own lists are free.
    pendingCreations.clear();
    addedAcIds.clear();
    std::lock_guard lock(simResultsMutex);
    simResults.clear();
}

bool gf_sendSimQueues() {
    // Only tries the lock, so that a frame does not stall behind a producer. The result true then
    // means "not known to be empty", which keeps a busy frame from passing for an idle one.
    std::unique_lock lock(simConnectMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return true;  // busy: everything waits for the next frame
    if (lf_queuesEmpty())
        return false;
    if (simErrorState || simConnectHandle == 0) {
        posBuffers.reader->clear();
        clientEventQueue.clear();
        createQueue.clear();
        removeQueue.clear();
        return true;
    }
    const SimHandle h = simConnectHandle;
    const std::uint32_t user = userObjectId;
    for (const auto& pos : *posBuffers.reader) {
        // Keeps a pose from moving the user aircraft: with userObjectId 2, ids 0 to 2 are passed
        // over and 3 is sent.
        if (pos.objectId <= user)
            continue;
        gf_simSetDataOnSimObject(h, DEF_AI_POS, pos.objectId, 0, 0, AI_POS_BLOCK_SIZE, &pos);
    }
    posBuffers.reader->clear();
    // Events go out ahead of creations and removals, so one queued for an object that is also in
    // removeQueue is sent before the object's removal.
    for (const auto& ev : clientEventQueue) {
        const bool flaps = ev.eventId == FLAPS_SET;
        if (flaps)
            gf_simAIReleaseControl(h, ev.objectId, REQ_RELEASE_CONTROL);
        // A failed event is reported and then lost with the clear below; it is neither retried nor
        // counted through gf_simRequestError.
        if (!gf_simSucceeded(gf_simTransmitClientEvent(h, ev.objectId, ev.eventId, ev.data, GROUP_AI, 0))) {
            gf_showMessage(fmt::format("SimConnect TransmitClientEvent: {} fails", ev.eventId), true);
            continue;
        }
        if (flaps)
            gf_simAIReleaseControl(h, ev.objectId, REQ_RELEASE_CONTROL);
    }
    clientEventQueue.clear();
    for (const auto& request : createQueue)
        lf_createAc(request);
    createQueue.clear();
    for (const auto id : removeQueue)
        lf_removeAc(id);
    removeQueue.clear();
    return true;
}

void lf_createAc(const AiCreateRequest& request) {
    const std::string title(request.liveryTitle);  // the simulator takes a NUL-terminated text
    if (!gf_simSucceeded(gf_simAICreateNonATCAircraft(simConnectHandle, title.c_str(), request.callsign.c_str(),
                                                      request.initPos, REQ_CREATE_AC))) {
        gf_logHighlighted(fmt::format("! Simcon call to create ac in sim failed, hexid:{}, liv: \"{}\", callsign: {}",
                                      request.hexid, title, request.callsign));
        gf_simRequestError();
        return;
    }
    // Has to follow the creation directly, since it reads the id of the last packet sent. The pump
    // holds simConnectMutex here, which keeps requests of other threads from coming between.
    std::uint32_t sendId = 0;
    if (!gf_simSucceeded(gf_simGetLastSentPacketId(simConnectHandle, sendId))) {
        gf_logHighlighted("GetLastSentPacketID");
        sendId = 0;
    }
    // Recorded even with sendId 0, because the new object is matched by callsign. The hexid then
    // picks the result kind: 10000 gives StaticCreated, 10001 LiveCreated.
    pendingCreations.push_back({sendId, request.hexid, request.callsign});
}

void lf_removeAc(std::uint32_t objectId) {
    if (objectId <= userObjectId) {
        gf_logHighlighted(fmt::format("{} Simconnect call to remove ac with objectid {}", gf_utcClock(), objectId));
        return;
    }
    if (!gf_simSucceeded(gf_simAIRemoveObject(simConnectHandle, objectId, REQ_REMOVE_AC))) {
        gf_logHighlighted(
            fmt::format("{}!Simconnect call to remove AI ac from sim failed, id {}?", gf_utcClock(), objectId));
        gf_simRequestError();
    }
}

void gf_freezeNewAc(std::uint32_t objectId) {
    // Takes the lock itself and std::mutex is not recursive, so this must not be called from
    // within the frame pump. Control is released at once, while the three freezes wait in the
    // queue for a later frame.
    std::lock_guard lock(simConnectMutex);
    if (simConnectHandle == 0)
        return;
    gf_simAIReleaseControl(simConnectHandle, objectId, REQ_RELEASE_CONTROL);
    clientEventQueue.push_back({objectId, FREEZE_LATITUDE_LONGITUDE_SET, 1});
    clientEventQueue.push_back({objectId, FREEZE_ALTITUDE_SET, 1});
    clientEventQueue.push_back({objectId, FREEZE_ATTITUDE_SET, 1});
    gf_wakeIdleLink();
}

}  // namespace zeb
