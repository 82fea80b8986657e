#include "traffic/spawning.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "models/livery_failures.h"
#include "models/livery_matcher.h"
#include "models/model_database.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_choice.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_search.h"
#include "traffic/stand_services.h"
#include "traffic/window_services.h"

namespace zeb {

namespace {

constexpr double kUserGroundClearNm = 0.08099352051835854;  // 150 m
constexpr double kNearParkAirportNm = 5.0;
constexpr double kStandSearchNm = 0.029697624190064796;      // 55 m
constexpr double kNewestNearFrontNm = 0.018898488120950324;  // 35 m
constexpr double kUserHoldFarNm = 500.0 / metresPerNm;

bool lf_endsInGhostMark(const std::string& callsign) {
    return !callsign.empty() && callsign.back() == '_';
}

GeoPos lf_userPos() {
    return {userAc.latitude, userAc.longitude};
}

}  // namespace

namespace {

// The lead time of a buffered aircraft: it is considered from 100 ticks before its front report
// is due when that report is airborne or standing, from 300 ticks before otherwise.
bool lf_leadTimeReached(const FrontMark& front) {
    const std::int32_t lead = front.shortLead ? 100 : 300;
    return !gf_tickBefore(aiTick.load(), gf_tickDiff(front.dueTick, lead));
}

bool lf_isRemovedGhost(const LiveAc& a) {
    return lf_endsInGhostMark(a.callsign) &&
           std::find(ghostList.begin(), ghostList.end(), a.callsign) != ghostList.end();
}

// The track holds both airborne and ground reports.
bool lf_mixedTrack(const LiveAc& a) {
    const bool anyAir = std::any_of(a.reports.begin(), a.reports.end(), [](const PosReport& r) { return r.airborne; });
    return anyAir && std::any_of(a.reports.begin(), a.reports.end(), [](const PosReport& r) { return !r.airborne; });
}

// The user-collision rules: true when the aircraft is held back for the user aircraft this tick
// (the caller pops its front report); sets heldForUser where the rules say so.
bool lf_heldBackForUser(LiveAc& a, double fromUser) {
    const PosReport& f = a.reports.front();
    const GeoPos user = lf_userPos();
    if (userOnGround.load()) {
        if (a.heldForUser) {
            const bool clear =
                userAc.groundSpeed <= 8 && (f.airborne || (f.groundSpeed <= 8 && fromUser >= kUserHoldFarNm));
            if (!clear)
                return true;
        }
        return COLLISION_USER_GND.value && !f.airborne && fromUser <= kUserGroundClearNm;
    }
    if (!COLLISION_USER_AIR.value)
        return false;
    if (f.airborne) {
        if (!a.isNearUserTrack())
            return false;
        a.heldForUser = true;
        return true;
    }
    if (a.heldForUser)
        return true;
    // Measured from the front report: a never created aircraft has no pose yet.
    const double across = std::abs(std::sin(gf_angleDiff(userAc.heading, gf_initialBearing(user, gf_reportPos(f))))) *
                          fromUser * feetPerNm;
    if (fromUser <= 1.5 && userAc.altAboveGround < 1000 && across <= 500) {
        a.heldForUser = true;
        return true;
    }
    return false;
}

// The registration data give the aircraft its operator, type and cargo flag, and its callsign
// when it has no usable one.
void lf_takeRegistrationData(LiveAc& a) {
    if (a.registration.empty())
        return;
    std::optional<RegcodeData> found;
    for (const std::string& spelling : gf_regcodeSpellings(a.registration))
        if (gf_lookupRegcode(found, spelling))
            break;
    if (!found)
        return;
    a.opr = found->airline;
    a.type = found->type;
    if (!found->opr.empty())
        a.opr = found->opr;
    a.cargo = found->cargo;
    if (!a.isCsUsable())
        a.callsign = a.registration;
}

enum class SpawnVerdict { Spawn, Wait, Drop };

// The rules between a buffered aircraft and its creation: the creation backlog, MAX_LIVE,
// BLOCK_CALLSIGN, the registration data, the callsign, the aircraft without livery and ghosts.
// Wait pops the front report.
SpawnVerdict lf_spawnVerdict(LiveAc& a, double fromUser) {
    if (liveCreates.size() > 10 && a.motionState == MotionState::New)
        return SpawnVerdict::Wait;
    const int maxLive = MAX_LIVE.value;
    if (maxLive != -1 &&
        lf_maxLiveCount() + spawnList.size() + liveCreates.size() >= static_cast<std::size_t>(std::max(0, maxLive)) &&
        lf_removeFarthestLive(fromUser))
        return SpawnVerdict::Drop;
    const std::string blocked = BLOCK_CALLSIGN.getValue();
    if (!blocked.empty() && blocked == a.callsign)
        return SpawnVerdict::Drop;
    lf_takeRegistrationData(a);
    if (!a.isCsUsable())
        return SpawnVerdict::Drop;
    if (a.opr.empty())
        a.opr = "PVT";
    if (unmatchedAc.contains(a.oprTypeRegText()))
        return SpawnVerdict::Drop;
    if (lf_endsInGhostMark(a.callsign) && lf_ghostOriginalExists(a.callsign))
        return SpawnVerdict::Drop;
    return SpawnVerdict::Spawn;
}

}  // namespace

void LiveAc::updateBufferAc() {
    const FrontMark front = reports.frontMark();
    if (!front.present) {
        removeFlag = true;
        return;
    }
    if (!lf_leadTimeReached(front))
        return;
    if (reports.size() == 1 || lf_isRemovedGhost(*this)) {
        removeFlag = true;
        return;
    }
    const double fromUser = gf_distanceNm(gf_reportPos(reports.front()), lf_userPos());
    if (lf_mixedTrack(*this) || lf_heldBackForUser(*this, fromUser)) {
        reports.pop_front();
        return;
    }
    try {
        switch (lf_spawnVerdict(*this, fromUser)) {
            case SpawnVerdict::Wait:
                reports.pop_front();
                return;
            case SpawnVerdict::Drop:
                removeFlag = true;
                return;
            case SpawnVerdict::Spawn:
                spawnLiveAc();
                return;
        }
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "updateBufferAc", e.what()));
    }
}

