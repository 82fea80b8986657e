// The ground legs of a live aircraft: leaving the stand by a pull-out or a pushback that ends
// straight or turning, corners rounded on quadratic Bezier curves, half-way reports before sharp
// slow corners and strong speed changes, the ground turn rate fitted to the time a leg allows,
// and the timing of each leg.
#include "traffic/ground_motion.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "airportdata/stand.h"
#include "base/config_params.h"
#include "base/log.h"
#include "models/aircraft_identity.h"
#include "simlink/sim_queues.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/leg_timing.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_services.h"

namespace zeb {

namespace {

constexpr double kMetresPerDegLat = 111132.95;
// These limits are in nautical miles to compare directly with gf_distanceNm: 50 m / 1852 =
// 0.026998.
constexpr double kFiftyMetresNm = 0.02699784017278618;
constexpr double kHundredMetresNm = 100.0 / metresPerNm;
constexpr double kThirtyMetresNm = 0.016198704103671708;
constexpr double kStandEntryNm = 0.018898488120950324;  // 35 m

// The lights of an aircraft leaving its stand: nav, beacon, taxi and logo on.
constexpr AcLights kLeavingStandLights{1, 1, 0, 1, 0, 1, 0};

// Corrects by one turn only, enough for a heading in [0, 2 pi] plus or minus up to pi: 3 pi
// becomes pi, -pi/2 becomes 3 pi/2.
double lf_wrapHeading(double h) {
    if (h > twoPi)
        h -= twoPi;
    else if (h < 0)
        h += twoPi;
    return h;
}

// Ticks to cover that distance at that speed: rounded, never negative, at most the longest leg.
std::int32_t lf_travelTicks(double distanceNm, double speedKt) {
    // Hours times 360000 ticks of 10 ms: 0.05 nm at 5 kt is 0.01 h, or 3600 ticks.
    const double t = std::round(distanceNm / speedKt * 100.0 * 3600.0);
    // Written as a negation so that a NaN, as from 0 / 0, also gives 0.
    if (!(t > 0))
        return 0;
    // Compared before the cast, because a zero speed over a real distance gives infinity, which no
    // integer can hold.
    return t >= maxLegTicks ? maxLegTicks : static_cast<std::int32_t>(t);
}

// The due-tick difference of two reports as the ground legs time them: 25 when it is negative
// or below 26.
std::int32_t lf_dueSpan(const PosReport& from, const PosReport& to) {
    const std::int32_t i = gf_tickDiff(to.dueTick, from.dueTick);
    return i < 26 ? 25 : i;
}

bool lf_samePos(const PosReport& a, const PosReport& b) {
    return a.lat == b.lat && a.lon == b.lon;
}

// A report that moves to pos at the pushback speed: a copy of the front report, on the ground.
PosReport lf_standLeg(const PosReport& front, GeoPos pos, double speedKt, std::int32_t dueTick) {
    PosReport r = front;
    r.lat = pos.lat;
    r.lon = pos.lon;
    r.altitude = 0;
    r.airborne = false;
    r.roll.reset();
    r.trueHeading.reset();
    r.groundSpeed = speedKt;
    r.stopped = false;
    r.dueTick = dueTick;
    return r;
}

}  // namespace

// Treats the surroundings of the reference as flat. A degree of longitude shrinks with the cosine
// of the latitude: at 60 degrees it counts about 55566 m instead of 111133 m.
GroundPoint gf_localPoint(double refLat, double refLon, double lat, double lon) {
    const double ref = refLat > 180 ? refLat - 360 : refLat;
    return {(lat - refLat) * kMetresPerDegLat, gf_lonDiff(refLon, lon) * kMetresPerDegLat * std::cos(ref * degToRad)};
}

// Shapes the leg first and times it last, because the steps insert, erase or replace reports and
// setGroundDueTick must see the final reports[1]. A queue too short for a step is logged here and
// the exception passed on.
void LiveAc::nextPosGround() {
    try {
        switch (motionState) {
            case MotionState::Pushback:
                pushbackLeg();
                break;
            case MotionState::PushedBack:
                break;
            case MotionState::Parked:
                dueLagLimit = departed ? 5000 : 3000;
                dueLeadLimit = 3000;
                if (leavingStand) {
                    const double a = gf_initialBearing(standPos, gf_reportPos(reports.back()));
                    const double d = gf_angleDiff(standHeading, a);
                    // The newest report decides the way out: with the stand facing 90 degrees, a
                    // bearing of 170 is 80 off the nose and pulls out, one of 200 is 110 off and
                    // is pushed back. Rounding puts 89.5 with the pushbacks.
                    if (std::round(std::abs(d) * radToDeg) < 90)
                        pullOut();
                    else
                        pushback();
                }
                break;
            default:
                if (!reports.at(1).stopped)
                    chooseCorner();
                arrivalTrigger();
                break;
        }
        setGroundDueTick();
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}, {}, sz:{}", "nextPosGround", e.what(), gf_acText(*this), reports.size()));
        throw;
    }
}

