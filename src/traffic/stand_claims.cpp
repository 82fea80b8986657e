/*
 * Decides which aircraft gets a stand and clears the stand for it. A new aircraft claims through
 * gf_claimStandAtSpawn, where live aircraft on the stand or its neighbours may refuse it; one
 * already moving goes through enterStand, which makes parked aircraft leave instead. Both then
 * clear static aircraft away and copy the stand's position, heading, number and cargo flag into
 * the LiveAc. A spawn claim parks at once and sets liveOccupied, while enterStand hands over to
 * appendStandPoint and leaves that flag to arriveAtStand.
 */
#include "traffic/stand_claims.h"

#include <exception>
#include <string_view>

#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "models/aircraft_identity.h"
#include "models/model_database.h"
#include "traffic/ai_tick.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_search.h"
#include "traffic/stand_services.h"

namespace zeb {

namespace {

constexpr double kReachFactor = 1.1;

bool lf_endsInGhostMark(std::string_view callsign) {
    return !callsign.empty() && callsign.back() == '_';
}

// Recognises the 0, 0 that lf_standPos gives for a stand it can't find; callers must decide for
// themselves what an unknown position means.
bool lf_isAtOrigin(const GeoPos& p) {
    return p.lat == 0 && p.lon == 0;
}

// The position of the stand with that number, 0, 0 when it is not in the list.
GeoPos lf_standPos(std::uint32_t number) {
    const Stand* s = gf_standByNumber(static_cast<std::int32_t>(number));
    return s ? s->pos() : GeoPos{};
}

// Two aircraft of these types on stands this far apart could touch wings.
bool lf_withinReach(const GeoPos& a, const GeoPos& b, const std::string& typeA, const std::string& typeB) {
    // Half wingspans equal to 17 m and 30 m reach 1.1 * 47 = 51.7 m, so stands 50 m apart conflict
    // and stands 55 m apart do not.
    return gf_distanceNm(a, b) <= kReachFactor * (gf_halfWingspan(typeA) + gf_halfWingspan(typeB));
}

// Counts only aircraft in the simulator: one still buffered or queued for creation does not hold a
// stand here, even with its standId set.
bool lf_onStand(const LiveAc& o, std::uint32_t number) {
    return o.simState == SimState::InSim && o.standId == static_cast<std::int32_t>(number);
}

bool lf_parkedOrPushback(const LiveAc& o) {
    return o.motionState == MotionState::Parked || o.motionState == MotionState::Pushback;
}

// A live aircraft holding the claimed stand against a newcomer created there: true to stop.
struct ResolveStandConflict {
    const Stand& stand;
    const std::string& newCallsign;
    // The verdict for the caller. The operator's return value only ends the walk, so a refusal has
    // to travel through this reference; it also survives the functor being passed by value.
    bool& mayTake;

    bool operator()(LiveAc& o) const {
        if (!lf_onStand(o, stand.number) || !(lf_parkedOrPushback(o) || o.motionState == MotionState::PushedBack))
            return false;
        const std::string& n = newCallsign;
        const std::string& c = o.callsign;
        const auto removeHolder = [&](std::string_view line) {
            if (LOG.value)
                gf_log(fmt::format(fmt::runtime(line), stand.id, c, n));
            o.removeFromSim();
        };
        // The order of the tests decides. An equal callsign replaces the holder; then the real
        // aircraft wins over its ghost: newcomer "ABC12_" yields to holder "ABC12", while newcomer
        // "ABC12" removes holder "ABC12_". Between unrelated callsigns a ghost yields to a
        // non-ghost, and after that the holder keeps the stand only if nearStand is set.
        if (c == n)
            removeHolder("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ");
        else if (gf_callsignStem(n) == c)
            mayTake = false;
        else if (gf_callsignStem(c) == n || (lf_endsInGhostMark(c) && !lf_endsInGhostMark(n)))
            removeHolder("{:8}: {:8} ghost, replace by {}");
        else if (lf_endsInGhostMark(n) && !lf_endsInGhostMark(c))
            mayTake = false;
        else if (o.nearStand)
            mayTake = false;
        else
            removeHolder("{:8}: {:8} removed because another live {} wants the stand ...");
        return true;
    }
};

// A live aircraft on a neighbour of the claimed stand whose wings the newcomer could touch: true
// to stop.
struct AdjacentStandFree {
    std::uint32_t neighbour;
    const LiveAc& newAc;
    const Stand& stand;
    bool& mayTake;