namespace {

// A stopped second report makes the front one stopped too, and the speeds of the stopped ones 0.
void lf_markStops(LiveAc& a) {
    if (a.reports.size() < 2)
        return;
    PosReport& f = a.reports.front();
    if (!a.reports[1].stopped) {
        f.stopped = false;
        return;
    }
    f.stopped = true;
    f.groundSpeed = 0;
    a.reports[1].groundSpeed = 0;
    if (a.reports.size() >= 3 && a.reports[2].stopped)
        a.reports[2].groundSpeed = 0;
}

enum class Placement { Placed, Wait, Drop };

// A ground aircraft near the park airport: parked at the stand it stands at (or is about to
// stand at), taxiing when it finds none or moves; the reserved and the user's stand are left, and
// the aircraft taxis from there. A stand that cannot be claimed drops the aircraft; a stopped
// aircraft without a stand waits (its front report popped).
Placement lf_placeNearParkAirport(LiveAc& a) {
    const PosReport& f = a.reports.front();
    std::optional<GeoPos> searchPos;
    if (f.stopped)
        searchPos = gf_reportPos(f);
    else if (a.reports.size() >= 2 && a.reports[1].groundSpeed <= 5 &&
             gf_distanceNm(gf_reportPos(a.reports.back()), gf_reportPos(f)) <= kNewestNearFrontNm)
        searchPos = gf_reportPos(a.reports.back());
    if (!searchPos) {
        a.setMotionState(MotionState::Taxi);
        return Placement::Placed;
    }
    if (Stand* stand = lf_findArrivalStand(*searchPos, a, kStandSearchNm, f.stopped)) {
        if (gf_isUserOrReservedStand(*stand))
            a.setMotionState(MotionState::Taxi);
        else if (!gf_claimStandAtSpawn(a, *stand))
            return Placement::Drop;
        return Placement::Placed;
    }
    if (a.reports.size() >= 2 && a.reports[1].stopped)
        return Placement::Wait;
    a.setMotionState(MotionState::Taxi);
    return Placement::Placed;
}

// The first motion state of a new aircraft, with its livery: airborne, or on the ground near the
// park airport's stands or elsewhere. Without a livery the aircraft's key joins the aircraft
// without livery and it is dropped.
Placement lf_placeNewAircraft(LiveAc& a) {
    if (!a.lookupLivery()) {
        unmatchedAc.insert(a.oprTypeRegText());
        return Placement::Drop;
    }
    const PosReport& f = a.reports.front();
    if (f.airborne) {
        a.setMotionState(MotionState::Airborne);
        return Placement::Placed;
    }
    std::size_t standCount = 0;
    {
        std::lock_guard lock(standListMutex);
        standCount = standList.size();
    }
    const bool nearPark = standCount > 0 && !parkAirport.code.empty() &&
                          gf_distanceNm(gf_reportPos(f), parkAirport.pos()) <= kNearParkAirportNm;
    if (nearPark)
        return lf_placeNearParkAirport(a);
    a.setMotionState(MotionState::Taxi);
    return Placement::Placed;
}

// The pose at creation, from the front report.
void lf_setInitialPose(LiveAc& a) {
    const PosReport& front = a.reports.front();
    a.lat = front.lat;
    a.lon = front.lon;
    if (front.airborne) {
        double v = front.verticalSpeed;
        v = v > 0 ? std::min(v, 2400.0) : std::max(v, -3000.0) / 2;
        a.pitch = (-3.0 - v / 600 * 2.2) * degToRad;
    } else {
        a.pitch = 0.010471975511965976;
    }
    a.bank = front.roll.value_or(0.0);
    a.altitude = front.altitude;
    a.vsFps = front.verticalSpeed / 60;
    a.tas = front.tas;
    double heading = 0;
    if (a.respawnHeading)
        heading = *a.respawnHeading;
    else if (a.motionState == MotionState::Parked)
        heading = a.standHeading;
    else if (a.reports.size() < 2 || a.reports[1].stopped)
        heading = front.track * degToRad;
    else
        heading = gf_initialBearing(gf_reportPos(front), gf_reportPos(a.reports[1]));
    heading = std::fmod(heading, twoPi);
    if (heading < 0)
        heading += twoPi;
    a.heading = heading;
    // A ground aircraft starts without a turn step: it would spin otherwise.
    a.stepHeading = 0;
}

}  // namespace

