/*
 * Compares every simulated aircraft, tick by tick, with its previous pose, its record and its feed
 * reports, and collects readable failures instead of stopping at the first. observe must be called
 * once per tick with rising ticks: it finds the record of each object, runs the enabled checks
 * against the State kept per hexid, and only then stores the new pose as the last one. Aircraft
 * missing from a tick go through checkGone, and finish does the same for those still present at
 * the end. The track check rests on trackOffset, which measures a position against the reports
 * without using any of that state.
 */
#include "support/motion_checks.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "base/util/geodesy.h"
#include "traffic/spawning.h"

namespace dvtn_test {

namespace {

using zeb::MotionState;

// Degrees per radian: multiplying gives degrees, dividing gives radians.
constexpr double kDeg = 180.0 / 3.141592653589793;
constexpr std::uint32_t kSpoilersOut = 16383;
// Ticks within which a client event queued by the motion reaches the object.
constexpr std::int32_t kEventTicks = 50;
// An airborne aircraft whose track ends flies at most 8 extrapolated legs of 8 s; then it waits
// in the removal queue (one removal every 10 ticks).
constexpr std::int32_t kExtrapolationTicks = 8 * 800;
// At one removal every 10 ticks this leaves room for 200 aircraft queued ahead.
constexpr std::int32_t kRemovalQueueTicks = 2000;

// The names are indexed by the enum's value, so their order must follow MotionState. A value
// beyond the table gives "?".
const char* lf_stateName(MotionState m) {
    static const char* const names[] = {"Pushback", "PushedBack",    "Taxi",   "TakeoffRoll",
                                        "Airborne", "EnteringStand", "Parked", "New"};
    const auto i = static_cast<std::size_t>(m);
    return i < std::size(names) ? names[i] : "?";
}

// Brings a difference of longitudes into (-180, 180], so 359.8 becomes -0.2 and two points on
// either side of the 180th meridian stay close.
double lf_wrapLon(double d) {
    while (d > 180)
        d -= 360;
    while (d <= -180)
        d += 360;
    return d;
}

// Metres east and north of the origin, in a plane around it (across the 180th meridian too).
struct Flat {
    double east, north;
};
// A degree of latitude counts as 60 nautical miles, and a degree of longitude shrinks with the
// cosine of the origin's latitude: at 60 degrees north, 0.01 degree east is 0.3 nm. This holds
// only for points near the origin.
Flat lf_flat(double lat0, double lon0, double lat, double lon) {
    const double m = 60.0 * zeb::metresPerNm;
    return {lf_wrapLon(lon - lon0) * m * std::cos(lat0 / kDeg), (lat - lat0) * m};
}

}  // namespace

// Puts the position at the origin of a flat plane and walks the track's segments around the feed
// time, adding up their length. One mark on that length is the point nearest to the position, the
// other is where the reports place the aircraft at feedTime; their difference is the offset along
// the track.
std::optional<TrackOffset> trackOffset(const std::vector<FeedPoint>& f, double feedTime, double lat, double lon,
                                       double window) {
    if (f.size() < 2 || feedTime < f.front().stamp || feedTime > f.back().stamp)
        return std::nullopt;
    // Segment i runs from the last report not later than feedTime to the next one. The cap at size
    // - 2 matters at the very end: with stamps 0, 10, 20 and feedTime 20 the index would be 2,
    // which starts no segment, so 1 is used.
    auto e = std::upper_bound(f.begin(), f.end(), feedTime, [](double t, const FeedPoint& p) { return t < p.stamp; });
    const std::size_t i =
        std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(e - f.begin() - 1, 0)), f.size() - 2);
    std::size_t lo = i, hi = i + 1;
    // Both ends widen until they reach the window's edge or the feed's end. With reports every 10
    // s, feedTime 25 and window 15, the reports from 10 to 40 are used.
    while (lo > 0 && f[lo].stamp > feedTime - window)
        --lo;
    while (hi + 1 < f.size() && f[hi].stamp < feedTime + window)
        ++hi;
    TrackOffset r;
    double path = 0, expectedAt = 0, nearestAt = 0, across = 1e18;
    for (std::size_t j = lo; j <= hi; ++j)
        r.speedKt = std::max(r.speedKt, f[j].speedKt);
    for (std::size_t j = lo; j < hi; ++j) {
        const Flat a = lf_flat(lat, lon, f[j].lat, f[j].lon);
        const Flat b = lf_flat(lat, lon, f[j + 1].lat, f[j + 1].lon);
        const double dx = b.east - a.east, dy = b.north - a.north, len = std::hypot(dx, dy);
        // u is the fraction of the segment at which the origin projects onto it, clamped so that
        // the nearest point stays between the two reports. Two reports at the same place give
        // length 0, and u is set to 0 to avoid dividing by it.
        const double u = len > 0 ? std::clamp(-(a.east * dx + a.north * dy) / (len * len), 0.0, 1.0) : 0.0;
        const double d = std::hypot(a.east + u * dx, a.north + u * dy);
        // The strict comparison keeps the earlier segment when two are equally near.
        if (d < across) {
            across = d;
            nearestAt = path + u * len;
        }
        // The expected point assumes constant speed between two reports. Equal stamps give the
        // segment's start.
        if (j == i) {
            const double span = f[j + 1].stamp - f[j].stamp;
            expectedAt = path + (span > 0 ? std::clamp((feedTime - f[j].stamp) / span, 0.0, 1.0) : 0.0) * len;
        }
        path += len;
    }
    r.acrossMetres = across;
    // Positive means ahead: nearest point at 950 m and expected point at 900 m give +50.
    r.alongMetres = nearestAt - expectedAt;
    return r;
}