    bool operator()(const LiveAc& o) const {
        if (!lf_onStand(o, neighbour) || !lf_parkedOrPushback(o) || o.callsign == newAc.callsign)
            return false;
        const GeoPos p = lf_standPos(neighbour);
        // A neighbour with an unknown position counts as too close, so the claim is refused.
        // RemoveAdjacentLive decides the other way and leaves such a neighbour alone, since there
        // a wrong guess would remove an aircraft.
        if (lf_isAtOrigin(p) || lf_withinReach(p, stand.pos(), o.type, newAc.type))
            mayTake = false;
        return true;
    }
};

// A parked live aircraft on a neighbour of the stand an aircraft arrives at leaves when their wings
// could touch: true to stop.
struct RemoveAdjacentLive {
    std::uint32_t neighbour;
    const LiveAc& arriving;
    const Stand& stand;

    bool operator()(LiveAc& o) const {
        if (!lf_onStand(o, neighbour) || !lf_parkedOrPushback(o))
            return false;
        const GeoPos p = lf_standPos(neighbour);
        if (!lf_isAtOrigin(p) && lf_withinReach(p, stand.pos(), o.type, arriving.type)) {
            if (LOG.value)
                gf_log(fmt::format("{:8}: {:8} removed by parking {} at adjacent and possibly colliding stand {}",
                                   gf_standName(static_cast<std::int32_t>(neighbour)), o.callsign, arriving.callsign,
                                   stand.id));
            o.removeFromSim();
        }
        return true;
    }
};

template <typename Predicate>
void lf_untilTrue(Predicate predicate) {
    // Stops at the first true, so each functor settles at most one aircraft per call, even if
    // several carry the same stand number.
    for (LiveAc& o : liveAcs)
        if (predicate(o))
            return;
}

// The static on the claimed stand makes way; true when one stood there.
bool lf_staticMakesWay(SimAc& s, const LiveAc& ac, const Stand& stand) {
    if (s.standId != static_cast<std::int32_t>(stand.number))
        return false;
    const bool sameLive = s.callsign1 == ac.callsign || (!ac.registration.empty() && s.registration == ac.registration);
    // Built before anything is removed, because the queued branch logs it after the record of s
    // may be gone.
    const std::string line = fmt::format("{:8}: {:8} {} makes way for{} {} {}", stand.id, s.callsign, s.registration,
                                         sameLive ? " the same live version" : "", ac.callsign, ac.registration);
    if (s.simState == SimState::InSim) {
        if (LOG.value)
            gf_log(line);
        s.removeFromSim();
    } else if (s.simState == SimState::CreateQueued) {
        const std::string callsign = s.callsign;
        // A withdrawn creation erases the record: s is not used after it.
        if (!lf_cancelQueuedStatic(callsign))
            s.removeWhenCreated = true;
        else if (LOG.value)
            gf_log("queued " + line);
    }
    // The caller must leave its loop over staticAcs on true, as the record it stands on may have
    // been erased.
    return true;
}

}  // namespace

// Cuts the last character whatever it is: "ABC12_" gives "ABC12", and "ABC12" gives "ABC1". An
// empty callsign stays empty.
std::string gf_callsignStem(const std::string& callsign) {
    return callsign.empty() ? std::string() : callsign.substr(0, callsign.size() - 1);
}

// Numbers start at 1, so stand 7 is looked for at index 6 first, and the whole list is searched
// only if another number is found there. Zero, negative and unknown numbers give nullptr, which
// callers must check.
Stand* gf_standByNumber(std::int32_t standNumber) {
    if (standNumber <= 0)
        return nullptr;
    const auto n = static_cast<std::size_t>(standNumber);
    if (n <= standList.size() && standList[n - 1].number == n)
        return &standList[n - 1];  // a loaded list is numbered in its order
    for (Stand& s : standList)
        if (s.number == static_cast<std::uint32_t>(standNumber))
            return &s;
    return nullptr;
}

bool gf_isUserOrReservedStand(const Stand& stand) {
    if (!activeReservedStand.empty() && stand.id == activeReservedStand)
        return true;
    return stand.id == gf_findStandNear({userAc.latitude, userAc.longitude});
}

void LiveAc::checkStandOrExcludedIsOccupiedByStaticAndRemove(const Stand& stand) {
    try {
        for (SimAc& s : staticAcs)
            if (lf_staticMakesWay(s, *this, stand))
                break;
        // On the neighbours only statics already in the simulator are removed, at most one for
        // each stand; queued ones are withdrawn on the claimed stand alone.
        for (const std::uint32_t n : stand.neighbours) {
            const GeoPos p = lf_standPos(n);
            for (SimAc& s : staticAcs) {
                if (s.simState != SimState::InSim || s.standId != static_cast<std::int32_t>(n) ||
                    !lf_withinReach(p, stand.pos(), s.type, type))
                    continue;
                if (LOG.value)
                    gf_log(fmt::format("{:8}: {:8} removed by {} parking at adjacent stand {}",
                                       gf_standName(static_cast<std::int32_t>(n)), s.callsign, callsign, stand.id));
                s.removeFromSim();
                break;
            }
        }
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "checkStandOrExcludedIsOccupiedByStaticAndRemove", e.what()));
        // Passed on so that the caller stops before it writes the stand into the aircraft.
        throw;
    }
}

