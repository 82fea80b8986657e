/*
 * Drains the traffic queue within a time budget and turns each record into a report at the back of
 * a live aircraft's track, a new aircraft, or nothing. A record must be finite and, if its hexid
 * is known, get past the thinning and the identity update before addPosReport lets the aircraft's
 * motion state judge the report. The checks share the reports queue: its back is the newest
 * report, against which new ones are compared, and its due ticks must keep rising. A holdCount
 * above 0 means that the aircraft runs on appended legs; taking a real report ends that hold.
 */
#include "traffic/traffic_intake.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "feed/traffic_reader.h"
#include "models/model_database.h"
#include "simlink/sim_vocabulary.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_choice.h"
#include "traffic/stand_services.h"

namespace zeb {

namespace {

// The distances are in nautical miles because gf_distanceNm returns them: 450 m / 1852 = 0.24298.
constexpr double kAirborneThinNm = 0.2429805615550756;   // 450 m
constexpr double kGroundThinNm = 0.010799136069114472;   // 20 m
constexpr double kNearStandNm = 0.0458963282937365;      // 85 m
constexpr double kFarFromStandNm = 0.10799136069114472;  // 200 m
constexpr double kStandSlackNm = 0.0016198704103671706;  // 3 m
constexpr double kStopMoveNm = 0.011879049676025918;     // 22 m
// Has to equal the length of the parked leg that appendExtrapolatedReport adds, because leaveStand
// takes it off the front report's due tick again to find when the parking began.
constexpr std::int32_t kParkedHoldTicks = 60480000;      // one week
constexpr double kMaxImpliedSpeedKt = 1500;

double lf_trackDiffDeg(double a, double b) {
    return std::abs(gf_angleDiff(a * degToRad, b * degToRad)) * radToDeg;
}

// Seconds to cover the distance at the speed (kt); infinite at 0.
double lf_secondsFor(double distanceNm, double speedKt) {
    return speedKt > 0 ? distanceNm / speedKt * 3600 : INFINITY;
}

// NaN makes every comparison false, so without this check such a record would slip through the
// thinning and enter the track. A missing roll or true heading counts as 0 and passes.
bool lf_finiteRecord(const TrafficRecord& r) {
    const PosReport& p = r.pos;
    return std::isfinite(r.timeStamp) && std::isfinite(p.groundSpeed) && std::isfinite(p.verticalSpeed) &&
           std::isfinite(p.track) && std::isfinite(p.tas) && std::isfinite(p.roll.value_or(0.0)) &&
           std::isfinite(p.lat) && std::isfinite(p.lon) && std::isfinite(p.altitude) &&
           std::isfinite(p.trueHeading.value_or(0.0));
}

// The thinning of a record offered to an aircraft with its hexid: true when it is dropped.
bool lf_thinnedOut(const LiveAc& a, const TrafficRecord& r) {
    // The first report has nothing to be compared with, and back() on an empty queue is undefined.
    if (a.reports.empty())
        return false;
    const double s = r.timeStamp;
    const double dt = s - a.lastStamp;
    // Also drops records older than the last one taken, where dt is negative. Past this line dt is
    // above 1, so the division by it below holds.
    if (s == a.lastStamp || dt <= 1.0)
        return true;
    const double g = r.pos.groundSpeed;
    const PosReport& newest = a.reports.back();
    const double b = newest.groundSpeed;
    // A jump in speed, up or down, is dropped. With the newest report at 12 kt, 119 kt passes and
    // 120 kt does not; at 4 kt, where a ratio would say little, the limit is a fixed 80 kt.
    if ((b > 5 && g >= 10 * b) || (g > 5 && b >= 10 * g) || (b <= 5 && g >= 80) || (g <= 5 && b >= 80))
        return true;
    // A position no aircraft could have reached from the newest one in the time between.
    if (gf_distanceNm(gf_reportPos(newest), gf_reportPos(r.pos)) / dt * 3600 > kMaxImpliedSpeedKt)
        return true;
    // During a hold, closely spaced reports are let through, since any of them may be the one that
    // ends it.
    if (a.holdCount <= 0) {
        const double turn = lf_trackDiffDeg(r.pos.track, newest.track);
        // Straight flight needs one report per 450 m: at 250 kt that is 0.24298 / 250 * 3600 = 3.5
        // s.
        if (r.pos.airborne && g > 120 && turn <= 1 && dt <= lf_secondsFor(kAirborneThinNm, g))
            return true;
        // At 20 kt the 20 m take 1.9 s. At 0 kt lf_secondsFor gives infinity, so the 15 s cap
        // still lets a standing aircraft report.
        if (!r.pos.airborne && g <= 30 && turn <= 2 && dt <= std::min(15.0, lf_secondsFor(kGroundThinNm, g)))
            return true;
    }
    return false;
}

}  // namespace

void gf_acceptTraffic(bool accept) {
    std::lock_guard lock(trafficQueueMutex);
    acceptTrafficFlag = accept;
}

std::chrono::steady_clock::time_point (*intakeClock)() = &std::chrono::steady_clock::now;

void lf_handleUdpMessages() {
    try {
        const auto start = intakeClock();
        std::size_t turns = 0;
        std::uint64_t dropped = 0;
        {
            std::lock_guard lock(trafficQueueMutex);
            turns = trafficQueue.size();
            // The counter is read and zeroed under the same lock, so no drop counted in between is
            // lost.
            if (aiTick.load() % 6000 == 0)
                dropped = std::exchange(trafficQueueDropped, 0);
        }
        if (dropped > 0)
            gf_log(fmt::format("Traffic queue full: {} reports dropped in the last minute", dropped));
        TrafficRecord record;
        for (std::size_t n = 0; n < turns; ++n) {
            {
                std::lock_guard lock(trafficQueueMutex);
                // The lock is released between records, so the queue may be shorter than when
                // turns was read.
                if (trafficQueue.empty())
                    break;
                record = std::move(trafficQueue.front());
                // Removed before it is handled, so a record that throws does not come back on the
                // next tick.
                trafficQueue.pop_front();
            }
            lf_handleTrafficRecord(record);
            if (intakeClock() - start >= intakeBudget)
                break;
        }
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "lf_handleUdpMessages", e.what()));
        throw;
    }
}

