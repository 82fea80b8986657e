// The motion driver of a live aircraft: its buffered track cut into legs from report to report,
// each leg's arrival tick and per-tick steps, and the pose advanced every 10 ms tick (straight
// steps, ground curves, turns toward a heading, the takeoff rotation and lift-off, the flare).
// Distances, bearings and durations are computed once per leg; per tick only the steps are
// added, with trigonometry only on curves.
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/log.h"
#include "models/model_database.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/leg_timing.h"
#include "traffic/stand_learning.h"

namespace zeb {

namespace {

constexpr double kMinFlarePitch = -0.06981317007977318;  // 4 degrees nose up
constexpr double kMaxCurveT = 0.999999;
// How often one call of nextPosMain may skip a report or append one at the end of the track
// before the track is taken as ended.
constexpr int kMaxLegStarts = 64;

// Into [0, 2 pi] by one turn; a value farther out (a step of more than a turn) by whole turns.
// A heading of exactly 2 pi stays.
double lf_wrapHeading(double h) {
    if (h > twoPi)
        h -= twoPi;
    else if (h < 0)
        h += twoPi;
    if (h < 0 || h > twoPi) {
        h = std::fmod(h, twoPi);
        if (h < 0)
            h += twoPi;
    }
    return h;
}

// The heading turned by one turnRate step toward h (radians), unless within half a degree.
void lf_turnToward(LiveAc& a, double h) {
    const double hd = a.heading * radToDeg;
    const double td = h * radToDeg;
    if (std::fabs(hd - td) <= 0.5)
        return;
    int direction = 0;
    if (hd <= 180)
        direction = (hd < td && td < hd + 180) ? 1 : -1;
    else
        direction = (td >= hd || td <= hd - 180) ? 1 : -1;
    const double turned = lf_wrapHeading(a.heading + direction * a.turnRate);
    if (std::isfinite(turned))
        a.heading = turned;
}

void lf_integratePosition(LiveAc& a) {
    if (a.curve.active()) {
        a.curveT = std::min(a.curveT + a.curveStep, kMaxCurveT);
        GeoPos p;
        double h = 0;
        if (a.curve.pointAt(a.curveT, p, h)) {
            a.lat = p.lat;
            a.lon = p.lon;
            if (a.motionState == MotionState::Pushback)
                h = lf_wrapHeading(h + pi);
            lf_turnToward(a, h);
        } else {
            gf_log(fmt::format("{} error in curve at index: {:.2F}", a.callsign, a.curveT));
        }
        return;
    }
    switch (a.motionState) {
        case MotionState::Pushback:
        case MotionState::PushedBack:
        case MotionState::Taxi:
            if (a.turning)
                lf_turnToward(a, a.targetHeading);
            break;
        case MotionState::EnteringStand:
            lf_turnToward(a, a.targetHeading);
            break;
        default:
            a.heading = lf_wrapHeading(a.heading + a.stepHeading);
            break;
    }
    if (a.motionState != MotionState::PushedBack) {
        a.lat += a.stepLat;
        a.lon += a.stepLon;
    }
}

// The rotation while the countdown is positive, then the lift-off: the climb eased in over 300
// ticks, the gear up at -300, and Airborne once 800 ft above the ground.
void lf_integrateTakeoff(LiveAc& a) {
    if (a.countdown > std::numeric_limits<std::int32_t>::min())
        --a.countdown;
    const std::int32_t c = a.countdown;
    if (c > 0) {
        a.onGround = false;
        if (a.pitch > a.rotationPitch)
            a.pitch += a.stepPitch;
        return;
    }
    a.bank += a.stepBank;
    if (a.pitch > a.climbPitch) {
        if (a.climbPitchTicks > 0)
            a.pitch += (a.climbPitch - a.rotationPitch) / a.climbPitchTicks;
        else
            a.pitch = a.climbPitch;
    }
    if (c == 0)
        return;
    if (c > -100) {
        a.altitude += a.stepAlt / 10;
    } else if (c > -200) {
        a.altitude += a.stepAlt / 5;
    } else if (c > -300) {
        a.altitude += a.stepAlt * 0.5;
    } else if (c == -300) {
        a.setGear(false);
        a.altitude += a.stepAlt;
    } else {
        a.altitude += a.stepAlt;
        if (a.climbPitch >= a.pitch) {
            a.stepPitch = 0;
            if (a.agl >= 800) {
                a.setThrottle(a.category == catRotorcraft ? 4 : 3);
                a.setMotionState(MotionState::Airborne);
                a.countdown = 1;
            }
        }
    }
}

void lf_integrateAttitude(LiveAc& a) {
    if (a.agl <= 400 && a.approach && !a.onGround)
        a.flare();
    if (a.derotating) {
        a.pitch += a.stepPitch;
        if (a.pitch > a.staticPitch) {
            a.pitch = a.staticPitch;
            a.stepPitch = a.bank = a.stepBank = 0;
            a.derotating = false;
            a.flareStage = 0;
        }
        a.bank += a.stepBank;
    } else if (a.flareStage != 0) {
        a.bank += a.stepBank;
        a.altitude += a.stepAlt;
        a.pitch = std::max(a.pitch + a.stepPitch, kMinFlarePitch);
    } else if (a.onGround) {
        a.pitch = a.staticPitch;
        a.bank = 0;
    } else {
        a.pitch += a.stepPitch;
        a.bank += a.stepBank;
        a.altitude += a.stepAlt;
    }
}

}  // namespace

bool GroundCurve::pointAt(double t, GeoPos& position, double& heading) const {
    if (std::isnan(ctrlEast) || std::isnan(ctrlNorth) || !(t >= tStart && t <= tEnd))
        return false;
    const double u = (t - tStart) / (tEnd - tStart);
    if (!(u >= 0 && u <= 1))
        return false;
    const double a = 2 * u * (1 - u);
    const double b = u * u;
    const double east = a * ctrlEast + b * endEast;
    const double north = a * ctrlNorth + b * endNorth;
    const double dEast = 2 * (1 - u) * ctrlEast + 2 * u * (endEast - ctrlEast);
    const double dNorth = 2 * (1 - u) * ctrlNorth + 2 * u * (endNorth - ctrlNorth);
    heading = std::atan2(dEast, dNorth);
    if (heading < 0)
        heading += twoPi;
    if (!std::isfinite(east) || !std::isfinite(north))
        return false;
    const double latRef = refLat > 180 ? refLat - 360 : refLat;
    position.lat = refLat + north / 111132.95;
    position.lon = refLon + east / (111132.95 * std::cos(latRef * degToRad));
    return std::isfinite(position.lat) && std::isfinite(position.lon);
}

void LiveAc::nextPosMain() {
    try {
        for (int starts = 0; starts < kMaxLegStarts; ++starts) {
            if (reports.size() < 2) {
                if (handleTrackEnd())
                    continue;
                break;
            }
            if (!onGround && reports.at(1).stopped && category != catRotorcraft) {
                reports.erase(reports.begin() + 1);
                continue;
            }
            nextPos();
            return;
        }
        // The track has ended (or keeps ending in reports that are skipped at once).
        if (motionState != MotionState::Parked)
            lf_learnSoftParkPos(*this, motionState != MotionState::Airborne);
        removeFromSim();
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: {}", "nextPosMain", e.what()));
        throw;
    }
}

void LiveAc::nextPos() {
    try {
        curve.deactivate();
        curveT = 0;
        {
            const PosReport& cur = reports.at(0);
            PosReport& next = reports.at(1);
            if (!next.stopped && next.lat == cur.lat && next.lon == cur.lon)
                next.stopped = true;
            if (!next.stopped)
                targetHeading = gf_initialBearing(gf_reportPos(cur), gf_reportPos(next));
        }
        if (onGround)
            nextPosGround();
        else
            nextPosAir();
        const PosReport& end = reports.at(1);  // the step above may have changed the queue
        if (!end.stopped) {
            const double t = ticksToNext();
            stepLat = (end.lat - lat) / t;
            stepLon = gf_lonDiff(lon, end.lon) / t;
            if (onGround)
                setupGround();
            else
                setupAir();
        } else {
            stepLat = stepLon = 0;
            if (!rollOut && !departed)
                shrinkDueLimits();
        }
        reports.pop_front();
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: {} {}, sz:{}", "nextPos", e.what(), acText(), reports.size()));
        throw;
    }
}

double LiveAc::ticksToNext() const {
    return std::max(gf_tickDiff(reports.at(1).dueTick, aiTick.load()), minLegTicks);
}

void LiveAc::setNextDueTick(std::int32_t ticks) {
    const std::int32_t now = aiTick.load();
    const std::int32_t target = gf_tickAdd(now, ticks);
    const auto later = [](std::int32_t a, std::int32_t b) { return gf_tickBefore(a, b) ? b : a; };
    PosReport& next = reports.at(1);
    std::int32_t due = 0;
    if (holdCount > 0) {
        due = later(target, now);
    } else {
        const std::int32_t feed = next.dueTick;
        const std::int32_t latest = gf_tickAdd(feed, dueLagLimit);
        if (gf_tickBefore(latest, target))
            due = later(latest, now);
        else
            due = later(later(target, gf_tickAdd(feed, -dueLeadLimit)), now);
    }
    next.dueTick = due;
}

double LiveAc::legSpeed() const {
    const PosReport& r0 = reports.at(0);
    const PosReport& r1 = reports.at(1);
    if (r0.groundSpeed == 0 && r1.groundSpeed == 0) {
        std::int32_t ticks = gf_tickDiff(r1.dueTick, r0.dueTick);
        if (ticks < 26)
            ticks = minLegTicks;
        return std::max(gf_distanceNm(gf_reportPos(r0), gf_reportPos(r1)) * 360000.0 / ticks, 1.0);
    }
    return (r0.groundSpeed + r1.groundSpeed) / 2;
}

double LiveAc::nextTurn() const {
    if (reports.size() < 3)
        return 0;
    return gf_angleDiff(heading, gf_initialBearing(gf_reportPos(reports.at(1)), gf_reportPos(reports.at(2))));
}

void LiveAc::integrate() {
    const double lat0 = lat;
    const double lon0 = lon;
    lf_integratePosition(*this);
    if (motionState == MotionState::TakeoffRoll)
        lf_integrateTakeoff(*this);
    else
        lf_integrateAttitude(*this);
    if (lon > 180)
        lon -= 360;
    else if (lon < -180)
        lon += 360;
    // A pose far out (a curve near a pole) is brought back rather than sent; one that is no
    // number keeps the last position.
    if (!std::isfinite(lat) || !std::isfinite(lon)) {
        lat = lat0;
        lon = lon0;
    }
    if (!(lon >= -180 && lon <= 180))
        lon = std::remainder(lon, 360.0);
    if (lat > 90)
        lat = 90;
    else if (lat < -90)
        lat = -90;
}

}  // namespace zeb
