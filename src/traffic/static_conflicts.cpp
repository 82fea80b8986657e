// Statics that leave for a live aircraft: in its way, its twin, the same flight arriving, the
// reserved stand, and all of them at once.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/log.h"
#include "traffic/ai_tick.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_search.h"
#include "traffic/stand_services.h"

namespace zeb {

namespace {

// Widens the sum of the two half spans: 18 m and 17 m conflict up to 38.5 m apart instead of 35 m.
constexpr double kStaticCollisionFactor = 1.1;

bool lf_endsInGhostMark(const std::string& callsign) {
    return !callsign.empty() && callsign.back() == '_';
}

}  // namespace

// Removes at most one static per call, the first in list order that is too close; another one in
// the way has to wait for a further call.
void gf_checkStaticCollision(const LiveAc& a) {
    for (SimAc& s : staticAcs) {
        if (s.simState != SimState::InSim ||
            gf_distanceNm(s.standPos, a.pose()) > (a.halfSpan + s.halfSpan) * kStaticCollisionFactor)
            continue;
        if (LOG.value)
            gf_log(fmt::format("{:8}: {:8} removed for collision avoidance with live {}", gf_standName(s.standId),
                               s.callsign, a.callsign));
        s.removeFromSim();
        return;
    }
}

// Only decides and logs; the static is left as it is, and acting on true is up to the caller. An
// equal registration settles it before callsigns are compared.
bool LiveAc::removeMatchingStatics(const SimAc& s, const std::string& shortCallsign, bool onGroundNow) const {
    if (s.simState != SimState::InSim)
        return false;
    const char* where = onGroundNow ? "on ground" : "airborne";
    if (!registration.empty() && registration == s.registration) {
        if (LOG.value)
            gf_log(fmt::format("{:8}: {:8} {} removed, new {} {} has same regcode {}", gf_standName(s.standId),
                               s.callsign, s.registration, where, callsign, registration));
        return true;
    }
    // Either callsign of the static may equal the live callsign, or the live callsign2 when that
    // is not empty. The short callsign counts only when the live callsign ends in '_'.
    const bool match = s.callsign1 == callsign || s.callsign2 == callsign ||
                       (!callsign2.empty() && (callsign2 == s.callsign1 || callsign2 == s.callsign2)) ||
                       (lf_endsInGhostMark(callsign) && (shortCallsign == s.callsign1 || shortCallsign == s.callsign2));
    if (!match)
        return false;
    if (LOG.value)
        gf_log(fmt::format("{:8}: {:8} \"{} {}\" removed, new {} {} \"{} {}\" has {} callsign", gf_standName(s.standId),
                           s.callsign, s.callsign1, s.callsign2, where, callsign, callsign1, callsign2,
                           s.callsign1 == callsign ? "same" : "coupled"));
    return true;
}

void gf_removeStaticTwin(const LiveAc& a) {
    if (!a.onGround || a.simState != SimState::InSim)
        return;
    // Callsigns of planned statics end in '*' (lf_staticCallsign), so live ABC1 has the twin
    // ABC1*.
    const std::string twin = a.callsign + "*";
    for (SimAc& s : staticAcs) {
        // Without the check for an empty registration, two aircraft with none would pass as the
        // same.
        const bool same = s.callsign == twin || (!a.registration.empty() && s.registration == a.registration);
        if (same && s.simState == SimState::InSim) {
            s.removeFromSim();
            return;
        }
    }
}

// Frees the stand of one aircraft per call. Statics are looked at first, and a parked live
// aircraft is removed only when no static in the simulator holds the stand.
void gf_clearReservedStand() {
    if (activeReservedStand.empty())
        return;
    const Stand* reserved = lf_findStandByName(activeReservedStand);
    // A reserved stand that is not in the list holds nobody (number 0 is no stand).
    if (!reserved || reserved->number == 0)
        return;
    const auto number = static_cast<std::int32_t>(reserved->number);
    for (SimAc& s : staticAcs) {
        if (s.simState == SimState::InSim && s.standId == number) {
            s.removeFromSim();
            return;
        }
    }
    for (LiveAc& ac : liveAcs) {
        if (ac.motionState == MotionState::Parked && ac.simState == SimState::InSim && ac.standId == number) {
            ac.removeFromSim();
            return;
        }
    }
}

void gf_removeAllStatics() {
    // Queued statics are handled after the loop, by copies of their callsigns, so cancelling does
    // not take place while staticAcs is being walked.
    std::vector<std::string> queued;
    for (SimAc& s : staticAcs) {
        if (s.simState == SimState::InSim)
            s.removeFromSim();
        else if (s.simState == SimState::CreateQueued)
            queued.push_back(s.callsign);
    }
    for (const std::string& callsign : queued) {
        if (lf_cancelQueuedStatic(callsign))
            continue;
        // The creation could not be cancelled, so the static is marked to be removed once it has
        // been created.
        for (SimAc& s : staticAcs)
            if (s.callsign == callsign && s.simState == SimState::CreateQueued)
                s.removeWhenCreated = true;
    }
}

}  // namespace zeb
