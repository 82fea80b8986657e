// The end of a live aircraft's track: holding at the end of a taxi track, extrapolated legs on
// the ground and in the air, the week-long leg of a parked aircraft; and the re-creation of an
// aircraft at its present pose.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/auto_range.h"
#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/log.h"
#include "base/window_status.h"
#include "models/model_database.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/leg_timing.h"
#include "traffic/taxi_grid.h"
#include "traffic/window_services.h"

namespace zeb {

namespace {

constexpr std::int32_t kHoldLegTicks = 300;
constexpr std::int32_t kParkedLegTicks = 604800 * 100;  // one week
constexpr std::int32_t kTicksPerMinute = 6000;

// Another taxiing aircraft, o, stands within reach of a, which holds at the end of its track:
// only the first line of o's tick fields is read for the state, and a far o is set aside before
// any trigonometry.
bool lf_inTheWay(const LiveAc& a, double cosLat, const LiveAc& o) {
    if (!o.onGround || o.motionState != MotionState::Taxi || o.simState != SimState::InSim || o.objectId == a.objectId)
        return false;
    const double reachNm = (a.halfSpan + o.halfSpan) * kTaxiReachFactor;
    return !gf_surelyFartherThan(a.pose(), cosLat, o.pose(), reachNm) && gf_distanceNm(a.pose(), o.pose()) <= reachNm;
}

// Holding at the end of a taxi track: true while the aircraft holds (a stopped report appended),
// false once another taxiing aircraft stands close or the holding time is over.
bool lf_holdAtTrackEnd(LiveAc& a) {
    if (gf_taxiingInTheWay(a)) {
        a.holding = false;
        a.holdStartTick = 0;
        return false;
    }
    const std::int32_t now = aiTick.load();
    if (a.holding) {
        if (gf_tickDiff(now, a.holdStartTick) / kTicksPerMinute > MAX_HOLDING_MINUTES.value)
            return false;
    } else {
        a.holdStartTick = now;
    }
    a.holding = true;
    PosReport r = a.reports.at(0);
    r.dueTick = gf_tickAdd(r.dueTick, kHoldLegTicks);
    r.groundSpeed = 0;
    r.stopped = true;
    a.reports.push_back(r);
    a.holdCount = 1;
    return true;
}

// How many legs the track is extrapolated at its first end.
std::int32_t lf_extrapolatedLegs(const LiveAc& a) {
    if ((a.category == catLight && !LIGHT_AIRCRAFT.value) || (a.category == catHighPerf && !HIGH_PERF_AIRCRAFT.value) ||
        (a.category == catRotorcraft && !HELICOPTERS.value))
        return 0;
    if (a.onGround)
        return a.motionState == MotionState::Parked ? 1 : 10;
    if (autoRange10.load())
        return 0;
    if (gf_inZeroBox(userAc.latitude, userAc.longitude))
        return 8;
    const double nm = gf_distanceNm(a.pose(), {userAc.latitude, userAc.longitude});
    return nm >= LATERAL_RANGE.value - 0.5 ? 0 : 8;
}

double lf_rollOutSpeed(double g) {
    if (g >= 140)
        return 100;
    if (g >= 100)
        return 80;
    if (g >= 80)
        return 60;
    if (g >= 60)
        return 30;
    return 20;
}

// The departing speed and vertical speed of an extrapolated ground leg.
double lf_departingSpeed(double g, PosReport& r) {
    if (g <= 30)
        return 40;
    if (g <= 60)
        return 80;
    if (g <= 100)
        return 110;
    if (g <= 140) {
        r.verticalSpeed = 600;
        return 150;
    }
    if (g <= 160) {
        r.verticalSpeed = 1200;
        return 170;
    }
    r.verticalSpeed = 2400;
    return 180;
}

}  // namespace

namespace {

// The look through every record; read counts the records it read.
bool lf_walk(const LiveAc& a, std::size_t& read) {
    const double cosLat = std::cos(a.lat * degToRad);
    const auto it =
        std::find_if(liveAcs.begin(), liveAcs.end(), [&](const LiveAc& o) { return lf_inTheWay(a, cosLat, o); });
    read = static_cast<std::size_t>(it - liveAcs.begin()) + (it != liveAcs.end() ? 1 : 0);
    return it != liveAcs.end();
}

}  // namespace

// When the feed pauses, the tracks of many taxiing aircraft end in the same tick; once the checks
// of a tick have read the list a few times over, the grid chooses the records to read.
bool gf_taxiingInTheWay(const LiveAc& a) {
    if (const TaxiGrid* grid = gf_taxiGridFor(a)) {
        const double cosLat = std::cos(a.lat * degToRad);
        return grid->anyNear(a.pose(), a.halfSpan, [&](std::size_t i) { return lf_inTheWay(a, cosLat, liveAcs[i]); });
    }
    std::size_t read = 0;
    const bool found = lf_walk(a, read);
    gf_noteTaxiWalk(read);
    return found;
}

bool gf_taxiingInTheWayByWalk(const LiveAc& a) {
    std::size_t read = 0;
    return lf_walk(a, read);
}

bool LiveAc::handleTrackEnd() {
    if (motionState == MotionState::EnteringStand)
        arriveAtStand();
    else if (motionState == MotionState::PushedBack || (motionState == MotionState::Taxi && !departed && !rollOut))
        return lf_holdAtTrackEnd(*this);
    std::int32_t n = holdCount;
    if (n < 0)
        return false;
    if (n == 1) {
        holdCount = -1;
        return false;
    }
    if (n > 1)
        n -= 1;
    else
        n = lf_extrapolatedLegs(*this);
    if (n <= 0)
        return false;
    appendExtrapolatedReport(n);
    return true;
}

void LiveAc::appendExtrapolatedReport(std::int32_t legs) {
    holdCount = legs;
    PosReport r = reports.at(0);
    const bool parked = motionState == MotionState::Parked;
    const double seconds = onGround ? 3 : 8;
    double v = 0;
    if (r.stopped || parked) {
        r.groundSpeed = 0;
        r.stopped = true;
    } else {
        const double g = r.groundSpeed;
        if (!onGround) {
            if (approach)
                v = legs < 4 ? g : std::max(0.9 * g, 1.0);
            else
                v = std::max(0.95 * g, 1.0);
        } else if (rollOut) {
            r.verticalSpeed = 0;
            v = lf_rollOutSpeed(g);
        } else if (departed) {
            v = lf_departingSpeed(g, r);
        } else {
            r.stopped = true;
        }
        r.groundSpeed = v;
    }
    if (v > 0) {
        const GeoPos p = gf_destinationPoint(gf_reportPos(r), heading, seconds * 100 * v * feetPerNm / 360000);
        r.stopped = p.lat == r.lat && p.lon == r.lon;
        r.lat = p.lat;
        r.lon = p.lon;
        bool changed = false;
        if (approach && flareStage == 0) {
            r.verticalSpeed = -667;
            r.altitude -= seconds * 10.005;
            changed = true;
        } else if (motionState == MotionState::TakeoffRoll) {
            r.verticalSpeed = 1500;
            r.altitude += seconds * 25;
            changed = true;
        }
        if (changed) {
            r.airborne = r.altitude > 0;
            r.altitude = std::max(r.altitude, 0.0);
        }
    }
    r.dueTick = gf_tickAdd(r.dueTick, parked ? kParkedLegTicks : static_cast<std::int32_t>(seconds * 100));
    if (parked) {
        nearStand = false;
        gf_freeStand(standId);
    }
    reports.push_back(r);
}

void LiveAc::liveryRespawn() {
    try {
        PosReport copy = reports.at(0);
        PosReport& front = reports.front();
        if (motionState == MotionState::Parked) {
            reports.resize(1);
            front.stopped = true;
            copy.stopped = true;
            front.track = heading * radToDeg;
        } else {
            copy.lat = lat;
            copy.lon = lon;
            copy.roll = bank;
            copy.altitude = altitude;
            front.stopped = front.lat == lat && front.lon == lon;
        }
        copy.dueTick = gf_tickAdd(aiTick.load(), 1);
        reports.push_front(copy);
        simState = SimState::Respawn;
        respawnHeading = heading;
        if (objectId != 0 && static_cast<std::int32_t>(objectId) == shownObjectId) {
            // The shown object id goes with the old object; the lookup follows this callsign.
            shownObjectId = 0;
            gf_setWindowText(&MainWindow::objectIdText, "", WindowRegion::SettingsArea);
            CALLSIGN_2_OBJECTID.value = callsign;
            gf_refreshStringEdit(CALLSIGN_2_OBJECTID);
        }
        if (objectId != 0)
            removals.push_back(objectId);
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: {}", "liveryRespawn", e.what()));
    }
}

}  // namespace zeb