// Earlier lines are counted by searching for the callsign between a space and a colon, so the
// message format below and this search must change together. Aircraft sharing a callsign share the
// limit of four lines.
void MotionChecks::fail(std::int32_t tick, const State& s, const std::string& what) {
    // A broken motion breaks a check every tick: the first few lines of each aircraft tell it.
    if (std::count_if(failures.begin(), failures.end(),
                      [&](const std::string& f) { return f.find(" " + s.callsign + ": ") != std::string::npos; }) < 4)
        failures.push_back(fmt::format("tick {} {}: {}", tick, s.callsign, what));
}

void MotionChecks::observe(std::int32_t tick, double feedTime, const std::vector<zeb::EmbeddedObject>& objects) {
    std::set<std::uint32_t> here;
    for (const zeb::EmbeddedObject& o : objects) {
        // Objects without a record in the simulator are skipped and stay out of here, so an
        // aircraft seen before then counts as gone.
        const zeb::LiveAc* ac = zeb::gf_findLiveByObjectId(o.objectId);
        if (!ac || ac->simState != zeb::SimState::InSim)
            continue;
        here.insert(ac->hexid);
        State& s = states_[ac->hexid];
        s.callsign = ac->callsign;
        if (s.last.objectId != o.objectId)
            s.sent = false;  // a new object (re-created): its poses start again
        // The object shows the record's pose once the program has sent one.
        if (!s.sent && std::abs(o.latitude - ac->lat) < 1e-9 && std::abs(o.longitude - ac->lon) < 1e-9) {
            s.sent = true;
            s.motion = ac->motionState;
            s.wasAirborne = !ac->onGround;
            s.gear = o.gear;
            // This pose is the baseline. Clearing last keeps the first step from being measured
            // against the pose of an earlier object.
            s.last = {};
        }
        if (s.sent) {
            ++seen.poses;
            if (set_.steps)
                checkSteps(tick, s, o, *ac);
            if (set_.ground)
                checkGround(tick, s, o, *ac);
            if (set_.track)
                checkTrack(tick, feedTime, s, o, *ac);
            if (set_.order)
                checkOrder(tick, s, o, *ac);
            noteLeaving(tick, s, *ac);
            // Stored after the checks, which need last to be the previous tick's pose.
            s.last = {tick,         o.objectId, o.latitude, o.longitude, o.altitudeFt,
                      o.headingRad, o.pitchRad, o.bankRad,  ac->onGround};
        } else {
            s.last.objectId = o.objectId;
        }
        s.present = true;
    }
    // Clearing present makes each disappearance count once. The State itself stays, so an aircraft
    // that returns carries on with it.
    for (auto& [hexid, s] : states_)
        if (s.present && !here.contains(hexid)) {
            s.present = false;
            s.goneTick = tick;
            if (set_.leaving)
                checkGone(tick, s);
        }
}