// Once the hexid matches, every path through the loop returns, so a known aircraft's record can't
// create a second one.
void lf_handleTrafficRecord(TrafficRecord& r) {
    if (!lf_finiteRecord(r))
        return;
    for (LiveAc& a : liveAcs) {
        if (a.hexid != r.hexid)
            continue;
        if (a.simState == SimState::Respawn || a.simState == SimState::Removing || lf_thinnedOut(a, r))
            return;
        if (a.simState == SimState::Buffered && !lf_altitudeAcceptable(r.pos.altitude))
            return;
        if (a.updateIdentity(r)) {
            // The stamp moves on even if addPosReport then refuses the report, so the next record
            // is thinned against this record's time.
            a.lastStamp = r.timeStamp;
            a.addPosReport(r.pos);
        }
        return;
    }
    // The same callsign and type under another hexid is taken as a copy. Empty callsigns are left
    // out, or two nameless aircraft of one type would exclude each other. The type is compared as
    // received; an empty one is filled in only afterwards.
    if (!r.callsign.empty() && std::any_of(liveAcs.begin(), liveAcs.end(), [&](const LiveAc& a) {
            return a.callsign == r.callsign && a.type == r.type;
        }))
        return;
    lf_fillTypeAndCreate(r);
}

bool lf_altitudeAcceptable(double altitudeFt) {
    if (altitudeFt >= 10000 || altitudeFt <= 0)
        return true;
    // Without a park airport, -1000 lets every altitude pass. With one at 400 ft, 520 ft is
    // refused and 521 ft accepted.
    const double elevation = parkAirport.code.empty() ? -1000.0 : parkAirport.alt;
    return std::abs(altitudeFt - elevation) > 120;
}

// The registration lookup is used twice: to fill an empty type, and to replace a type that the
// model database does not know. If the lookup finds nothing the second time, no aircraft is made.
void lf_fillTypeAndCreate(TrafficRecord& r) {
    if (r.type.empty())
        r.type = gf_modelOfRegcode(r.registration);
    if (gf_isValidModel(r.type))
        return lf_createLiveAc(r);
    std::string t = gf_modelOfRegcode(r.registration);
    if (t.empty())
        return;
    r.type = std::move(t);
    lf_createLiveAc(r);
}

