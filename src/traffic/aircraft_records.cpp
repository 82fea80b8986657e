/*
 * Keeps the records' shared lists and carries out what changes a simulator object: its settings,
 * its lights and its departure. Setting changes become client events appended to clientEventQueue
 * under simConnectMutex, while removals and the aircraft lists are touched without a lock and so
 * stay with the main loop thread. Stand occupancy has its own lock, standListMutex. Throttle and
 * flaps remember the last index sent, so callers can repeat a setting on any tick without flooding
 * the queue.
 */
#include "traffic/aircraft_records.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <random>
#include <stdexcept>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/log.h"
#include "base/window_status.h"
#include "simlink/sim_vocabulary.h"
#include "traffic/live_ac_update.h"
#include "traffic/window_services.h"

namespace zeb {

std::vector<LiveAc> liveAcs;
std::vector<SimAc> staticAcs;
std::vector<std::uint32_t> spawnList;
std::deque<AiCreateRequest> liveCreates;
std::deque<AiCreateRequest> staticCreates;
std::deque<std::uint32_t> removals;
std::vector<SimResult> postCreationList;
std::deque<std::uint32_t> arrivalQueue;
std::unordered_map<std::uint32_t, TitleView> liveryCache;
std::vector<std::string> ghostList;

namespace {

// Index 4 sends the same value as index 0. A new record starts with flapsIndex 4, so its first
// setFlaps(0) still differs and is sent.
constexpr std::array<std::uint32_t, 5> kFlapsData{0, 3072, 10240, 16383, 0};
constexpr std::array<std::uint32_t, 5> kThrottleData{0, 4914, 8191, 11468, 16383};

std::uint32_t lf_tableValue(const std::array<std::uint32_t, 5>& table, std::int32_t index) {
    if (index < 0 || index > 4)
        throw std::out_of_range(fmt::format("setting index {} outside 0..4", index));
    return table[static_cast<std::size_t>(index)];
}

}  // namespace

SimAc::SimAc(AcProfile&& profile, std::int32_t standNumber, GeoPos standPosition, double standHeadingRad,
             bool cargoStand)
    : AcProfile(std::move(profile)),
      standPos(standPosition),
      standHeading(standHeadingRad),
      standId(standNumber),
      standCargo(cargoStand) {}

void gf_queueClientEvent(std::uint32_t objectId, ClientEventId event, std::uint32_t data) {
    std::lock_guard lock(simConnectMutex);
    clientEventQueue.push_back({objectId, static_cast<std::uint32_t>(event), data});
    gf_wakeIdleLink();
}

void SimAc::removeFromSim() {
    if (simState == SimState::Buffered) {
        removeFlag = true;
        return;
    }
    // With an object id already set, a CreateQueued aircraft falls through to the normal removal
    // below.
    if (simState == SimState::CreateQueued && objectId == 0) {
        // The creation is on its way: the object leaves once it exists.
        removeWhenCreated = true;
        return;
    }
    gf_freeStand(standId);
    simState = SimState::Removing;
    if (objectId != 0 && static_cast<std::int32_t>(objectId) == shownObjectId) {
        // The object id shown beside CALLSIGN_2_OBJECTID goes with its aircraft.
        shownObjectId = 0;
        gf_setWindowText(&MainWindow::objectIdText, "", WindowRegion::SettingsArea);
        if (!CALLSIGN_2_OBJECTID.getValue().empty()) {
            CALLSIGN_2_OBJECTID.value = "";
            gf_refreshStringEdit(CALLSIGN_2_OBJECTID);
        }
    }
    if (objectId != 0)
        removals.push_back(objectId);
    else
        gf_logHighlighted(fmt::format("removing act {} with objectid=0 ?", acText()));
}

// The table lookup throws before anything is queued or stored, so a bad index leaves the queue and
// throttleIndex as they were.
void SimAc::setThrottle(std::int32_t index) {
    if (index == throttleIndex)
        return;
    // Nothing is sent for 5, but recording it makes the next index from 0 to 4 count as a change
    // and go out.
    if (index == 5) {
        throttleIndex = 5;
        return;
    }
    gf_queueClientEvent(objectId, THROTTLE_SET, lf_tableValue(kThrottleData, index));
    throttleIndex = index;
}

// Category 5 leaves before the table is read, so flapsIndex keeps its value and no index throws.
// For the others index 1 sends 3072.
void SimAc::setFlaps(std::int32_t index) {
    if (index == flapsIndex || category == 5)
        return;
    gf_queueClientEvent(objectId, FLAPS_SET, lf_tableValue(kFlapsData, index));
    flapsIndex = index;
}

// Keeps no last state: a repeated call queues the event again.
void SimAc::setGear(bool down) const {
    if (category == 5)
        return;
    gf_queueClientEvent(objectId, GEAR_SET, down ? 1 : 0);
}

void SimAc::setParkedSystems() {
    setThrottle(0);
    setFlaps(0);
    gf_queueClientEvent(objectId, ENGINE_AUTO_SHUTDOWN, 0);
    AcLights lights;
    lights.nav = NAV_LIGHTS_WHILE_PARKED.value ? 1 : 0;
    lights.logo = 1;
    if (!standCargo) {
        thread_local std::mt19937 rng{std::random_device{}()};
        // With RANDOM on, remainders 0 to 8 out of 0 to 9 light the cabin, about nine aircraft in
        // ten.
        lights.cabin = (!RANDOM.value || rng() % 10 <= 8) ? 1 : 0;
    }
    gf_queueLights(objectId, lights);
}

LiveAc::LiveAc(const PosReport& first, AcProfile&& profile, double stamp) : SimAc(), reports{first}, lastStamp(stamp) {
    // Only the profile part is replaced, so the simulator state keeps its defaults: Buffered, no
    // object, no stand.
    static_cast<AcProfile&>(*this) = std::move(profile);
}

// The tick's lines (aircraft_records.h), counted from objectId's line: the front's copy ends
// line 1, the curve's control point opens line 4, which curveStep ends.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t lf_tickOffset(std::size_t offset) {
    return offset - offsetof(LiveAc, objectId);
}
// Adding or moving a field among the tick's fields stops the build here. The 8-byte heading at 56
// ends at 64, and curveStep at 312 ends at 320, five full lines.
static_assert(alignof(LiveAc) == 64 && offsetof(LiveAc, objectId) % 64 == 0, "objectId opens a line");
static_assert(lf_tickOffset(offsetof(LiveAc, heading)) == 56, "line 0 ends in the heading");
static_assert(lf_tickOffset(offsetof(LiveAc, reports)) == 120, "the front's copy ends line 1");
static_assert(lf_tickOffset(offsetof(LiveAc, curve.ctrlEast)) == 256, "the control point opens line 4");
static_assert(lf_tickOffset(offsetof(LiveAc, curveStep)) == 312, "curveStep ends line 4");
#pragma GCC diagnostic pop