// Limits the change of position, angles and altitude between two consecutive ticks. After a gap
// there is nothing to compare, as a longer interval would break bounds meant for one tick.
void MotionChecks::checkSteps(std::int32_t tick, State& s, const zeb::EmbeddedObject& o, const zeb::LiveAc& ac) {
    if (s.last.tick != tick - 1)
        return;
    const double metres = zeb::gf_distanceNm({s.last.lat, s.last.lon}, {o.latitude, o.longitude}) * zeb::metresPerNm;
    // The tighter ground bound needs both poses on the ground; the ticks of lift-off and
    // touch-down use the air bound.
    const bool ground = ac.onGround && s.last.onGround;
    const double bound = ground ? bounds_.groundStepMetres : bounds_.airStepMetres;
    if (metres > bound)
        fail(tick, s,
             fmt::format("moved {:.2f} m in one tick {} ({})", metres, ground ? "on the ground" : "in the air",
                         lf_stateName(ac.motionState)));
    // Heading wraps at a full circle, so it needs gf_angleDiff; pitch and bank are subtracted
    // directly.
    const double dh = zeb::gf_angleDiff(s.last.hdg, o.headingRad) * kDeg;
    const struct {
        const char* name;
        double change;
    } angles[] = {
        {"heading", dh}, {"pitch", (o.pitchRad - s.last.pitch) * kDeg}, {"bank", (o.bankRad - s.last.bank) * kDeg}};
    for (const auto& a : angles)
        if (std::abs(a.change) > bounds_.angleStepDeg)
            fail(tick, s,
                 fmt::format("{} changed {:.2f} degrees in one tick ({})", a.name, a.change,
                             lf_stateName(ac.motionState)));
    const double dAlt = o.altitudeFt - s.last.alt;
    const bool touchdown = ac.onGround && !s.last.onGround;
    if (std::abs(dAlt) > bounds_.altitudeStepFt && (set_.touchdownAltitudeStep || !touchdown))
        fail(tick, s,
             fmt::format("altitude changed {:.2f} ft in one tick ({}, flare stage {}, {:.0f} ft above the ground)",
                         dAlt, lf_stateName(ac.motionState), ac.flareStage, o.altitudeFt - terrainFt_ - o.staticCgFt));
    // No spin: the heading turns less than a full circle within the window.
    s.turns.emplace_back(tick, dh);
    // The sum is signed, so left and right turns cancel. It catches a slow spin that the step
    // bound lets through: 0.2 degrees a tick is well under 1 degree, yet it exceeds 360 after
    // about 1800 ticks.
    s.turnSum += dh;
    while (!s.turns.empty() && s.turns.front().first <= tick - bounds_.spinWindowTicks) {
        s.turnSum -= s.turns.front().second;
        s.turns.pop_front();
    }
    if (std::abs(s.turnSum) > 360.0) {
        fail(tick, s, fmt::format("heading turned {:.0f} degrees within {} ticks", s.turnSum, bounds_.spinWindowTicks));
        // Starting again from zero reports a lasting spin once per further circle, not at every
        // tick.
        s.turns.clear();
        s.turnSum = 0;
    }
}

// Uses one terrain height for the whole run. On the ground the altitude must match it in both
// directions; in the air only sinking below it by more than the tolerance fails.
void MotionChecks::checkGround(std::int32_t tick, State& s, const zeb::EmbeddedObject& o, const zeb::LiveAc& ac) {
    const double ground = terrainFt_ + o.staticCgFt;
    if (ac.onGround) {
        ++seen.groundPoses;
        if (std::abs(o.altitudeFt - ground) > bounds_.groundAltitudeFt)
            fail(tick, s,
                 fmt::format("on the ground at {:.1f} ft, the ground is at {:.1f} ft ({})", o.altitudeFt, ground,
                             lf_stateName(ac.motionState)));
    } else if (o.altitudeFt < ground - bounds_.groundAltitudeFt) {
        fail(tick, s, fmt::format("below the ground: {:.1f} ft, the ground is at {:.1f} ft", o.altitudeFt, ground));
    }
}

