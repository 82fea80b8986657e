// Static parked aircraft made from the plan one at a time, and the limits on the number of
// parked aircraft at the park airport.
#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "base/run_clock.h"
#include "models/livery_matcher.h"
#include "traffic/aircraft_records.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_services.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_intake.h"

namespace zeb {

int staticHexCounter = 0;

namespace {

constexpr int kLastStaticHexid = 9999;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Ids of 0 or below are refused before the cast, which would turn -1 into 4294967295. A null stand
// has no neighbours.
bool lf_isNeighbour(const Stand* stand, std::int32_t standId) {
    if (!stand || standId <= 0)
        return false;
    return std::find(stand->neighbours.begin(), stand->neighbours.end(), static_cast<std::uint32_t>(standId)) !=
           stand->neighbours.end();
}

bool lf_hexidHeld(int hexid) {
    return std::any_of(staticAcs.begin(), staticAcs.end(),
                       [hexid](const SimAc& s) { return s.hexid == static_cast<std::uint32_t>(hexid); });
}

// The next hexid of the counter that no static holds (1..9999, then 0 again); -1 when every one
// is held.
int lf_nextStaticHexid() {
    // The 10000 tries step through 0 to 9999 once each from wherever the counter stands, so
    // reaching the end proves that each number is held. The counter keeps its place between calls,
    // so a number just given up is not the first to be used again.
    for (int tries = 0; tries <= kLastStaticHexid; ++tries) {
        ++staticHexCounter;
        if (staticHexCounter > kLastStaticHexid)
            staticHexCounter = 0;
        if (!lf_hexidHeld(staticHexCounter))
            return staticHexCounter;
    }
    return -1;
}

// A live aircraft entering or parked at the entry's stand or a neighbour blocks the entry.
bool lf_liveBlocks(const StaticParkEntry& e, const Stand* stand, const std::string& standName) {
    for (const LiveAc& ac : liveAcs) {
        if (ac.motionState != MotionState::EnteringStand && ac.motionState != MotionState::Parked)
            continue;
        // This compares numbers and needs no Stand, so it also works for an entry whose stand is
        // not in the list; the neighbour test below then finds nothing.
        if (ac.standId == static_cast<std::int32_t>(e.standNumber)) {
            if (LOG.value)
                gf_log(fmt::format("{:8}: no static parking for {}, live aircraft {} standing here", standName,
                                   e.callsign1, ac.callsign));
            return true;
        }
        if (lf_isNeighbour(stand, ac.standId)) {
            if (LOG.value)
                gf_log(fmt::format(
                    "{:8}: no static parking for {}, live aircraft {} is adjacent at {}, possibly colliding", standName,
                    e.callsign1, ac.callsign, gf_standName(ac.standId)));
            return true;
        }
    }
    return false;
}

// The static that an adjustment replaces under its departure callsign is being removed from the
// entry's own stand: it does not block its successor.
bool lf_isReplacedStatic(const SimAc& s, const StaticParkEntry& e) {
    // The stand, both callsigns, registration, airline and type must all agree; a different static
    // still being removed from the stand goes on blocking it.
    return s.simState == SimState::Removing && s.standId == static_cast<std::int32_t>(e.standNumber) &&
           s.callsign1 == e.callsign1 && s.callsign2 == e.callsign2 && s.registration == e.registration &&
           s.opr == e.airline && s.type == e.type;
}

bool lf_staticBlocks(const StaticParkEntry& e, const Stand* stand, const std::string& standName) {
    // Apart from the replaced static, the state does not matter: a static that is only queued for
    // creation blocks its stand and the neighbours as well.
    for (const SimAc& s : staticAcs) {
        if (lf_isReplacedStatic(s, e))
            continue;
        if (s.standId == static_cast<std::int32_t>(e.standNumber) || lf_isNeighbour(stand, s.standId)) {
            if (LOG.value)
                gf_log(fmt::format(
                    "{:8}: no static parking for {}, static aircraft {} is adjacent at {}, possibly colliding",
                    standName, e.callsign1, s.callsign, gf_standName(s.standId)));
            return true;
        }
    }
    return false;
}

// Adds the static to staticAcs and queues its creation request. The entry is consumed, and when no
// hexid is free or no livery matches it is dropped without a static.
void lf_createStatic(StaticParkEntry&& e, const Stand& stand, DaySlot now) {
    const int hexid = lf_nextStaticHexid();
    if (hexid < 0) {
        gf_logHighlighted(fmt::format("no free static hexid for {}", e.callsign1));
        return;
    }
    AcIdentity id;
    id.opr = e.airline;
    id.type = e.type;
    // Built before the callsigns are moved out of the entry below. Without a callsign1 the name
    // comes from airline and hexid: ABC and 12 give ABC12*.
    id.callsign = e.callsign1.empty() ? fmt::format("{}{}{}", e.airline, hexid, "*") : lf_staticCallsign(e);
    id.callsign1 = std::move(e.callsign1);
    id.callsign2 = std::move(e.callsign2);
    id.registration = std::move(e.registration);
    AcProfile profile(std::move(id));
    profile.hexid = static_cast<std::uint32_t>(hexid);
    // The livery match works on the finished SimAc, so it is added first and taken off again when
    // no livery is found; s must not be used after that pop_back.
    staticAcs.emplace_back(std::move(profile), static_cast<std::int32_t>(stand.number), stand.pos(), stand.heading,
                           stand.cargo);
    SimAc& s = staticAcs.back();
    if (!gf_matchStaticLivery(s, stand.id, stand.cargo)) {
        staticAcs.pop_back();
        return;
    }
    // lf_checkMaxPark measures the static's age from this slot.
    s.parkSlot = lf_slotsBack(now, e.halfHoursBack);
    s.simState = SimState::CreateQueued;
    AiCreateRequest request;
    // The stand heading is in radians and the request takes degrees: 3.14159 becomes about 180.
    request.initPos = {s.standPos.lat, s.standPos.lon, 0, 0, 0, s.standHeading * kDegreesPerRadian, 1, 0};
    request.callsign = s.callsign;
    request.liveryTitle = s.liveryTitle;
    request.hexid = s.hexid;
    staticCreates.push_back(std::move(request));
}

std::int64_t lf_secondsParked(const LiveAc& ac) {
    // One second is 10,000,000 units of 100 ns; fractions are cut off, so 19,999,999 units count
    // as 1 second.
    return (parkedClock() - ac.parkedSince) / 10'000'000;
}

bool lf_isParkedInSim(const LiveAc& ac) {
    return ac.motionState == MotionState::Parked && ac.simState == SimState::InSim;
}

}  // namespace

// Takes callsign1 for an entry that stays through the next slot and callsign2 otherwise, drops
// trailing '_' and makes sure of one closing '*': ABC1_ becomes ABC1*, ABC1* stays as it is, and
// an empty callsign becomes a lone '*'.
std::string lf_staticCallsign(const StaticParkEntry& e) {
    std::string base = e.staysNextSlot ? e.callsign1 : e.callsign2;
    while (!base.empty() && base.back() == '_')
        base.pop_back();
    if (!base.empty() && base.back() == '*')
        return base;
    return fmt::format("{}{}", base, "*");
}

// Handles at most one plan entry per call, taken from the back of staticPlan. Exceptions are
// logged and passed on to the caller.
void lf_parkStatic() {
    static bool invalidLogged = false;
    try {
        if (staticPlan.empty() || standList.empty())
            return;
        // Read once, so the check and the parking slot of the new static use the same time.
        const DaySlot now = currentDaySlot.load();
        if (now.day < 1 || now.day > 7 || now.slot < 0 || now.slot >= slotsPerDay) {
            // The entry waits for a valid time; one line per spell without one.
            if (!invalidLogged)
                lf_isPlanningSlot(now, "lf_parkStatic");
            invalidLogged = true;
            return;
        }
        invalidLogged = false;
        // The entry leaves the plan before the checks, so a blocked one or one without a stand is
        // dropped and not tried again by this function.
        StaticParkEntry e = std::move(staticPlan.back());
        staticPlan.pop_back();
        const Stand* stand = gf_standByNumber(static_cast<std::int32_t>(e.standNumber));
        const std::string standName = stand ? stand->id : std::string();
        if (lf_liveBlocks(e, stand, standName) || lf_staticBlocks(e, stand, standName))
            return;
        if (!stand) {
            gf_logHighlighted(fmt::format("stand with id {} not found", e.standNumber));
            return;
        }
        lf_createStatic(std::move(e), *stand, now);
    } catch (const std::exception& ex) {
        gf_log(fmt::format("{}: {}", "lf_parkStatic", ex.what()));
        throw;
    }
}

// Makes room for newParked more aircraft by removing at most one live aircraft and one static per
// call. INITIAL_LOAD_ONLY and a wanted number of 0 or less spare the live aircraft, not the
// statics.
void lf_checkMaxPark(std::uint8_t newParked) {
    try {
        const std::int64_t wanted = lastWantedStatics;
        const std::int64_t n = newParked;
        const auto live = static_cast<std::int64_t>(std::count_if(liveAcs.begin(), liveAcs.end(), lf_isParkedInSim));
        // With 20 wanted, 18 parked live and 3 new ones, 21 exceeds 20 and the live aircraft with
        // the earliest parkedSince goes.
        if (!INITIAL_LOAD_ONLY.value && wanted > 0 && live + n > wanted) {
            LiveAc* longest = nullptr;
            for (LiveAc& ac : liveAcs)
                if (lf_isParkedInSim(ac) && (!longest || ac.parkedSince < longest->parkedSince))
                    longest = &ac;
            if (longest) {
                gf_log(fmt::format("{:}: {:8} max park exceeded, removed", gf_standName(longest->standId),
                                   longest->callsign));
                longest->removeFromSim();
            }
        }
        const auto statics =
            static_cast<std::int64_t>(std::count_if(staticAcs.begin(), staticAcs.end(), [](const SimAc& s) {
                return s.simState == SimState::InSim || s.simState == SimState::Removing;
            }));
        // With 20 wanted, 15 live and 2 new, 3 statics may stay and a fourth leads to a removal.
        if (statics == 0 || live + n + statics <= wanted)
            return;
        const DaySlot now = currentDaySlot.load();
        if (!lf_isPlanningSlot(now, "lf_checkMaxPark"))
            return;
        SimAc* oldest = nullptr;
        // Starting at -1 lets a static of age 0 be picked; among equal ages the first in the list
        // stays the oldest.
        std::int32_t oldestAge = -1;
        for (SimAc& s : staticAcs) {
            if (s.simState != SimState::InSim && s.simState != SimState::Removing)
                continue;
            const std::int32_t age = lf_parkAge(s.parkSlot, now);
            if (age > oldestAge) {
                oldest = &s;
                oldestAge = age;
            }
        }
        // Statics already being removed compete for the oldest too. When one of them wins, nothing
        // more is removed, so repeated calls do not clear further statics while the oldest is
        // still leaving.
        if (oldest && oldest->simState == SimState::InSim)
            oldest->removeFromSim();
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "lf_checkMaxPark", e.what()));
        throw;
    }
}

void lf_removeLongestParkedLive(std::int64_t n) {
    std::vector<std::pair<std::uint32_t, std::int64_t>> parked;
    for (const LiveAc& ac : liveAcs)
        if (lf_isParkedInSim(ac))
            parked.emplace_back(ac.hexid, lf_secondsParked(ac));
    // The stable sort keeps list order among aircraft parked for the same number of whole seconds.
    std::stable_sort(parked.begin(), parked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    // A negative n removes nothing, and 5 asked with 3 parked takes 3, so the loop stays inside
    // parked.
    const auto take =
        static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(parked.size())));
    for (std::size_t i = 0; i < take; ++i) {
        for (LiveAc& ac : liveAcs) {
            if (ac.hexid != parked[i].first)
                continue;
            gf_log(fmt::format("live parked {} at {} removed", ac.acText(), gf_standName(ac.standId)));
            ac.removeFromSim();
        }
    }
}

}  // namespace zeb