// Counts down the 2 set by pushback(): step 1 settles how the push ends, step 0 finishes it. The
// queue was filled with the left end last and the right end kept in heldReport, so a left turn
// needs no change here.
void LiveAc::pushbackLeg() {
    --pushbackStep;
    if (pushbackStep == 1) {
        if (!pushbackTurnRight.has_value()) {
            reports.pop_back();
        } else if (*pushbackTurnRight) {
            reports.pop_back();
            reports.push_back(heldReport);
        }
        // A pushback that ends straight has no turn: it runs on to the pushback point.
        if (reports.size() >= 3) {
            setupCurve();
            // The side points lie at right angles to the push, so the corner is known without
            // measuring. setGroundDueTick uses it to fit the turn rate.
            turnAngle = 90;
        }
    } else if (pushbackStep == 0) {
        targetHeading = heading;
        gf_queueClientEvent(objectId, ENGINE_AUTO_START, 0);
        setThrottle(0);
        setFlaps(1);
        setMotionState(MotionState::PushedBack);
        pushbackStep = 1;
        holdDistance = 900;
        holdCount = 0;
        // Cleared only now that the push is over; pullOut clears it at its start.
        leavingStand = false;
    }
}

void LiveAc::chooseCorner() {
    if (reports.size() == 2) {
        // The last leg has no corner to round, and while a hold is counted it is not split either.
        if (holdCount <= 0)
            setupStraight();
    } else if (reports.at(2).stopped) {
        setupStraight();
    } else {
        const double a = std::abs(nextTurn()) * radToDeg;
        const PosReport& r0 = reports.at(0);
        const PosReport& r1 = reports.at(1);
        if (a <= 3) {
            setupStraight();
        } else if (a > 45 && gf_distanceNm(gf_reportPos(r0), gf_reportPos(r1)) > kFiftyMetresNm &&
                   r0.groundSpeed <= 43 && lf_dueSpan(r0, r1) >= 600) {
            insertMidpoint();
        } else if (a <= 160 && !lf_samePos(reports.at(2), r0)) {
            setupCurve();
            turnAngle = a;
        } else {
            setupStraight();
        }
    }
    if (curve.active()) {
        turning = false;
    } else {
        // Without a curve the heading itself has to turn. A deviation up to 3 degrees does not
        // count as a turn, and turning then tells setGroundDueTick to use curveAngle rather than
        // turnAngle.
        curveAngle = std::abs(gf_angleDiff(heading, targetHeading)) * radToDeg;
        turning = curveAngle > 3;
    }
}

void LiveAc::arrivalTrigger() {
    if (!reports.back().stopped || motionState != MotionState::Taxi || !parkAirportLoaded.load())
        return;
    const bool fromStand = prevMotionState == MotionState::Pushback || prevMotionState == MotionState::PushedBack ||
                           prevMotionState == MotionState::Parked;
    // An aircraft that has just left a stand would otherwise be drawn into one again; a towed one
    // may go from stand to stand.
    if (!towed && fromStand)
        return;
    // A holding aircraft enters without the speed and distance tests; one still rolling must have
    // a next report of at most 5 kt and be within 35 m of the track's end.
    if (holdCount > 0)
        enterStand(landed);
    else if (reports.at(1).groundSpeed <= 5 && gf_distanceNm(pose(), gf_reportPos(reports.back())) <= kStandEntryNm)
        enterStand(false);
}

void LiveAc::setupGround() {
    if (motionState == MotionState::Airborne || motionState == MotionState::Parked) {
        setMotionState(MotionState::Taxi);
    } else if (!departed) {
        if (rollOut)
            rollOutStep();
        else
            setThrottle(category == 5 ? 4 : 0);
    } else if (category == 5) {
        setThrottle(4);
    } else {
        // The coming speed needs 5 kt more than the present one for the same setting: 18 kt now
        // and 26 kt next gives index 2.
        const double g0 = reports.at(0).groundSpeed;
        const double g1 = reports.at(1).groundSpeed;
        if (g0 >= 25 || g1 >= 30)
            setThrottle(4);
        else if (g0 >= 20 || g1 >= 25)
            setThrottle(2);
        else if (g0 >= 15 || g1 >= 20)
            setThrottle(1);
        else
            setThrottle(0);
    }
    if (!rollOut && !departed)
        shrinkDueLimits();
    // During a flare or takeoff roll the pitch and bank belong to those manoeuvres and must not be
    // flattened.
    if (flareStage == 0 && motionState != MotionState::TakeoffRoll) {
        pitch = staticPitch;
        stepPitch = bank = stepBank = 0;
    }
    if (curve.active())
        curveStep = 1.0 / ticksToNext();
    legTas = reports.at(1).groundSpeed;
    if (motionState == MotionState::Pushback)
        legTas = -legTas;
    takeoffTrigger();
}