void LiveAc::spawnLiveAc() {
    try {
        lf_markStops(*this);
        if (motionState == MotionState::New) {
            switch (lf_placeNewAircraft(*this)) {
                case Placement::Placed:
                    break;
                case Placement::Wait:
                    reports.pop_front();
                    return;
                case Placement::Drop:
                    removeFlag = true;
                    return;
            }
        }
        if (removeFlag)
            return;
        arrivalQueue.push_back(hexid);
        lf_setInitialPose(*this);
        simState = SimState::CreateQueued;
        heldForUser = false;
        spawnList.push_back(hexid);
        if (!lf_endsInGhostMark(callsign))
            lf_dropGhostOf(callsign);
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "spawnLiveAc", e.what()));
        throw;
    }
}

bool LiveAc::lookupLivery() {
    if (!liveryTitle.empty())
        return true;
    if (const auto it = liveryCache.find(hexid); it != liveryCache.end()) {
        if (gf_isFailedTitle(it->second)) {
            liveryCache.erase(it);
        } else {
            liveryTitle = it->second;
            return true;
        }
    }
    gf_matchLivery(*this);
    if (liveryTitle.empty())
        return false;
    liveryCache[hexid] = liveryTitle;
    return true;
}

bool LiveAc::updateIdentity(const TrafficRecord& r) {
    if (departed || approach)
        return true;
    if (simState == SimState::Buffered) {
        copyIdentity(r);
        return true;
    }
    if (simState != SimState::InSim || motionState == MotionState::Pushback || holdCount > 0)
        return true;
    const bool routeStands = updateRoute(r);
    if (registration.empty() && !r.registration.empty())
        registration = r.registration;
    if (!r.callsign.empty() && r.callsign != callsign && r.callsign != registration) {
        callsign = r.callsign;
        callsign1 = callsign;
        callsign2.clear();
        if (lf_endsInGhostMark(callsign)) {
            if (lf_ghostOriginalExists(callsign))
                return false;
        } else {
            lf_dropGhostOf(callsign);
        }
    } else if (routeStands) {
        return true;
    }
    if (!GUID_CHANGES.value)
        return true;
    if (LOG.value)
        gf_log(fmt::format("          {} respawns", csRegRouteText()));
    liveryRespawn();
    return false;
}