// A refusal leaves nothing behind, so the next record with this hexid tries again, and a category
// switched on in the settings appears from then on.
void lf_createLiveAc(TrafficRecord& r) {
    switch (gf_modelCategory(r.type)) {
        case 1:
        case 2:
        case 3:
            break;
        case 0:
            if (!LIGHT_AIRCRAFT.value)
                return;
            break;
        case 5:
            if (!HELICOPTERS.value)
                return;
            break;
        case 4:
            if (!HIGH_PERF_AIRCRAFT.value)
                return;
            break;
        default:
            return;
    }
    if (!lf_altitudeAcceptable(r.pos.altitude))
        return;
    r.callsign1 = r.callsign;
    r.callsign2.clear();
    r.coupledCsSearched = false;
    // Copied out first, because the identity part of r is moved into the profile below.
    const PosReport first = r.pos;
    const double stamp = r.timeStamp;
    const std::uint32_t hexid = r.hexid;
    AcProfile profile(static_cast<AcIdentity&&>(r));
    profile.hexid = hexid;
    profile.setLiveConstants();
    liveAcs.emplace_back(first, std::move(profile), stamp);
}

namespace {

// A pushback whose turn is still open takes its side from the report's heading: its true
// heading, else its track.
void lf_notePushbackTurn(LiveAc& a, const PosReport& rep) {
    // The true heading is in radians like a.heading, while the track is in degrees. A track of 0
    // counts as not given and leaves the side open.
    std::optional<double> h = rep.trueHeading;
    if (!h && rep.track != 0)
        h = rep.track * degToRad;
    if (h)
        a.pushbackTurnRight = gf_angleDiff(a.heading, *h) > 0;
}

// A pushed-back aircraft starts to taxi once a report lies far enough from it (true); until then
// it holds where it stands and the report is dropped.
bool lf_taxisAfterPushback(LiveAc& a, PosReport& rep) {
    // Beyond 2.75 half spans the distance must also have grown since the last dropped report;
    // beyond 6 it is enough alone. With a half span of 0.01 nm, 0.03 nm needs the growth and 0.061
    // nm does not.
    const double d = gf_distanceNm(a.pose(), gf_reportPos(rep));
    if ((d > 2.75 * a.halfSpan && d > a.holdDistance) || d > 6 * a.halfSpan) {
        rep.stopped = false;
        // The front report may be an appended leg due much later; making it due at the next tick
        // lets the taxi start at once.
        if (a.holdCount > 0)
            a.reports.front().dueTick = gf_tickAdd(aiTick.load(), 1);
        a.holdCount = 0;
        // In ticks of 10 ms: 50 s after a departure, 30 s otherwise.
        a.dueLagLimit = a.departed ? 5000 : 3000;
        a.dueLeadLimit = 3000;
        a.pushbackTurnRight.reset();
        a.pushbackStep = 0;
        a.setMotionState(MotionState::Taxi);
        a.standPos = {};
        a.standHeading = 0;
        a.standId = 0;
        a.standCargo = false;
        a.holding = false;
        a.holdStartTick = 0;
        return true;
    }
    // Set only when the hold begins, since lf_holdAtTrackEnd measures the holding time from it.
    if (!a.holding)
        a.holdStartTick = aiTick.load();
    a.holding = true;
    a.holdDistance = d;
    return false;
}

// Whether the report goes into the track of an aircraft in its motion state (past New); the
// checks may change the report.
bool lf_reportFitsMotion(LiveAc& a, PosReport& rep) {
    switch (a.motionState) {
        case MotionState::EnteringStand:
        case MotionState::Parked:
            return a.simState != SimState::Buffered && a.simState != SimState::CreateQueued && a.standCheck(rep);
        case MotionState::Pushback:
            if (!STRAIGHT_PBS_ONLY.value && a.pushbackStep == 2)
                lf_notePushbackTurn(a, rep);
            return false;
        case MotionState::PushedBack:
            return lf_taxisAfterPushback(a, rep);
        default:
            if (a.approach || a.rollOut)
                return a.approachReport(rep);
            // checkReport goes first: releaseHold clears the hold, which a refused report must not
            // do.
            return a.checkReport(rep) && (a.holdCount <= 0 || a.releaseHold(rep));
    }
}

// A ground report after a stopped one: a standstill that goes on cuts the track down to its
// front report, a report that moves again removes a short stop.
void lf_tidyStops(LiveAc& a, const PosReport& rep) {
    if (rep.airborne || !a.reports.back().stopped)
        return;
    if (!rep.stopped) {
        a.removeSmallStop(rep);
        return;
    }
    // Together with the push_back in addPosReport this keeps a standing aircraft's track at two
    // reports, however long it stands.
    if (std::all_of(a.reports.begin(), a.reports.end(), [](const PosReport& p) { return p.stopped; }))
        a.reports.resize(1);
}

// A touch-and-go: the roll-out ends in a climb with the departure's configuration.
void lf_touchAndGo(LiveAc& a) {
    a.motionState = MotionState::Taxi;
    a.departed = true;
    a.setThrottle(3);
    if (a.category != 5)
        gf_queueClientEvent(a.objectId, SPOILERS_SET, 16383);
    a.setFlaps(1);
    a.approach = a.landed = a.climbConfigured = false;
    gf_queueLights(a.objectId, {1, 1, 1, 1, 1, 1, 0});
    a.dueLeadLimit = 3000;
    a.dueLagLimit = 5000;
}

// An aircraft on the ground in the simulator that has not departed yet: a touch-and-go during its
// roll-out, or a takeoff from taxiing when the report is airborne or both it and the newest are
// at takeoff speed.
void lf_recogniseTakeoff(LiveAc& a, const PosReport& rep) {
    // Both cases compare with the newest stored report, so this has to run before the new one is
    // appended. A single airborne report does not end a roll-out; two in a row do. Likewise, 60 kt
    // after 20 kt starts no takeoff, but a second report at 60 kt does.
    if (a.departed || !a.onGround || a.simState != SimState::InSim)
        return;
    const PosReport& newest = a.reports.back();
    if (a.rollOut && newest.airborne && rep.airborne)
        lf_touchAndGo(a);
    else if (a.motionState == MotionState::Taxi &&
             (rep.airborne || (rep.groundSpeed >= 43 && newest.groundSpeed >= 43)))
        a.startTakeoff();
}

}  // namespace