void LiveAc::setMotionState(MotionState state) {
    // Repeating a state must not overwrite prevMotionState, which arrivalTrigger reads to tell
    // whether a taxiing aircraft came off a stand.
    if (state == motionState)
        return;
    prevMotionState = motionState;
    motionState = state;
}

void gf_freeStand(std::int32_t standNumber) {
    if (standNumber == 0)
        return;
    std::lock_guard lock(standListMutex);
    const auto n = static_cast<std::size_t>(standNumber);
    // Stand 7 is expected at index 6; if another number sits there, the scan below looks for it,
    // and an unknown number changes nothing.
    if (standNumber > 0 && n <= standList.size() && standList[n - 1].number == n) {
        standList[n - 1].liveOccupied = false;  // stands are numbered in list order
        return;
    }
    for (Stand& s : standList) {
        if (s.number == static_cast<std::uint32_t>(standNumber)) {
            s.liveOccupied = false;
            return;
        }
    }
}

// The pointer goes into the vector, so it holds only until liveAcs grows or a record is erased or
// moved.
LiveAc* gf_findLiveByHexid(std::uint32_t hexid) {
    for (LiveAc& ac : liveAcs)
        if (ac.hexid == hexid)
            return &ac;
    return nullptr;
}

// An id of 0 matches the first aircraft that has no object.
LiveAc* gf_findLiveByObjectId(std::uint32_t objectId) {
    for (LiveAc& ac : liveAcs)
        if (ac.objectId == objectId)
            return &ac;
    return nullptr;
}

}  // namespace zeb
