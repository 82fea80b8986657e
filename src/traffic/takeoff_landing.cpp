// Takeoff, flare and touch-down of a live aircraft: when a taxiing aircraft begins its takeoff
// roll and rotates (the rotation and lift-off then run tick by tick in integrate), the four flare
// stages above the runway, the moment the simulator reports the aircraft on the ground, and the
// configuration of the landing roll-out until the aircraft turns off the runway.
#include "traffic/takeoff_landing.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "base/log.h"
#include "feed/traffic_reader.h"
#include "platform/sim/sim_api.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/stand_learning.h"

namespace zeb {

namespace {

constexpr std::int32_t kRotorcraft = 5;
constexpr std::int32_t kLight = 0;
constexpr double kFlarePitch = -0.06981317007977318;  // 4 degrees nose up
constexpr double kRunwayTurnOff = 15 * degToRad;
// The takeoff speed (kt) by category: Light, Buzjets, Large, Heavy, HighPerf, Rotorcraft.
constexpr std::array<double, 6> kTakeoffSpeed{90, 110, 140, 150, 220, 0};

// The lights of the takeoff: all on but the cabin.
constexpr AcLights kTakeoffLights{1, 1, 1, 1, 1, 1, 0};
// The lights after leaving the runway: landing and strobes off, cabin on.
constexpr AcLights kTaxiInLights{1, 1, 0, 1, 0, 1, 1};

// One flare stage: reached at the static CG height plus `above` feet.
struct FlareStage {
    double above;
    double stepAlt;
    double verticalSpeed;
};
// Ordered from high to low, because flareStage indexes the next stage to reach. The two rates
// describe the same descent at about 6000 to 1 (-0.05 goes with -300), so change them together.
constexpr std::array<FlareStage, 4> kFlareStages{
    {{30, -0.1, -601}, {20, -0.075, -450}, {10, -0.05, -300}, {3, -0.025, -150}}};

}  // namespace

// A negative category becomes a huge index in the cast, so it throws as well. The 0 for rotorcraft
// lets them pass the speed test at any ground speed.
double gf_takeoffSpeed(std::int32_t category) {
    return kTakeoffSpeed.at(static_cast<std::size_t>(category));
}

void gf_sendEngineLevers(std::uint32_t objectId, double spoilersPct, double leverPct) {
    const double data[3] = {spoilersPct, leverPct, leverPct};
    // The lock is held over both the connection check and the send, so the handle tested is the
    // handle used. Object ids below the user's are turned away along with the user's own.
    std::lock_guard lock(simConnectMutex);
    if (simConnectHandle == 0 || simErrorState.load() || objectId <= userObjectId.load())
        return;
    gf_simSetDataOnSimObject(simConnectHandle, DEF_ENGINE_LEVERS, objectId, 0, 0, sizeof data, data);
}

void LiveAc::startTakeoff() {
    // A towed aircraft is only logged; its takeoff goes ahead like any other.
    if (towed)
        gf_logHighlighted("towed aircraft takes-off?");
    departed = true;
    setThrottle(0);
    if (category != kRotorcraft)
        gf_queueClientEvent(objectId, SPOILERS_SET, 0);
    setFlaps(1);
    approach = landed = climbConfigured = false;
    gf_queueLights(objectId, kTakeoffLights);
    dueLagLimit = 5000;
    dueLeadLimit = 3000;
    if (!opr.empty())
        lf_learnSoftParkPos(*this, true);
}

// Waits for a departed aircraft at 43 kt or more that is not yet in its takeoff roll, then picks
// the climb step for the rotation from the reports still ahead. stepAlt has to be set here, since
// startRotation leaves it alone.
void LiveAc::takeoffTrigger() {
    if (!departed || motionState == MotionState::TakeoffRoll || reports.at(0).groundSpeed < 43)
        return;
    bool slowClimbAhead = false;
    for (std::size_t i = 1; i < reports.size(); ++i)
        slowClimbAhead = slowClimbAhead || reports[i].verticalSpeed <= 256;
    // One later report climbing at 256 or less is enough to hold the rotation back until all later
    // reports are airborne and at takeoff speed.
    if (slowClimbAhead) {
        if (allAtTakeoffSpeedAhead() && allAirborneAhead()) {
            stepAlt = maxClimbStep;
            startRotation();
        }
        return;
    }
    if (allAirborneAhead()) {
        const PosReport& r1 = reports.at(1);
        // Spreads the climb to the next report over the ticks until it is due: 50 feet in 200
        // ticks gives 0.25 a tick. The floors of 25 ticks and 0.1 feet keep the step positive and
        // stop a report that is nearly due or overdue from causing a leap.
        const double t = std::max(gf_tickDiff(r1.dueTick, aiTick.load()), 25);
        stepAlt = std::max(r1.altitude - altitude, 0.1) / t;
    } else {
        stepAlt = maxClimbStep;
    }
    startRotation();
}

bool LiveAc::allAirborneAhead() const {
    for (std::size_t i = 1; i < reports.size(); ++i)
        if (!reports[i].airborne)
            return false;
    return true;
}

bool LiveAc::allAtTakeoffSpeedAhead() const {
    const double v = gf_takeoffSpeed(category);
    for (std::size_t i = 1; i < reports.size(); ++i)
        if (reports[i].groundSpeed < v)
            return false;
    return true;
}

void LiveAc::startRotation() {
    countdown = rotationTicks;
    // Spreads the remaining pitch change evenly over the rotation; the floor of 1 avoids a
    // division by zero.
    stepPitch = (rotationPitch - pitch) / std::max(rotationTicks, 1);
    bank = stepBank = 0;
    if (!departed)
        startTakeoff();
    // From here on takeoffTrigger returns early and touchDown ignores a ground contact, so the
    // rotation is neither restarted nor taken for a landing.
    setMotionState(MotionState::TakeoffRoll);
    curve.deactivate();
    stepHeading = 0;
    // startTakeoff does not clear rollOut and is skipped for an aircraft already marked departed,
    // so the landing state is undone here in either case. This must follow startTakeoff, whose
    // throttle setting it replaces.
    if (rollOut) {
        // Taking off again out of a landing roll: the takeoff configuration, spoilers retracted.
        rollOut = approach = landed = false;
        setThrottle(4);
        if (category != kRotorcraft)
            gf_queueClientEvent(objectId, SPOILERS_SET, 0);
        setFlaps(1);
    }
}

// Moves on by at most one stage a call. The first stage may use the airport's elevation as well as
// agl; the later ones go by agl alone. Each stage overwrites the current report's vertical speed,
// so that it matches the new descent step.
void LiveAc::flare() {
    const double cg = staticCgHeight;
    if (flareStage == 0) {
        if (!groundRef.has_value() && !parkAirport.code.empty())
            groundRef = trafficReader.parkAirportElevation();
        flareRefHeight = groundRef ? altitude - *groundRef : agl;
        // The lower of the two heights decides. With cg 12 the limit is 42: at altitude 640 over
        // an elevation of 600 the flare starts even if agl still reads 55.
        if (std::min(flareRefHeight, agl) <= cg + kFlareStages[0].above) {
            stepAlt = kFlareStages[0].stepAlt;
            stepPitch = (kFlarePitch - pitch) / std::max(flareTicks, 1);
            reports.at(0).verticalSpeed = kFlareStages[0].verticalSpeed;
            flareStage = 1;
        }
        return;
    }
    if (flareStage >= 4)
        return;
    const FlareStage& next = kFlareStages.at(static_cast<std::size_t>(flareStage));
    if (agl > cg + next.above)
        return;
    groundRef.reset();
    stepAlt = next.stepAlt;
    reports.at(0).verticalSpeed = next.verticalSpeed;
    // flareStage still holds the old count here, so this happens on reaching the third stage, 10
    // feet above the static height.
    if (flareStage == 2)
        setThrottle(0);
    ++flareStage;
}

void LiveAc::touchDown() {
    if (simState == SimState::Removing || motionState == MotionState::TakeoffRoll)
        return;
    // Only an aircraft in its flare or on approach gets the landing configuration and an entry in
    // arrivalQueue; any other contact just stops the descent and marks it on the ground.
    if (flareStage != 0 || approach) {
        derotating = rollOut = true;
        // rollOutStep measures the turn off the runway against this heading.
        touchdownHeading = heading;
        approach = false;
        landed = true;
        if (category != kRotorcraft)
            gf_queueClientEvent(objectId, SPOILERS_SET, 16383);
        if (category != kLight)
            gf_sendEngineLevers(objectId, 100, fsltl ? -100 : 100);
        const std::int32_t n = touchdownTicks;
        if (n > 0) {
            // Brings the nose to its static pitch and the wings level over n ticks: a bank of 0.05
            // with n = 100 changes by -0.0005 a tick.
            stepPitch = (staticPitch - pitch) / n;
            stepBank = -bank / n;
        } else {
            gf_log(fmt::format("{} ! onGround slots {:.1F}", callsign, static_cast<double>(n)));
            stepPitch = staticPitch;
            stepBank = 0;
        }
        arrivalQueue.push_back(hexid);
    }
    onGround = true;
    stepAlt = 0;
    countdown = 1;
}

void LiveAc::rollOutStep() {
    // A turn to either side counts: after touching down on 270 degrees, 284 is still roll-out and
    // 286 ends it.
    if (std::abs(gf_angleDiff(touchdownHeading, heading)) >= kRunwayTurnOff) {
        setFlaps(0);
        rollOut = false;
        touchdownHeading = 0;
        setThrottle(category == kRotorcraft ? 4 : 0);
        if (category != kRotorcraft)
            gf_queueClientEvent(objectId, SPOILERS_SET, 0);
        if (category != kLight)
            gf_sendEngineLevers(objectId, 0, 0);
        gf_queueLights(objectId, kTaxiInLights);
    } else if (reports.at(0).groundSpeed <= 90) {
        if (category != kRotorcraft)
            gf_queueClientEvent(objectId, SPOILERS_SET, 0);
        if (category != kLight)
            gf_sendEngineLevers(objectId, 0, 0);
        setFlaps(1);
    }
}

}  // namespace zeb