void LiveAc::addPosReport(PosReport rep) {
    if (reports.size() > 200) {
        removeFromSim();
        return;
    }
    // A holding aircraft whose new report lies too far from its front report is removed from the
    // simulator instead of being moved across the gap.
    if (holding && !reports.empty() &&
        gf_distanceNm(gf_reportPos(rep), gf_reportPos(reports.front())) * metresPerNm >
            HOLDING_THRESHOLD_METERS.value) {
        holding = false;
        holdStartTick = 0;
        removeFromSim();
        return;
    }
    // Stored unchecked, since the checks below read reports.back().
    if (reports.empty()) {
        reports.push_back(rep);
        return;
    }
    if (motionState == MotionState::New) {
        if (checkReport(rep))
            reports.push_back(rep);
        return;
    }
    if (!lf_reportFitsMotion(*this, rep))
        return;
    lf_tidyStops(*this, rep);
    // Compared after lf_tidyStops, which may have changed the back. If the newest is due at 5000
    // and this one at 4990, it becomes 5001.
    if (!gf_tickBefore(reports.back().dueTick, rep.dueTick))
        rep.dueTick = gf_tickAdd(reports.back().dueTick, 1);
    lf_recogniseTakeoff(*this, rep);
    reports.push_back(rep);
    // With two stopped reports the front one is due at the next tick, at the second one's speed.
    if (reports.size() == 2 && reports[0].stopped && reports[1].stopped) {
        reports[0].dueTick = gf_tickAdd(aiTick.load(), 1);
        reports[0].groundSpeed = reports[1].groundSpeed;
    }
}