void LiveAc::setGroundDueTick() {
    const PosReport& r0 = reports.at(0);
    const PosReport& r1 = reports.at(1);
    if (r1.stopped) {
        // A stopped report gives no usable speed, so the reports' own spacing times the leg: due
        // ticks 1000 and 1400 at tick 1100 leave 300.
        const std::int32_t c = gf_tickDiff(gf_tickAdd(r0.dueTick, lf_dueSpan(r0, r1)), aiTick.load());
        setNextDueTick(std::max(c, 25));
        return;
    }
    // Starts again from the standard rate, so that the fit of one leg does not build on that of
    // the last.
    turnRate = turnRateStd;
    // After setupCurve reports[1] is the curve's end, so this is the straight distance across the
    // corner, not the path along it.
    const double d = gf_distanceNm(gf_reportPos(r0), gf_reportPos(r1));
    const std::int32_t n = gf_legTicks(d, legSpeed());
    if ((curve.active() || turning) && turnRate > 0) {
        const double g = turning ? curveAngle : turnAngle;
        if (g != 0 && d > 0)
            turnRate = gf_fittedTurnRate(turnRate, g, n, d);
        // Turns of 90 degrees or more may drift further from the feed's time, at least 2000 ticks
        // either way; wider limits are kept.
        if (g != 0 && d > 0 && g >= 90) {
            dueLeadLimit = std::max(dueLeadLimit, 2000);
            dueLagLimit = std::max(dueLagLimit, 2000);
        }
    }
    setNextDueTick(n);
}

double gf_fittedTurnRate(double turnRate, double g, std::int32_t n, double d) {
    const double h = std::max(std::round(g / turnRate / 100.0), 1.0);
    const double m = static_cast<double>(n) / h;
    if (g <= 45) {
        if (m >= 1.2)
            return turnRate / std::min({m * 10.0 / g, m * kThirtyMetresNm / d, m});
        return turnRate / m;
    }
    // Larger turns scale the rate up instead, at most threefold: g 60 with m 100 gives factor 2,
    // and from 90 degrees on it stays at 3 when m allows.
    return turnRate * std::min(m, std::min(g, 90.0) / 30.0);
}

void LiveAc::setupCurve() {
    PosReport& r2 = reports.at(2);
    const PosReport& r1 = reports.at(1);
    // An end report without speed gets the mean of the two before it, so the curve does not end at
    // a standstill.
    if (r2.groundSpeed == 0)
        r2.groundSpeed = (reports.at(0).groundSpeed + r1.groundSpeed) / 2;
    // The present position is the plane's origin, so the curve begins exactly where the aircraft
    // is. reports[1] only pulls the curve towards itself and is not passed through.
    curve.refLat = lat;
    curve.refLon = lon;
    curve.tStart = 0;
    curve.tEnd = 1;
    const GroundPoint c = gf_localPoint(lat, lon, r1.lat, r1.lon);
    const GroundPoint e = gf_localPoint(lat, lon, r2.lat, r2.lon);
    curve.ctrlNorth = c.north;
    curve.ctrlEast = c.east;
    curve.endNorth = e.north;
    curve.endEast = e.east;
    // Last, because r1 and r2 refer into the queue. From here the curve's end is reports[1], the
    // point flown to.
    reports.erase(reports.begin() + 1);
}

void LiveAc::setupStraight() {
    const PosReport& r0 = reports.at(0);
    const PosReport& r1 = reports.at(1);
    const double g0 = r0.groundSpeed;
    const double g1 = r1.groundSpeed;
    // Spreads a strong speed change over two legs: 20 to 10 kt over 150 m gets a report of 15 kt
    // half way.
    if ((g0 > 0 || g1 > 0) && std::abs(g0 - g1) > 5 &&
        gf_distanceNm(gf_reportPos(r0), gf_reportPos(r1)) >= kHundredMetresNm)
        insertMidpoint();
}