// Compares the position with the aircraft's feed reports, but only while the motion is meant to
// follow them. The allowance along the track grows with the lead or lag limit and the speed, the
// one across it is fixed.
void MotionChecks::checkTrack(std::int32_t tick, double feedTime, State& s, const zeb::EmbeddedObject& o,
                              const zeb::LiveAc& ac) {
    // The limit in force over the last 30 s: a leg's arrival was fixed when it began.
    const std::int32_t limit = std::max(ac.dueLeadLimit, ac.dueLagLimit);
    // Recorded before the early returns, so the history has no holes when checking resumes. Only
    // changes are stored.
    if (s.limits.empty() || s.limits.back().second != limit)
        s.limits.emplace_back(tick, limit);
    // The front entry may be older than the window, because it was still in force when the window
    // began. With entries at ticks 100 and 2000, the first is dropped at tick 5000, not before.
    while (s.limits.size() > 1 && s.limits[1].first <= tick - 3000)
        s.limits.pop_front();
    // The paths the motion makes itself follow no reports.
    const MotionState m = ac.motionState;
    // touchedDown is set by checkOrder, so switching landedGroundTrack off has an effect only
    // while the order check runs.
    if ((ac.onGround && (!set_.groundTrack || (s.touchedDown && !set_.landedGroundTrack))) ||
        m == MotionState::Pushback || m == MotionState::PushedBack || m == MotionState::EnteringStand ||
        m == MotionState::Parked || m == MotionState::New || ac.holding || ac.holdCount != 0)
        return;
    const auto it = feed_.find(ac.hexid);
    if (it == feed_.end())
        return;
    const std::vector<FeedPoint>& f = it->second;
    if (f.size() < 2 || feedTime < f.front().stamp || feedTime > f.back().stamp)
        return;
    if (m == MotionState::Taxi && ac.prevMotionState == MotionState::Parked && !ac.reports.empty()) {
        // The pull-out runs to a point of its own; feed reports follow it.
        const zeb::PosReport& r = ac.reports.front();
        // The comparison is exact: a first report whose position equals no feed point is taken as
        // the pull-out's own target, and the check waits until it has been passed.
        if (std::none_of(f.begin(), f.end(), [&](const FeedPoint& p) { return p.lat == r.lat && p.lon == r.lon; }))
            return;
    }
    std::int32_t maxLimit = 0;
    for (const auto& l : s.limits)
        maxLimit = std::max(maxLimit, l.second);
    // Limits are in ticks, 100 to the second, and the window is in seconds. A limit of 3000 ticks
    // searches 40 s to each side, so an aircraft that far early or late is still matched with its
    // own part of the track.
    const auto off = trackOffset(f, feedTime, o.latitude, o.longitude, maxLimit / 100.0 + 10.0);
    if (!off)
        return;
    const double across = off->acrossMetres, along = off->alongMetres, vMax = off->speedKt;
    ++seen.trackPoses;
    const bool air = !ac.onGround;
    const double acrossBound = air ? bounds_.airAcrossNm * zeb::metresPerNm : bounds_.groundAcrossMetres;
    // The reference picks the air or ground maximum, which is updated even when the bound holds.
    double& widest = air ? seen.maxAirAcrossMetres : seen.maxGroundAcrossMetres;
    widest = std::max(widest, across);
    if (across > acrossBound)
        fail(tick, s,
             fmt::format("{:.1f} m across the track of its reports ({}, {}, {})", across, air ? "air" : "ground",
                         lf_stateName(m),
                         ac.curve.active() ? fmt::format("on a curve of {:.0f} degrees", ac.turnAngle)
                                           : (ac.turning ? "turning" : "straight")));
    // For example, a limit of 500 ticks at 250 kt allows 5 s of flight, about 643 m, plus the
    // across bound, which in the air adds about 556 m by default.
    const double alongBound = maxLimit / 100.0 * vMax * zeb::metresPerNm / 3600.0 + acrossBound;
    if (std::abs(along) > alongBound)
        fail(tick, s,
             fmt::format("{:.0f} m {} its reports along the track (limit {} ticks, {:.0f} kt, bound {:.0f} m, {})",
                         std::abs(along), along > 0 ? "ahead of" : "behind", maxLimit, vMax, alongBound,
                         lf_stateName(m)));
}

