// Conflicts of AI aircraft with the user aircraft: in the air, on the ground, and the spawn test.
#include <cmath>

#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/stand_claims.h"

namespace zeb {

namespace {

constexpr double kNearTrackNm = 6;
constexpr double kNearTrackFeet = 3000;
constexpr double kNearTrackAcrossFeet = 4000;
constexpr double kAirConflictNm = 4;
constexpr double kAirConflictFeet = 1000;
constexpr double kAirConflictAcrossFeet = 700;
constexpr double kUserLowFeet = 500;
constexpr double kRunwayConflictNm = 1;
constexpr double kRunwayConflictAcrossFeet = 50;
constexpr double kGroundLiveFactor = 1.15;
constexpr double kGroundStaticFactor = 1.1;

GeoPos lf_userPos() {
    return {userAc.latitude, userAc.longitude};
}

// The distance in feet of a point from the line along the course, given the bearing from the
// line's origin to the point and the distance between them.
double lf_acrossFeet(double course, double bearing, double distanceNm) {
    return std::abs(std::sin(gf_angleDiff(bearing, course))) * distanceNm * feetPerNm;
}

// The user position at the last look at the statics.
GeoPos lastStaticCheckUserPos;

}  // namespace

bool LiveAc::isNearUserTrack() const {
    if (reports.empty())
        return false;
    const PosReport& r = reports.front();
    const GeoPos user = lf_userPos();
    const double d = gf_distanceNm(gf_reportPos(r), user);
    if (d > kNearTrackNm || std::abs(r.altitude - userAc.altitude) >= kNearTrackFeet)
        return false;
    // An aircraft that was never in the simulator has no course of its own yet: its report's
    // track stands for it.
    const double course = motionState == MotionState::New ? r.track * degToRad : targetHeading;
    return lf_acrossFeet(course, gf_initialBearing(user, gf_reportPos(r)), d) <= kNearTrackAcrossFeet;
}

bool LiveAc::checkUserCollisionAir() {
    if (simState != SimState::InSim)
        return false;
    const GeoPos user = lf_userPos();
    const double d = gf_distanceNm(pose(), user);
    const double fromUser = gf_initialBearing(user, pose());
    bool conflict = false;
    if (!onGround)
        conflict = d <= kAirConflictNm && std::abs(altitude - userAc.altitude) < kAirConflictFeet &&
                   lf_acrossFeet(heading, fromUser, d) <= kAirConflictAcrossFeet;
    else
        conflict = userAc.altAboveGround < kUserLowFeet && d <= kRunwayConflictNm &&
                   lf_acrossFeet(userAc.heading, fromUser, d) <= kRunwayConflictAcrossFeet;
    if (!conflict)
        return false;
    removeFromSim();
    return true;
}

void gf_checkUserCollisionGnd() {
    const GeoPos user = lf_userPos();
    const double userSpan = gf_userHalfWingSpanCopy().value_or(0.0);
    for (LiveAc& ac : liveAcs) {
        if (ac.onGround && ac.simState == SimState::InSim &&
            gf_distanceNm(ac.pose(), user) <= (userSpan + ac.halfSpan) * kGroundLiveFactor) {
            ac.removeFromSim();
            return;
        }
    }
    if (user.lat == lastStaticCheckUserPos.lat && user.lon == lastStaticCheckUserPos.lon)
        return;
    lastStaticCheckUserPos = user;
    for (SimAc& s : staticAcs) {
        if (s.simState == SimState::InSim &&
            gf_distanceNm(s.standPos, user) <= (userSpan + s.halfSpan) * kGroundStaticFactor) {
            s.removeFromSim();
            return;
        }
    }
}

}  // namespace zeb