void LiveAc::insertMidpoint() {
    const PosReport& r0 = reports.at(0);
    const PosReport& r1 = reports.at(1);
    PosReport m = r0;
    m.lat = (r0.lat + r1.lat) / 2;
    // Half way the short way round, also across the 180th meridian.
    m.lon = r0.lon + gf_lonDiff(r0.lon, r1.lon) / 2;
    // Brings the longitude back into (-180, 180]: from 179.9 to -179.7 the middle comes out as
    // 180.1 and becomes -179.9.
    if (m.lon > 180)
        m.lon -= 360;
    else if (m.lon <= -180)
        m.lon += 360;
    m.groundSpeed = (r0.groundSpeed + r1.groundSpeed) / 2;
    m.altitude = (r0.altitude + r1.altitude) / 2;
    m.dueTick = gf_tickAdd(r0.dueTick, gf_tickDiff(r1.dueTick, r0.dueTick) / 2);
    m.airborne = m.altitude > 0;
    if (!m.airborne)
        m.altitude = 0;
    // The copy of r0 may be a stopped report, but the middle has to be rolled through.
    m.stopped = false;
    reports.insert(reports.begin() + 1, m);
}

// Leaves nose first: the feed's later reports are dropped for a single point two half spans ahead
// of the stand. Taxi is entered from Parked, so arrivalTrigger does not send an aircraft that is
// not towed straight back into a stand.
void LiveAc::pullOut() {
    leavingStand = false;
    holdCount = 0;
    turning = false;
    const GeoPos point = gf_destinationPoint(standPos, standHeading, 2 * halfSpan * feetPerNm);
    reports.at(0).groundSpeed = pushbackSpeed;
    const PosReport front = reports.at(0);
    const std::int32_t due = gf_tickAdd(aiTick.load(), lf_travelTicks(gf_distanceNm(pose(), point), pushbackSpeed));
    const PosReport out = lf_standLeg(front, point, pushbackSpeed, due);
    reports.erase(reports.begin() + 1, reports.end());
    reports.push_back(out);
    setMotionState(MotionState::Taxi);
    targetHeading = heading;
    gf_queueLights(objectId, kLeavingStandLights);
    gf_queueClientEvent(objectId, ENGINE_AUTO_START, 0);
    setThrottle(0);
    setFlaps(1);
    if (LOG.value)
        gf_log(fmt::format("{:8}: {:8} pulling out", gf_standName(standId), callsign));
}

void LiveAc::pushback() {
    holdCount = 0;
    const double dir = lf_wrapHeading(standHeading + pi);
    const Stand* stand = gf_standByNumber(standId);
    // Without its stand the track stays untouched and leavingStand stays set, so the next parked
    // leg tries again.
    if (stand == nullptr)
        return;
    turning = false;
    const GeoPos p = gf_destinationPoint(pose(), dir, 2.5 * stand->radius * feetPerNm);
    reports.at(0).groundSpeed = pushbackSpeed;
    // A copy, not a reference, since the queue is rebuilt below and both end points are still made
    // from it.
    const PosReport front = reports.at(0);
    targetHeading = heading;
    const std::int32_t l = lf_travelTicks(gf_distanceNm(pose(), p), pushbackSpeed);
    const PosReport pushPoint = lf_standLeg(front, p, pushbackSpeed, gf_tickAdd(aiTick.load(), l));
    reports.erase(reports.begin() + 1, reports.end());
    reports.push_back(pushPoint);
    // Leaves front, half-way point and push point. The turn starts at the half-way point, with the
    // push point as its control point.
    insertMidpoint();
    const GeoPos half = gf_reportPos(reports.at(1));
    const GeoPos right = gf_destinationPoint(p, lf_wrapHeading(dir + pi / 2), halfSpan * feetPerNm);
    const GeoPos left = gf_destinationPoint(p, lf_wrapHeading(dir - pi / 2), halfSpan * feetPerNm);
    // Half the push plus the straight way from its middle to the side point. The left end lies
    // equally far away, so both share this due tick.
    const std::int32_t endDue =
        gf_tickAdd(aiTick.load(), l / 2 + lf_travelTicks(gf_distanceNm(half, right), pushbackSpeed));
    heldReport = lf_standLeg(front, right, pushbackSpeed, endDue);
    heldReport.track = 0;
    heldReport.verticalSpeed = 0;
    PosReport leftEnd = lf_standLeg(front, left, pushbackSpeed, endDue);
    leftEnd.track = 0;
    leftEnd.verticalSpeed = 0;
    // The left end waits in the queue and the right one in heldReport, until pushbackLeg picks one
    // or drops both for a straight push.
    reports.push_back(leftEnd);
    gf_queueLights(objectId, kLeavingStandLights);
    setMotionState(MotionState::Pushback);
    pushbackStep = 2;
}

}  // namespace zeb