// Follows the aircraft through its phases by comparing the record with what State remembers from
// earlier ticks. Several steps read a remembered value before updating it, so the order of the
// blocks matters.
void MotionChecks::checkOrder(std::int32_t tick, State& s, const zeb::EmbeddedObject& o, const zeb::LiveAc& ac) {
    const double height = o.altitudeFt - terrainFt_ - o.staticCgFt;
    const MotionState m = ac.motionState;
    if (m != s.motion) {
        const MotionState from = s.motion;
        if (from == MotionState::Pushback && m != MotionState::PushedBack)
            fail(tick, s, fmt::format("Pushback went to {}, not PushedBack", lf_stateName(m)));
        if (from == MotionState::PushedBack && m != MotionState::Taxi)
            fail(tick, s, fmt::format("PushedBack went to {}, not Taxi", lf_stateName(m)));
        if (from == MotionState::Pushback && m == MotionState::PushedBack)
            ++seen.pushbacks;
        if (m == MotionState::TakeoffRoll && !ac.departed)
            fail(tick, s, "takeoff roll without departing");
        if (from == MotionState::TakeoffRoll && m == MotionState::Airborne) {
            ++seen.takeoffs;
            // liftedOff is set further down and only during the takeoff roll, so the climb must
            // have been seen on an earlier tick. A direct jump from the runway to Airborne fails.
            if (!s.liftedOff || height < 780)
                fail(tick, s, fmt::format("airborne at {:.0f} ft above the ground", height));
        }
        if (from == MotionState::Airborne && m == MotionState::Taxi && !s.touchedDown)
            fail(tick, s, "taxiing before its touch-down");
        s.motion = m;
    }
    if (m == MotionState::TakeoffRoll && height > 1.0)
        s.liftedOff = true;
    // Fails only when both lights are off. rolled still holds the previous tick's value here,
    // which spares the first tick of the roll.
    if (m == MotionState::TakeoffRoll && ac.departed && (o.lightStates & zeb::SIM_LIGHT_LANDING) == 0 &&
        (o.lightStates & zeb::SIM_LIGHT_STROBE) == 0 && s.rolled)
        fail(tick, s, "takeoff roll without landing lights and strobes");
    s.rolled = m == MotionState::TakeoffRoll;  // lights queued at its start reach the object a tick later
    if (m == MotionState::Pushback && s.last.tick == tick - 1) {
        const double moved = zeb::gf_distanceNm({s.last.lat, s.last.lon}, {o.latitude, o.longitude});
        // The course of a movement under a centimetre is mostly rounding noise, so it is not
        // judged. Otherwise the course must differ from the heading by at least 90 degrees.
        if (moved * zeb::metresPerNm > 0.01) {
            const double course = zeb::gf_initialBearing({s.last.lat, s.last.lon}, {o.latitude, o.longitude});
            if (std::abs(zeb::gf_angleDiff(course, o.headingRad)) < 3.141592653589793 / 2)
                fail(tick, s, "pushed back nose first");
        }
    }
    // Gear up only once off the ground.
    if (s.gear == 1 && o.gear == 0 && height < 1.0 && set_.gearAtRotation)
        fail(tick, s,
             fmt::format("gear up {:.1f} ft above the ground ({}, countdown {}, climb step {:.3f} ft)", height,
                         lf_stateName(m), ac.countdown, ac.stepAlt));
    s.gear = o.gear;
    // Arrival: gear down before the flare, flare stages only rise, then the touch-down.
    if (ac.approach)
        s.approach = true;
    // A return to stage 0 is allowed, any other drop is not: 3 to 0 passes, 2 to 1 fails.
    if (ac.flareStage != s.flareStage) {
        if (s.flareStage == 0 && ac.flareStage > 0 && o.gear != 1)
            fail(tick, s, "flare with the gear up");
        if (ac.flareStage != 0 && ac.flareStage < s.flareStage)
            fail(tick, s, fmt::format("flare stage went down from {} to {}", s.flareStage, ac.flareStage));
        s.flareStage = ac.flareStage;
    }
    // The approach was remembered above, so its end in the air with the climb configured shows as
    // a go-around. Clearing the flag counts it once.
    if (s.approach && !ac.approach && !ac.onGround && ac.climbConfigured && !s.touchedDown) {
        ++seen.goArounds;
        s.approach = false;
    }
    // Without the tick condition, the default pose of a new object, which is not on the ground,
    // would look like a touch-down.
    if (ac.onGround && !s.last.onGround && s.last.tick == tick - 1) {
        const double before = s.last.alt - terrainFt_ - o.staticCgFt;
        if (before > 5.0)
            fail(tick, s, fmt::format("on the ground {:.1f} ft above it", before));
        s.touchedDown = true;
        s.touchdownTick = tick;
        if (ac.landed || ac.rollOut) {
            ++seen.landings;
            if (!ac.rollOut)
                fail(tick, s, "landed without a roll-out");
        }
    }
    // Looked at on a single tick, late enough for the queued spoiler event to have arrived, so a
    // landing yields at most one such failure.
    if (s.touchdownTick >= 0 && tick == s.touchdownTick + kEventTicks && ac.rollOut && ac.category != 5 &&
        o.spoilers != kSpoilersOut)
        fail(tick, s, "rolling out without spoilers");
    if (!ac.onGround)
        s.wasAirborne = true;
}