bool LiveAc::checkReport(PosReport& rep) const {
    const PosReport& n = reports.back();
    rep.stopped = rep.lat == n.lat && rep.lon == n.lon;
    // A helicopter can hover, so standing still in the air is no reason for refusal.
    if (category == 5)
        return true;
    const bool inSimAir = simState == SimState::InSim && !onGround;
    if (rep.stopped) {
        if (rep.airborne || inSimAir || (departed && rep.groundSpeed > 0 && n.groundSpeed >= 30))
            return false;
        rep.groundSpeed = 0;
        return true;
    }
    // 0.00015 degrees of latitude is about 17 m. A shift this small counts as standing still: the
    // report takes over the newest position and keeps only its own due tick, so jitter does not
    // creep into the track.
    if (std::abs(rep.lat - n.lat) <= 0.00015 && std::abs(rep.lon - n.lon) <= 0.00015) {
        if (rep.airborne || inSimAir || (departed && rep.groundSpeed > 0 && n.groundSpeed >= 50))
            return false;
        const std::int32_t due = rep.dueTick;
        rep = n;
        rep.dueTick = due;
        rep.groundSpeed = 0;
        rep.stopped = true;
        return true;
    }
    // A report at 0 kt, in flight or after the takeoff, right after one at speed is a feed fault.
    if (rep.groundSpeed == 0 && (departed || rep.airborne) && n.groundSpeed >= 50)
        return false;
    return true;
}

// Returns true when the report goes into the track, false when the aircraft stays put. Distances
// from the stand are judged against standDist0, the first one seen, and standDist, the last one
// that counted.
bool LiveAc::standCheck(PosReport& rep) {
    nearStand = true;
    const double a = gf_distanceNm(gf_reportPos(rep), standPos);
    const double near = prevMotionState == MotionState::EnteringStand ? 2 * kNearStandNm : kNearStandNm;
    if (a <= near) {
        parkedSince = parkedClock();
        if (standDist == 0) {
            standDist0 = standDist = a;
            standChecks = 0;
            leavingStand = false;
            return false;
        }
        if (a < standDist + kStandSlackNm) {
            if (a <= standDist - kStandSlackNm)
                standChecks = 0;
            leavingStand = false;
            return false;
        }
        // Counts reports that moved at least 3 m farther out. With a half span of 18 m and a first
        // distance of 10 m, reports at 14 m and 18 m still count as drift; a third at 22 m is 12 m
        // out, over half of 18, and means leaving. A single jump to 29 m does so at once.
        ++standChecks;
        standDist = a;
        if ((standChecks <= 2 || a - standDist0 < 0.5 * halfSpan) && a - standDist0 <= halfSpan) {
            leavingStand = false;
            return false;
        }
    } else if (motionState == MotionState::EnteringStand) {
        // Still too far out to be at the stand, so it taxis on. The remembered state doubles the
        // radius used for near on a later check.
        prevMotionState = MotionState::EnteringStand;
        motionState = MotionState::Taxi;
        rep.stopped = false;
        return true;
    } else if (a > kFarFromStandNm) {
        // More than 200 m away, an aircraft in the simulator is removed rather than moved there.
        if (simState == SimState::InSim) {
            removeFromSim();
            return false;
        }
        return true;
    }
    rep.stopped = false;
    leavingStand = true;
    if (prevMotionState != MotionState::Parked) {
        leaveStand();
        setMotionState(MotionState::Parked);
    }
    return true;
}

void LiveAc::leaveStand() {
    if (holdCount > 0) {
        if (motionState == MotionState::Parked && landed) {
            // The due tick less one week is when the parking began. Unsigned arithmetic keeps the
            // difference right across a tick wrap: now 50,000 and due 60,500,000 give 30,000
            // ticks, or 5 minutes.
            const std::uint32_t since = static_cast<std::uint32_t>(aiTick.load()) -
                                        static_cast<std::uint32_t>(reports.front().dueTick) +
                                        static_cast<std::uint32_t>(kParkedHoldTicks);
            // 60, 25 and 15 minutes in ticks. For other categories the limit is 0, which an
            // unsigned value can't be below, so they are never marked as towed.
            const std::uint32_t limit = category == 3 ? 360000u : category == 2 ? 150000u : category == 1 ? 90000u : 0u;
            if (since < limit)
                towed = true;
        }
        landed = false;
        // Must follow the calculation above, which still needs the old due tick.
        reports.front().dueTick = gf_tickAdd(aiTick.load(), 1);
        holdCount = 0;
        dueLeadLimit = 3000;
        dueLagLimit = departed ? 5000 : 3000;
    }
    if (!opr.empty() && cargo == standCargo) {
        const DaySlot now = daySlotClock();
        if (lf_addRealParkPosOption(standId, *this, true, now, true))
            lf_isLearnDue(now, hexid, true);
    }
    gf_freeStand(standId);
}

