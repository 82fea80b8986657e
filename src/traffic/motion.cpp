// The motion of a live aircraft in its first form: the pose takes each report when it is due,
// and an aircraft at the end of its track leaves (a parked one holds at its stand).
#include <cmath>

#include <fmt/format.h>

#include "base/log.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"

namespace zeb {

namespace {
constexpr std::int32_t kParkedHoldTicks = 60480000;  // one week
}

void LiveAc::nextPosMain() {
    if (reports.size() < 2) {
        if (motionState == MotionState::Parked && !reports.empty()) {
            reports.front().dueTick = gf_tickAdd(aiTick.load(), kParkedHoldTicks);
            reports.front().stopped = true;
            holdCount = 1;
            return;
        }
        removeFromSim();
        return;
    }
    const PosReport reached = reports.front();
    reports.pop_front();
    lat = reached.lat;
    lon = reached.lon;
    altitude = reached.altitude;
    bank = reached.roll.value_or(0.0);
    const PosReport& next = reports.front();
    if (!(next.lat == reached.lat && next.lon == reached.lon))
        heading = gf_initialBearing({reached.lat, reached.lon}, {next.lat, next.lon});
    onGround = !reached.airborne;
    legTas = next.tas;
    legVsFpm = next.verticalSpeed;
    if (next.airborne && motionState != MotionState::Airborne)
        setMotionState(MotionState::Airborne);
    else if (!next.airborne && motionState == MotionState::Airborne)
        touchDown();
}

void LiveAc::integrate() {}

void LiveAc::liveryRespawn() {
    if (simState != SimState::InSim)
        return;
    respawnHeading = heading;
    simState = SimState::Respawn;
    if (objectId != 0)
        removals.push_back(objectId);
}

}  // namespace zeb