// Remembers how the track ended, for checkGone to judge later. While real reports drive the
// aircraft, lastFeedDue moves on and both end marks are cleared, so a feed that resumes cancels an
// earlier ending. Once holding or extrapolation begins, lastFeedDue stands still and the deadline
// counts from the last real report.
void MotionChecks::noteLeaving(std::int32_t tick, State& s, const zeb::LiveAc& ac) {
    if (ac.holdCount == 0 && !ac.holding && !ac.reports.empty()) {
        s.lastFeedDue = ac.reports.back().dueTick;
        s.airborneEnd = false;
        s.holdStart = -1;
    }
    if (ac.holdCount > 0 && ac.motionState == MotionState::Airborne)
        s.airborneEnd = true;
    if (ac.holding && s.holdStart < 0)
        s.holdStart = tick;
    if (ac.holding)  // an extrapolated approach that touched down ends by holding
        s.airborneEnd = false;
}

// Judges the time of leaving by the marks from noteLeaving; with neither set, nothing is checked.
// A track that ended in the air has 6400 + 2000 = 8400 ticks after its last report was due.
void MotionChecks::checkGone(std::int32_t tick, State& s) {
    if (s.airborneEnd) {
        ++seen.airborneRemovals;
        if (tick > s.lastFeedDue + kExtrapolationTicks + kRemovalQueueTicks)
            fail(tick, s, fmt::format("removed {} ticks after its last report", tick - s.lastFeedDue));
    }
    if (s.holdStart >= 0) {
        const std::int32_t held = tick - s.holdStart;
        // A minute is 6000 ticks. With the default of 20 minutes, a hold counts as a holding
        // removal from 120000 ticks and fails beyond 21 * 6000 + 2000 = 128000; leaving sooner is
        // no failure.
        if (held >= maxHoldingMinutes_ * 6000)
            ++seen.holdingRemovals;
        if (held > (maxHoldingMinutes_ + 1) * 6000 + kRemovalQueueTicks)
            fail(tick, s, fmt::format("held {} ticks, longer than {} minutes", held, maxHoldingMinutes_));
    }
}

// Covers only aircraft still present, since observe has already judged the others when they
// vanished.
void MotionChecks::finish(std::int32_t tick) {
    for (auto& [hexid, s] : states_)
        if (s.present && set_.leaving && (s.airborneEnd || s.holdStart >= 0)) {
            // Still there at the end of the run: it must not be overdue.
            checkGone(tick, s);
        }
}

}  // namespace dvtn_test