// The first cargo aircraft on a stand without the cargo attribute sets it in standList. standId
// and standCargo must already describe the stand, so callers copy them first.
void LiveAc::markStandCargo() {
    if (!cargo || standCargo)
        return;
    Stand* s = gf_standByNumber(standId);
    if (!s)
        return;
    s->cargo = true;
    s->cargoChanged = true;
    gf_countLearnedUpdate();
    gf_logHighlighted(fmt::format("{} stand: {}, cargo attribute set to true, {} parked here", parkAirport.code, s->id,
                                  gf_acText(*this)));
}

void LiveAc::enterStand(bool landedSearch) {
    constexpr double kLandedSearchNm = 0.029697624190064796;  // 55 m
    constexpr double kSearchNm = 0.010799136069114472;        // 20 m
    if (reports.empty())
        return;
    const GeoPos p = gf_reportPos(reports.back());
    if (p.lat == lastSearchPos.lat && p.lon == lastSearchPos.lon)
        return;
    // Remembered before the search, so a search that finds nothing is not repeated until the
    // newest report has another position.
    lastSearchPos = p;
    Stand* stand = lf_findArrivalStand(p, *this, landedSearch ? kLandedSearchNm : kSearchNm, landedSearch);
    if (!stand || gf_isUserOrReservedStand(*stand))
        return;
    for (LiveAc& o : liveAcs) {
        // Only a parked holder is told to leave; one in pushback on this stand is left to finish.
        if (&o != this && lf_onStand(o, stand->number) && o.motionState == MotionState::Parked) {
            if (LOG.value)
                gf_log(fmt::format("{:8}: {:8} removed, {} wants to park there", stand->id, o.callsign, callsign));
            o.removeFromSim();
            break;
        }
    }
    for (const std::uint32_t n : stand->neighbours)
        lf_untilTrue(RemoveAdjacentLive{n, *this, *stand});
    checkStandOrExcludedIsOccupiedByStaticAndRemove(*stand);
    standPos = stand->pos();
    standHeading = stand->heading;
    standId = static_cast<std::int32_t>(stand->number);
    standCargo = stand->cargo;
    // Only the front report stays as the start of the roll; appendStandPoint needs it and adds the
    // rest. The later reports would lead the aircraft past the stand's own point.
    reports.resize(1);
    setMotionState(MotionState::EnteringStand);
    appendStandPoint(standPos, standHeading);
}

// Returns false when a live aircraft keeps the stand or blocks it from a neighbour, and spawning
// then drops the newcomer. Live aircraft are settled before statics, so no static leaves for a
// refused claim. The newcomer must have at least one report.
bool gf_claimStandAtSpawn(LiveAc& newAc, Stand& stand) {
    bool mayTake = true;
    lf_untilTrue(ResolveStandConflict{stand, newAc.callsign, mayTake});
    for (const std::uint32_t n : stand.neighbours) {
        if (!mayTake)
            break;
        lf_untilTrue(AdjacentStandFree{n, newAc, stand, mayTake});
    }
    if (!mayTake)
        return false;
    newAc.checkStandOrExcludedIsOccupiedByStaticAndRemove(stand);
    PosReport& f = newAc.reports.front();
    f.stopped = true;
    f.groundSpeed = 0;
    newAc.standPos = stand.pos();
    newAc.standHeading = stand.heading;
    newAc.standId = static_cast<std::int32_t>(stand.number);
    newAc.standCargo = stand.cargo;
    newAc.setMotionState(MotionState::Parked);
    stand.liveOccupied = true;
    newAc.parkedSince = parkedClock();
    newAc.standDist = 0;
    newAc.standChecks = 0;
    newAc.markStandCargo();
    newAc.reports.resize(1);
    PosReport& only = newAc.reports.front();
    // The remaining report is moved onto the stand, because the pose at creation is read from it:
    // the aircraft appears at the stand's position and not where it was reported. Track is in
    // degrees, so a stand heading of pi / 2 becomes 90.
    only.lat = stand.latitude;
    only.lon = stand.longitude;
    only.track = stand.heading * radToDeg;
    const DaySlot now = daySlotClock();
    if (lf_addRealParkPosOption(newAc.standId, newAc, false, now, false))
        lf_isLearnDue(now, newAc.hexid, true);
    lf_checkMaxPark(1);
    return true;
}

}  // namespace zeb