bool LiveAc::releaseHold(const PosReport& rep) {
    if (!onGround) {
        // The appended legs may have run past the real position. In the air, a report that would
        // need a turn of 100 degrees or more is refused and the hold goes on.
        const double course = gf_initialBearing(gf_reportPos(reports.back()), gf_reportPos(rep));
        if (std::abs(gf_angleDiff(heading, course)) >= 100 * degToRad)
            return false;
    }
    holdCount = 0;
    dueLagLimit = departed ? 5000 : 3000;
    dueLeadLimit = 3000;
    reports.front().dueTick = gf_tickAdd(aiTick.load(), 1);
    holding = false;
    holdStartTick = 0;
    return true;
}

bool LiveAc::approachReport(PosReport& rep) {
    const PosReport& n = reports.back();
    if (rep.lat == n.lat && rep.lon == n.lon)
        return false;
    if (reports.size() == 1) {
        const double t = gf_angleDiff(heading, gf_initialBearing(gf_reportPos(reports.front()), gf_reportPos(rep)));
        if (approach) {
            if (std::abs(t) >= 90 * degToRad)
                return false;
        } else if (std::abs(t) >= 150 * degToRad) {
            if (holdCount > 0)
                return false;
            // In a roll-out, a report lying behind moves the leg's start to the aircraft's present
            // position, so the next leg begins where it really is.
            PosReport moved = reports.front();
            moved.lat = lat;
            moved.lon = lon;
            moved.dueTick = gf_tickAdd(aiTick.load(), 1);
            reports.front() = moved;
        }
    } else {
        auto turnFrom = [&](const PosReport& p) {
            return std::abs(gf_angleDiff(heading, gf_initialBearing(gf_reportPos(p), gf_reportPos(rep))));
        };
        // Drops up to two newest reports from which the new one would lie behind, but always
        // leaves at least one.
        if (turnFrom(reports.back()) >= 90 * degToRad) {
            reports.pop_back();
            if (reports.size() > 1 && turnFrom(reports.back()) >= 90 * degToRad)
                reports.pop_back();
        }
    }
    if (holdCount > 0) {
        holdCount = 0;
        dueLeadLimit = 3000;
        dueLagLimit = departed ? 5000 : 3000;
    }
    // Read afresh, because pop_back may have removed the report that n refers to.
    const PosReport& newest = reports.back();
    rep.stopped = rep.lat == newest.lat && rep.lon == newest.lon;
    // Above 40 kt the speed may not rise again: 138 kt after 130 kt is stored as 130.
    if (!rep.stopped && rep.groundSpeed > 40 && rep.groundSpeed > newest.groundSpeed)
        rep.groundSpeed = newest.groundSpeed;
    return true;
}

void LiveAc::removeSmallStop(const PosReport& rep) {
    try {
        const std::size_t n = reports.size();
        if (n < 3)
            return;
        // Looks for the last moving report before the stop. A stop of one to five reports is
        // found; a longer one stays in the track. The test k <= n keeps the unsigned index from
        // wrapping.
        for (std::size_t k = 2; k <= 6 && k <= n; ++k) {
            if (!reports[n - k].stopped) {
                checkStops(k, rep);
                return;
            }
        }
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "removeSmallStop", e.what()));
    }
}

void LiveAc::checkStops(std::size_t k, const PosReport& rep) {
    try {
        const std::size_t n = reports.size();
        const PosReport& q = reports.at(n - k);
        const bool longStop = gf_tickDiff(reports.back().dueTick, q.dueTick) / 100 >= 15;
        // A stop is kept only if it lasted 15 s or more and the aircraft has since moved over 22
        // m; otherwise the reports after q go. With n = 8 and k = 3, q is report 5, and 6 and 7
        // are erased. Since q itself stays, the track never becomes empty.
        if (longStop && gf_distanceNm(gf_reportPos(rep), gf_reportPos(q)) > kStopMoveNm)
            return;
        reports.erase(reports.begin() + static_cast<std::ptrdiff_t>(n - k + 1), reports.end());
    } catch (const std::out_of_range& e) {
        gf_log(fmt::format("{}: num:{} {}", "checkStops", k, e.what()));
    }
}

}  // namespace zeb
