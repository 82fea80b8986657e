// Air legs of a live aircraft: the leg's timing, its vertical step (the climb toward the next
// report, the descent of an approach, the climb after leaving the ground), the pitch that goes
// with the vertical speed, the heading and bank of the turn, and the configuration by height:
// lights above and below 10000 ft, climb-out, approach and go-around.
#include <array>
#include <numeric>

#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "base/log.h"
#include "feed/weather_reader.h"
#include "models/model_database.h"
#include "simlink/sim_queues.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/leg_timing.h"

namespace zeb {

namespace {

// Per category Light, Buzjets, Large, Heavy, HighPerf, Rotorcraft.
struct AirLimits {
    // The largest bank aimed at when a report brings no roll.
    double maxBank;       // rad
    // At 100 ticks a second, 0.035 degrees per tick is 3.5 degrees a second.
    double maxBankRate;   // rad per tick
    double maxPitchRate;  // rad per tick
};
// Indexed by the category number, so the rows must keep the order of the categories.
constexpr std::array<AirLimits, acCategoryCount> kAirLimits{{
    {40 * degToRad, 0.035 * degToRad, 0.01 * degToRad},
    {35 * degToRad, 0.0275 * degToRad, 0.0085 * degToRad},
    {30 * degToRad, 0.02 * degToRad, 0.0075 * degToRad},
    {20 * degToRad, 0.015 * degToRad, 0.005 * degToRad},
    {90 * degToRad, 0.1 * degToRad, 0.03 * degToRad},
    {75 * degToRad, 0.06 * degToRad, 0.03 * degToRad},
}};

// Radians; nose up is negative.
constexpr double kLevelPitch = -0.05235987755982989;  // 3 degrees nose up
constexpr double kApproachNm = 10;

const AirLimits& lf_limits(std::int32_t category) {
    // A category outside the table, a negative one included, throws instead of reading past it.
    return kAirLimits.at(static_cast<std::size_t>(category));
}

bool lf_parkAirportSet() {
    return !parkAirport.code.empty();
}

bool lf_nearParkAirport(const LiveAc& a) {
    // Without a park airport nothing is near, so no approach can begin.
    return lf_parkAirportSet() && gf_distanceNm(a.pose(), parkAirport.pos()) <= kApproachNm;
}

std::int32_t lf_fullThrottle(const LiveAc& a, std::int32_t index) {
    // Rotorcraft get index 4 whatever index the caller asks for.
    return a.category == catRotorcraft ? 4 : index;
}

// The target pitch of a vertical speed (ft/min): 3 degrees nose up in level flight, up to 11.8
// degrees nose up at 2400 ft/min, 2.5 degrees nose down at 3000 ft/min down or more.
double lf_pitchOfVerticalSpeed(double v) {
    // A descent counts half as much as a climb. For 1200 ft/min up: 1200 / 600 * 2.2 = 4.4, so 7.4
    // degrees nose up; for 1200 down, 2.2 is taken from the 3 and leaves 0.8 nose up.
    const double w = v < 0 ? std::max(v, -3000.0) * 0.5 : std::min(v, 2400.0);
    return kLevelPitch - w / 600 * 2.2 * degToRad;
}

}  // namespace

// Sets the tick at which the aircraft is due at the next report, from the leg's distance and
// speed. Needs two reports; with fewer, at() throws, and the error is logged and passed on.
void LiveAc::nextPosAir() {
    try {
        // There is no air leg to time toward a stopped report; only rotorcraft get a new due tick,
        // from the ground timing.
        if (reports.at(1).stopped) {
            if (category == catRotorcraft)
                setGroundDueTick();
            return;
        }
        const PosReport& r0 = reports.at(0);
        const PosReport& r1 = reports.at(1);
        const double d = gf_distanceNm(gf_reportPos(r0), gf_reportPos(r1));
        double speed = 0;
        // The landing leg is flown at the speed of the report still in the air, or at 100 knots
        // when that is not positive.
        if (approach && !r1.airborne)
            speed = r0.groundSpeed > 0 ? r0.groundSpeed : 100;
        else
            speed = legSpeed();
        setNextDueTick(gf_legTicks(d, speed));
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: {}, {}, sz:{}", "nextPosAir", e.what(), acText(), reports.size()));
        throw;
    }
}

// Prepares the steps per tick for altitude, pitch, heading and bank up to the next report, then
// sets lights, gear, flaps and throttle by height. The vertical step comes first, since it can
// drop reports, move the due tick and change the vertical speed from which the pitch is taken.
void LiveAc::setupAir() {
    if (motionState != MotionState::TakeoffRoll && motionState != MotionState::Airborne)
        setMotionState(MotionState::Airborne);
    // A copy: setupVertical may erase reports, which moves them in the queue.
    const PosReport cur = reports.at(0);
    // A reference into the queue, not to be used once setupVertical has run, as an erasure may
    // leave it dangling.
    PosReport& next = reports.at(1);
    legTas = next.tas;
    legVsFpm = next.verticalSpeed;
    const double n = ticksToNext();
    // Once a flare has begun, the altitude and pitch steps are left as they are.
    if (flareStage == 0) {
        if (cur.airborne && next.airborne) {
            if (approach) {
                // Level reports low on an approach would stop the descent, so a rate replaces
                // them. Dividing ft/min by 6000 ticks a minute gives feet per tick: -600 becomes
                // -0.1.
                if (cur.altitude == next.altitude && agl <= 1000 && next.verticalSpeed + cur.verticalSpeed <= 100) {
                    const double v = descentRate();
                    next.verticalSpeed = legVsFpm = v;
                    stepAlt = v / 6000;
                } else {
                    stepAlt = (next.altitude - altitude) / n;
                }
            } else {
                const double x = (next.altitude - altitude) / n;
                // At or below 1000 ft the aircraft climbs at least 0.2 ft per tick, that is 1200
                // ft/min, unless maxClimbStep is smaller. Higher up it may also descend, and only
                // the climb is capped.
                stepAlt = agl <= 1000 ? std::min(std::max(x, 0.2), maxClimbStep) : std::min(x, maxClimbStep);
            }
        } else if (cur.airborne) {  // the landing leg
            // Descends to the airport's altitude by the due tick. Without a park airport, or with
            // QNH above 1013, it follows a rate instead.
            if (lf_parkAirportSet() && qnhHpa.load() <= 1013) {
                stepAlt = (parkAirport.alt - altitude) / n;
            } else {
                const double v = qnhHpa.load() > 1013 ? descentRate() : -601;
                next.verticalSpeed = legVsFpm = v;
                stepAlt = v / 6000;
            }
            setGear(true);
        } else if (next.airborne) {
            setClimbStep();
        } else {
            setupVertical();
        }
    }
    const PosReport& end = reports.at(1);  // setupVertical may have changed the queue
    // Read again, because setupVertical may have set a new due tick.
    const double t = ticksToNext();
    if (motionState != MotionState::TakeoffRoll && flareStage == 0) {
        const double r = lf_limits(category).maxPitchRate;
        stepPitch = std::clamp((lf_pitchOfVerticalSpeed(end.verticalSpeed) - pitch) / t, -r, r);
    }
    double turn = 0;
    const bool low = agl < (approach ? 2000 : 1000);
    // Near the ground the reported heading is followed directly, if it came by ADS-B together with
    // a roll; otherwise nextTurn decides.
    if (end.headingFromAdsb && end.roll && end.trueHeading && low)
        turn = gf_angleDiff(heading, *end.trueHeading);
    else
        turn = nextTurn();
    stepHeading = turn / t;
    // A reported roll is reached exactly at the due tick, without the category's limits.
    if (end.roll)
        stepBank = (*end.roll - bank) / t;
    else
        setBankStep(turn, t);
    if (cur.altitude >= 10000) {
        // The two flags make each configuration go out once per crossing of 10000 ft, not on every
        // leg.
        if (!highLights) {
            highLights = true;
            lowLights = false;
            gf_queueLights(objectId, {1, 1, 0, 0, 0, 0, 1});
            setThrottle(lf_fullThrottle(*this, 3));
            setGear(false);
            setFlaps(0);
        }
        return;
    }
    if (!lowLights) {
        lowLights = true;
        highLights = false;
        gf_queueLights(objectId, {1, 1, 1, 1, 1, 1, 1});
    }
    // These categories change between the approach and climb rules at 2050 ft above ground, the
    // others at 625 ft.
    const bool bigJet = category == catBuzjets || category == catLarge || category == catHeavy;
    if (agl <= (bigJet ? 2050 : 625))
        approachConfiguration();
    else
        climbConfiguration();
}

// Banks against the sign of the turn, by as many degrees as the turn has, within the category's
// limit. For Large, a turn of 40 degrees gives a target of -30; from level over 1000 ticks that is
// -0.03 degrees per tick, held to -0.02.
void LiveAc::setBankStep(double turn, double ticks) {
    const AirLimits& l = lf_limits(category);
    const double target = -std::clamp(turn, -l.maxBank, l.maxBank);
    stepBank = std::clamp((target - bank) / ticks, -l.maxBankRate, l.maxBankRate);
}

// Always at least 600 ft/min down, so a step made from it never climbs. Reports of -700 and -900
// with QNH 1023 give -800 - 60 = -860; with a mean of 0 and QNH 1013 the result is -601.
double LiveAc::descentRate() const {
    if (agl <= 100)
        return -600;
    const double mean = (reports.at(0).verticalSpeed + reports.at(1).verticalSpeed) / 2;
    return std::min(mean - (qnhHpa.load() - 1013) * 6.0, -601.0);
}

void LiveAc::setClimbStep() {
    const PosReport& next = reports.at(1);
    // Climbs or holds, never descends: a next report at or below the present altitude gives a step
    // of 0.
    stepAlt = next.altitude > altitude ? std::min((next.altitude - altitude) / ticksToNext(), maxClimbStep) : 0;
}

// Chooses the vertical step when both ends of the leg are on the ground but the aircraft is in the
// air. If the queued vertical speeds add up to a climb, it looks for a later airborne report to
// fly to; otherwise it descends at descentRate.
void LiveAc::setupVertical() {
    const double climb = std::accumulate(reports.begin(), reports.end(), 0.0,
                                         [](double sum, const PosReport& r) { return sum + r.verticalSpeed; });
    if (!approach && climb > 100) {
        // Position j stands for reports[j - 1], so the search starts at the third report and
        // leaves out the newest, which keeps one more report behind the new end of the leg.
        const std::size_t last = std::min<std::size_t>(reports.size() - 1, 10);
        bool found = false;
        for (std::size_t j = 3; j <= last && !found; ++j)
            found = findAirborneData(j);
        if (!found) {
            PosReport& next = reports.at(1);
            // With no airborne report to aim at, the climb goes on at 601 ft/min or more.
            next.verticalSpeed = std::max(next.verticalSpeed, 601.0);
            legVsFpm = next.verticalSpeed;
            stepAlt = legVsFpm / 6000;
        }
    } else {
        const double v = descentRate();
        reports.at(1).verticalSpeed = legVsFpm = v;
        stepAlt = v / 6000;
    }
    setGear(true);
}

bool LiveAc::findAirborneData(std::size_t index) {
    try {
        if (reports.size() < index || !reports.at(index - 1).airborne)
            return false;
        // Drops the reports between the current one and the one found, which becomes reports[1].
        // For index 4, reports 1 and 2 go.
        reports.erase(reports.begin() + 1, reports.begin() + static_cast<std::ptrdiff_t>(index - 1));
        const double d = gf_distanceNm(gf_reportPos(reports.at(0)), gf_reportPos(reports.at(1)));
        // The due tick must be set before setClimbStep, which divides by the ticks left until it.
        setNextDueTick(gf_legTicks(d, legSpeed()));
        setClimbStep();
        return true;
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: index:{} {}", "findAirborneData", index, e.what()));
        return false;
    }
}

void LiveAc::climbConfiguration() {
    shrinkDueLimits();
    gf_queueCabinLights(objectId, 1);
    departed = false;
    approach = false;
    const double v = reports.at(0).verticalSpeed;
    if (category == catRotorcraft)
        setThrottle(4);
    else if (v <= -250 && throttleIndex == 3)
        setThrottle(2);
    else if (v > 400 && throttleIndex == 4)
        setThrottle(3);
    if (agl >= 2400) {
        setGear(false);
        setFlaps(0);
    } else if (agl >= 2000) {
        if (v <= 100 && flapsIndex == 0)
            setFlaps(1);
    } else if (v <= 100) {
        if (flapsIndex == 0)
            setFlaps(1);
        else if (flapsIndex == 1)
            setFlaps(2);
    }
}

// Starts an approach on a descent of 250 ft/min or more near the park airport, and ends it on a
// climb above 600 ft/min, or away from the airport once the descent is weaker than 250. Rates in
// between change nothing during an approach near the airport.
void LiveAc::approachConfiguration() {
    gf_queueCabinLights(objectId, 0);
    const double v = reports.at(0).verticalSpeed;
    const bool near = lf_nearParkAirport(*this);
    if (v <= -250) {
        if (!approach && near) {
            setThrottle(lf_fullThrottle(*this, 1));
            setFlaps(3);
            setGear(true);
            // The approach flag keeps later calls out of this block, so one approach enters the
            // queue once. The stand data is cleared so that none from before carries over.
            arrivalQueue.push_back(hexid);
            approach = true;
            climbConfigured = false;
            standPos = {};
            standHeading = 0;
            standId = 0;
            standCargo = false;
            countdown = 1;
            dueLagLimit = departed ? 5000 : 3000;
            dueLeadLimit = 3000;
        }
    } else if (v > 600 || (approach && !near)) {
        // climbConfigured lets this run once per climb-out or go-around; the next approach clears
        // it.
        if (!climbConfigured) {
            shrinkDueLimits();
            setThrottle(4);
            // A departure climbing out of its rotation is no go-around for the gear: the takeoff
            // raises it itself, once off the ground.
            if (motionState != MotionState::TakeoffRoll)
                setGear(false);
            climbConfigured = true;
            approach = false;
            setFlaps(0);
            // Gives the altitude and pitch steps back to setupAir, which leaves them alone during
            // a flare.
            flareStage = 0;
        }
    }
}

}  // namespace zeb