void LiveAc::copyIdentity(const TrafficRecord& r) {
    copyRoute(r);
    if (!r.callsign.empty() && r.callsign != callsign)
        callsign = r.callsign;
    if (!r.registration.empty() && r.registration != registration)
        registration = r.registration;
}

void LiveAc::copyRoute(const TrafficRecord& r) {
    if (!r.destination.empty() && r.destination != destination)
        destination = r.destination;
    if (!r.origin.empty() && r.origin != origin)
        origin = r.origin;
}

bool LiveAc::updateRoute(const TrafficRecord& r) {
    bool result = true;
    bool destDiffers = false, originDiffers = false;
    if (!r.destination.empty()) {
        if (destination.empty()) {
            destination = r.destination;
            result = false;
        } else {
            destDiffers = destination != r.destination;
        }
    }
    if (!r.origin.empty()) {
        if (origin.empty()) {
            origin = r.origin;
            result = false;
        } else {
            originDiffers = origin != r.origin;
        }
    }
    if (!(destDiffers && originDiffers))
        return result;
    if (!parkAirport.iata.empty() && origin == parkAirport.iata && r.destination == origin)
        return result;
    origin = r.origin;
    destination = r.destination;
    if (onGround && motionState != MotionState::EnteringStand && motionState != MotionState::Parked) {
        setMotionState(MotionState::Taxi);
        targetHeading = heading;
    }
    return false;
}

void lf_dropGhostOf(const std::string& callsign) {
    const std::string ghost = callsign + "_";
    for (LiveAc& ac : liveAcs) {
        if (ac.callsign != ghost || ac.simState == SimState::Removing)
            continue;
        if (LOG.value) {
            if (ac.motionState == MotionState::Parked)
                gf_log(fmt::format("{:8}: {:8} is a ghost and will be removed, continue with {}",
                                   gf_standName(ac.standId), ac.callsign, callsign));
            else
                gf_log(fmt::format("          {:8} is a ghost and will be removed, continue with {}", ac.callsign,
                                   callsign));
        }
        ghostList.push_back(ac.callsign);
        ac.removeFromSim();
        return;
    }
}

bool lf_ghostOriginalExists(const std::string& callsign) {
    if (callsign.empty())
        return false;
    const std::string original = callsign.substr(0, callsign.size() - 1);
    return std::any_of(liveAcs.begin(), liveAcs.end(),
                       [&](const LiveAc& a) { return a.callsign == original && a.simState != SimState::Removing; });
}

bool gf_cancelQueuedLiveAc(const std::string& callsign) {
    return gf_withdrawQueued(liveCreates, liveAcs, callsign);
}

}  // namespace zeb
