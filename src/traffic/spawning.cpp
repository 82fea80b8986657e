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

void LiveAc::updateBufferAc() {
    if (reports.empty()) {
        removeFlag = true;
        return;
    }
    const PosReport& f = reports.front();
    const std::int32_t lead = (f.airborne || f.groundSpeed == 0) ? 100 : 300;
    if (gf_tickBefore(aiTick.load(), gf_tickDiff(f.dueTick, lead)))
        return;
    if (reports.size() == 1) {
        removeFlag = true;
        return;
    }
    if (lf_endsInGhostMark(callsign) && std::find(ghostList.begin(), ghostList.end(), callsign) != ghostList.end()) {
        removeFlag = true;
        return;
    }
    const bool anyAir = std::any_of(reports.begin(), reports.end(), [](const PosReport& r) { return r.airborne; });
    const bool anyGround = std::any_of(reports.begin(), reports.end(), [](const PosReport& r) { return !r.airborne; });
    auto pop = [this] { reports.pop_front(); };
    if (anyAir && anyGround)
        return pop();
    const GeoPos user = lf_userPos();
    const double fromUser = gf_distanceNm(gf_reportPos(f), user);
    if (userOnGround.load()) {
        if (heldForUser) {
            const bool clear =
                userAc.groundSpeed <= 8 && (f.airborne || (f.groundSpeed <= 8 && fromUser >= kUserHoldFarNm));
            if (!clear)
                return pop();
        }
        if (COLLISION_USER_GND.value && !f.airborne && fromUser <= kUserGroundClearNm)
            return pop();
    } else if (COLLISION_USER_AIR.value) {
        if (f.airborne) {
            if (isNearUserTrack()) {
                heldForUser = true;
                return pop();
            }
        } else {
            if (heldForUser)
                return pop();
            // Measured from the front report: a never created aircraft has no pose yet.
            const double across =
                std::abs(std::sin(gf_angleDiff(userAc.heading, gf_initialBearing(user, gf_reportPos(f))))) * fromUser *
                feetPerNm;
            if (fromUser <= 1.5 && userAc.altAboveGround < 1000 && across <= 500) {
                heldForUser = true;
                return pop();
            }
        }
    }
    try {
        if (liveCreates.size() > 10 && motionState == MotionState::New)
            return pop();
        const int maxLive = MAX_LIVE.value;
        if (maxLive != -1 && lf_maxLiveCount() + spawnList.size() + liveCreates.size() >=
                                 static_cast<std::size_t>(std::max(0, maxLive))) {
            if (lf_removeFarthestLive(fromUser)) {
                removeFlag = true;
                return;
            }
        }
        const std::string blocked = BLOCK_CALLSIGN.getValue();
        if (!blocked.empty() && blocked == callsign) {
            removeFlag = true;
            return;
        }
        if (!registration.empty()) {
            std::optional<RegcodeData> found;
            for (const std::string& spelling : gf_regcodeSpellings(registration))
                if (gf_lookupRegcode(found, spelling))
                    break;
            if (found) {
                opr = found->airline;
                type = found->type;
                if (!found->opr.empty())
                    opr = found->opr;
                cargo = found->cargo;
                if (!isCsUsable())
                    callsign = registration;
            }
        }
        if (!isCsUsable()) {
            removeFlag = true;
            return;
        }
        if (opr.empty())
            opr = "PVT";
        if (unmatchedAc.contains(oprTypeRegText())) {
            removeFlag = true;
            return;
        }
        if (lf_endsInGhostMark(callsign) && lf_ghostOriginalExists(callsign)) {
            removeFlag = true;
            return;
        }
        spawnLiveAc();
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "updateBufferAc", e.what()));
    }
}

void LiveAc::spawnLiveAc() {
    try {
        PosReport& f = reports.front();
        if (reports.size() >= 2) {
            if (reports[1].stopped) {
                f.stopped = true;
                f.groundSpeed = 0;
                reports[1].groundSpeed = 0;
                if (reports.size() >= 3 && reports[2].stopped)
                    reports[2].groundSpeed = 0;
            } else {
                f.stopped = false;
            }
        }
        if (motionState == MotionState::New) {
            if (!lookupLivery()) {
                unmatchedAc.insert(oprTypeRegText());
                removeFlag = true;
                return;
            }
            if (f.airborne) {
                setMotionState(MotionState::Airborne);
            } else {
                std::size_t standCount = 0;
                {
                    std::lock_guard lock(standListMutex);
                    standCount = standList.size();
                }
                const bool nearPark = standCount > 0 && !parkAirport.code.empty() &&
                                      gf_distanceNm(gf_reportPos(f), parkAirport.pos()) <= kNearParkAirportNm;
                if (!nearPark) {
                    setMotionState(MotionState::Taxi);
                } else {
                    std::optional<GeoPos> searchPos;
                    if (f.stopped)
                        searchPos = gf_reportPos(f);
                    else if (reports.size() >= 2 && reports[1].groundSpeed <= 5 &&
                             gf_distanceNm(gf_reportPos(reports.back()), gf_reportPos(f)) <= kNewestNearFrontNm)
                        searchPos = gf_reportPos(reports.back());
                    if (!searchPos) {
                        setMotionState(MotionState::Taxi);
                    } else if (Stand* stand = lf_findArrivalStand(*searchPos, *this, kStandSearchNm, f.stopped)) {
                        // The reserved and the user's stand are left: the aircraft taxis from
                        // there. Another stand is claimed, or the aircraft is dropped.
                        if (gf_isUserOrReservedStand(*stand)) {
                            setMotionState(MotionState::Taxi);
                        } else if (!gf_claimStandAtSpawn(*this, *stand)) {
                            removeFlag = true;
                            return;
                        }
                    } else if (reports.size() >= 2 && reports[1].stopped) {
                        reports.pop_front();
                        return;
                    } else {
                        setMotionState(MotionState::Taxi);
                    }
                }
            }
        }
        if (removeFlag)
            return;
        arrivalQueue.push_back(hexid);
        const PosReport& front = reports.front();
        lat = front.lat;
        lon = front.lon;
        if (front.airborne) {
            double v = front.verticalSpeed;
            v = v > 0 ? std::min(v, 2400.0) : std::max(v, -3000.0) / 2;
            pitch = (-3.0 - v / 600 * 2.2) * degToRad;
        } else {
            pitch = 0.010471975511965976;
        }
        bank = front.roll.value_or(0.0);
        altitude = front.altitude;
        vsFps = front.verticalSpeed / 60;
        tas = front.tas;
        if (respawnHeading)
            heading = *respawnHeading;
        else if (motionState == MotionState::Parked)
            heading = standHeading;
        else if (reports.size() < 2 || reports[1].stopped)
            heading = front.track * degToRad;
        else
            heading = gf_initialBearing(gf_reportPos(front), gf_reportPos(reports[1]));
        heading = std::fmod(heading, twoPi);
        if (heading < 0)
            heading += twoPi;
        // A ground aircraft starts without a turn step: it would spin otherwise.
        stepHeading = 0;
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
