// The parking adjustments every 20 minutes: the live parked aircraft that stay, a new plan for
// the free stands, and for every static whether it keeps its stand, is replaced under its
// departure callsign or leaves, all trimmed to the wanted number of parked aircraft.
#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/run_clock.h"
#include "base/util/string_helpers.h"
#include "base/window_status.h"
#include "models/model_database.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_updates.h"
#include "traffic/parking_controls.h"
#include "traffic/stable_key_sort.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_option_index.h"
#include "traffic/stand_services.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_intake.h"

namespace zeb {

// These lists carry one planning run from step to step. gf_adjustParking empties them before it
// plans, and returns before touching them on a slot without planning.
std::vector<LiveStayer> liveStayers;
std::vector<KeptStatic> keptStatics;
std::vector<StaticRemoval> staticRemovals;

namespace {

constexpr std::int32_t heavy = 3;
constexpr std::int32_t maxKeepWindow = 47;

// The plan entries by stand number while the statics are decided; an entry taken out is only
// marked, and the plan is compacted once every static was decided.
class PlanByStand {
  public:
    PlanByStand() {
        // The indexes refer to staticPlan as it stands now, so nothing may insert, erase or sort
        // there until compact() has run.
        for (std::size_t i = 0; i < staticPlan.size(); ++i)
            at_[staticPlan[i].standNumber].push_back(i);
        out_.assign(staticPlan.size(), false);
    }
    // The entries of the stand still in the plan, in plan order.
    template <typename F>
    bool firstAt(std::uint32_t standNumber, F&& f) const {
        const auto it = at_.find(standNumber);
        if (it == at_.end())
            return false;
        // f answers true to end the walk and false to be given the stand's next entry; it may call
        // takeOut, which changes only the marks.
        for (const std::size_t i : it->second)
            if (!out_[i] && f(i))
                return true;
        return false;
    }
    void takeOut(std::size_t i) { out_[i] = true; }
    void compact() {
        // The remaining entries close up in their old order: of three with the second marked, the
        // third moves to index 1 and the size becomes 2. The stand map is not renewed, so no
        // look-up may follow.
        std::size_t k = 0;
        for (std::size_t i = 0; i < staticPlan.size(); ++i)
            if (!out_[i]) {
                if (k != i)
                    staticPlan[k] = std::move(staticPlan[i]);
                ++k;
            }
        staticPlan.resize(k);
    }

  private:
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> at_;
    std::vector<bool> out_;
};

PlanByStand* activePlanByStand = nullptr;

void lf_removeStatic(const SimAc& x) {
    staticRemovals.push_back({x.callsign, x.standId});
}

void lf_keepStatic(const SimAc& x) {
    keptStatics.push_back(
        {x.callsign, x.callsign1, x.callsign2, x.registration, x.opr, x.type, x.parkSlot, x.standId, false});
}

int lf_keepWindow() {
    return std::min(std::max(realFitWindow, softFitWindow), maxKeepWindow);
}

// lf_resolveStaticConflict against entry i of the plan.
void lf_resolve(const SimAc& x, std::size_t i, PlanByStand& plan) {
    // The later arrival wins the place. With now at slot 20 an entry 4 half-hours back dates from
    // slot 16: a static parked since slot 12 is removed, one parked since slot 18 stays and the
    // entry is taken out, so that the two are not both placed.
    const DaySlot entryTime = lf_slotsBack(currentDaySlot.load(), staticPlan[i].halfHoursBack);
    if (lf_slotBefore(x.parkSlot, entryTime)) {
        lf_removeStatic(x);
        return;
    }
    lf_keepStatic(x);
    plan.takeOut(i);
}

// The first test that settles the matter ends the function: recent live callsigns, the plan for
// the same stand, the plan for neighbouring stands, then what the stand's options allow. A static
// that is not InSim lands in neither list.
void lf_keepOrRemove(const SimAc& x, PlanByStand& plan) {
    if (x.simState != SimState::InSim)
        return;
    if ((!x.callsign1.empty() && recentLiveCallsigns.contains(x.callsign1)) ||
        (!x.callsign2.empty() && recentLiveCallsigns.contains(x.callsign2))) {
        lf_removeStatic(x);
        return;
    }
    // A negative standId becomes 0, since the cast alone would turn it into a huge stand number.
    const auto own = static_cast<std::uint32_t>(std::max(0, x.standId));
    const bool onOwnStand = plan.firstAt(own, [&](std::size_t i) {
        const StaticParkEntry& e = staticPlan[i];
        // The plan asks for the very aircraft that stands here, so it stays whatever the park
        // times are, and its entry goes to avoid a second copy.
        if (e.airline == x.opr && e.type == x.type &&
            ((!e.callsign1.empty() && gf_isStarredName(e.callsign1, x.callsign)) ||
             (!e.callsign2.empty() && gf_isStarredName(e.callsign2, x.callsign)))) {
            lf_keepStatic(x);
            plan.takeOut(i);
        } else {
            lf_resolve(x, i, plan);
        }
        return true;
    });
    if (onOwnStand)
        return;
    const Stand* stand = gf_standByNumber(static_cast<std::int32_t>(own));
    if (!stand) {
        lf_removeStatic(x);
        return;
    }
    const double span = gf_halfWingspan(x.type);
    for (const std::uint32_t n : stand->neighbours) {
        const Stand* other = gf_standByNumber(static_cast<std::int32_t>(n));
        if (!other)
            continue;
        const double d = gf_distanceNm(other->pos(), x.standPos);
        const bool decided = plan.firstAt(n, [&](std::size_t i) {
            // Too far apart to touch, so the stand's next entry is tried. With half spans of 0.010
            // and 0.012 a distance of 0.022 or more is free, while 0.020 is a conflict.
            if (d >= span + gf_halfWingspan(staticPlan[i].type))
                return false;
            lf_resolve(x, i, plan);
            return true;
        });
        if (decided)
            return;
    }
    if (lf_holdsWithin(*stand, x.opr, x.type, currentDaySlot.load(), lf_keepWindow()))
        lf_keepStatic(x);
    else
        lf_removeStatic(x);
}

// Works off the surplus of the plan, the kept statics and the stayers over the wanted number.
void lf_trimSurplus(std::int64_t wanted) {
    // Signed arithmetic lets the surplus go negative, and then nothing is trimmed. A plan of 4, 3
    // stayers and 5 kept statics against 10 wanted leave 2, both taken from the plan.
    std::int64_t surplus =
        static_cast<std::int64_t>(staticPlan.size() + liveStayers.size() + keptStatics.size()) - wanted;
    for (; surplus > 0; --surplus) {
        // Planned aircraft give way first, then kept statics, then live ones. Each list must come
        // in sorted by rising parked time, so that its back is the aircraft parked longest.
        if (!staticPlan.empty()) {
            staticPlan.pop_back();
        } else if (!keptStatics.empty()) {
            const KeptStatic& k = keptStatics.back();
            staticRemovals.push_back({k.callsign, k.standId});
            keptStatics.pop_back();
        } else if (!INITIAL_LOAD_ONLY.value && !liveStayers.empty()) {
            const LiveStayer stayer = std::move(liveStayers.back());
            liveStayers.pop_back();
            for (LiveAc& ac : liveAcs)
                if (ac.standId == stayer.standId) {
                    ac.removeFromSim();
                    break;
                }
        } else {
            break;  // nothing left that may give way
        }
    }
}

void lf_replanDepartures(DaySlot now) {
    std::vector<KeptStatic> staying;
    staying.reserve(keptStatics.size());
    for (KeptStatic& k : keptStatics) {
        if (!k.departsNow) {
            staying.push_back(std::move(k));
            continue;
        }
        // The age is capped at 47: a static parked for 60 half-hours is planned again as 47 back.
        // It moves from the kept list to the plan, so the total that lf_trimSurplus counts is
        // unchanged.
        const auto back = static_cast<std::uint32_t>(std::min(lf_parkAge(k.parkSlot, now), maxKeepWindow));
        staticPlan.push_back({static_cast<std::uint32_t>(std::max(0, k.standId)), back, k.opr, k.type, k.callsign1,
                              k.callsign2, k.registration, false});
        staticRemovals.push_back({k.callsign, k.standId});
    }
    keptStatics = std::move(staying);
}

}  // namespace

void lf_liveStayers() {
    const std::int64_t now = parkedClock();
    for (LiveAc& ac : liveAcs) {
        if (ac.motionState != MotionState::Parked || ac.simState != SimState::InSim)
            continue;
        if (ac.nearStand) {
            // Zero minutes sorts this aircraft to the front, where trimming reaches it last.
            liveStayers.push_back({ac.callsign, ac.standId, 0});
            continue;
        }
        // 600,000,000 clock units make a minute and the fraction is dropped, so 90 minutes and 59
        // seconds still counts as 90 and stays within the limit.
        const auto minutes = static_cast<std::int32_t>((now - ac.parkedSince) / 600'000'000);
        if (INITIAL_LOAD_ONLY.value || minutes <= (ac.category == heavy ? 180 : 90))
            liveStayers.push_back({ac.callsign, ac.standId, minutes});
        else
            ac.removeFromSim();
    }
    std::stable_sort(liveStayers.begin(), liveStayers.end(),
                     [](const LiveStayer& a, const LiveStayer& b) { return a.minutes < b.minutes; });
}

void lf_keepOrRemoveStatic(const SimAc& staticAc) {
    if (activePlanByStand) {
        lf_keepOrRemove(staticAc, *activePlanByStand);
        return;
    }
    PlanByStand plan;
    lf_keepOrRemove(staticAc, plan);
    plan.compact();
}

void lf_resolveStaticConflict(const SimAc& staticAc, const StaticParkEntry& entry) {
    const DaySlot entryTime = lf_slotsBack(currentDaySlot.load(), entry.halfHoursBack);
    if (lf_slotBefore(staticAc.parkSlot, entryTime)) {
        lf_removeStatic(staticAc);
        return;
    }
    lf_keepStatic(staticAc);
    // The entry is found by its address, so only a reference into staticPlan itself is erased; a
    // copy with equal values matches nothing. After the erase the caller's reference no longer
    // stands for that entry.
    const auto it =
        std::find_if(staticPlan.begin(), staticPlan.end(), [&](const StaticParkEntry& e) { return &e == &entry; });
    if (it != staticPlan.end())
        staticPlan.erase(it);
}

void lf_markDepartingStatics() {
    const DaySlot now = currentDaySlot.load();
    for (KeptStatic& k : keptStatics) {
        if (k.callsign2.empty() || k.callsign.find(k.callsign1) == std::string::npos)
            continue;
        std::string c = k.callsign;
        // ABC12* becomes ABC12, which can then equal an option's callsign1.
        if (!c.empty() && c.back() == '*')
            c.pop_back();
        const Stand* stand = gf_standByNumber(k.standId);
        if (!stand)
            continue;
        for (const ParkPosOption& o : stand->options) {
            if (o.serial == 0 || o.day != static_cast<std::uint32_t>(now.day) || o.callsign1 != c ||
                o.airline != k.opr || o.type != k.type)
                continue;
            k.departsNow = !lf_holdsNextHalfHour(*stand, o, now);
            break;
        }
    }
}

void gf_adjustParking() {
    const DaySlot now = lf_logDaySlot();
    lf_takeOverLiveCallsigns();
    gf_lockParkingControls();
    softStaticsPlanned = false;
    mainWindow.softFitShown.store(false, std::memory_order_relaxed);
    gf_invalidateRegion(WindowRegion::ParkBand);
    if (!lf_isPlanningSlot(now, "gf_adjustParking")) {
        // Entries still waiting in the plan keep the controls locked.
        if (staticPlan.empty())
            lf_unlockParkingControls();
        return;
    }
    staticRemovals.clear();
    keptStatics.clear();
    liveStayers.clear();
    staticPlan.clear();
    for (Stand& s : standList) {
        s.staticPlanned = false;
        s.reserved = false;
        s.nextToStatic = false;
        std::int32_t serial = 0;
        // Numbering from 1 also brings back options whose serial was 0, the value that makes
        // lf_markDepartingStatics pass over an option.
        for (ParkPosOption& o : s.options)
            o.serial = ++serial;
    }
    lf_allStandOptionsEdited();
    lf_markReservedStands();
    const std::int64_t wanted = lf_wantedStatics();
    lf_liveStayers();
    if (wanted > 0 && static_cast<std::int64_t>(liveStayers.size()) > wanted) {
        const std::int64_t d = static_cast<std::int64_t>(liveStayers.size()) - wanted;
        gf_showMessage(fmt::format("Parking adjustments: {} more live ac than wanted", d), true);
        lf_removeLongestParkedLive(d);
        liveStayers.clear();
        lf_liveStayers();
    }
    for (const LiveStayer& l : liveStayers)
        if (Stand* s = gf_standByNumber(l.standId))
            lf_markStandPlanned(*s);
    const auto already = static_cast<std::int64_t>(liveStayers.size());
    if (wanted - already > 0) {
        realFitWindow = 0;
        softFitWindow = -1;
        lf_planStatics(now, wanted, already, 1);
        // The second pass only fills what the first left short, and only with PARK_SOFT or
        // PARK_FAKE on.
        if (already + static_cast<std::int64_t>(staticPlan.size()) < wanted && (PARK_SOFT.value || PARK_FAKE.value))
            lf_planStatics(now, wanted, already, 0);
    }
    {
        // Built after planning and compacted before the sorts below, because it holds indexes into
        // staticPlan.
        PlanByStand plan;
        activePlanByStand = &plan;
        for (const SimAc& x : staticAcs)
            lf_keepOrRemove(x, plan);
        activePlanByStand = nullptr;
        plan.compact();
    }
    lf_stableSortByKey(keptStatics, [now](const KeptStatic& k) { return lf_parkAge(k.parkSlot, now); });
    lf_markDepartingStatics();
    lf_replanDepartures(now);
    const auto back = [](const StaticParkEntry& e) { return e.halfHoursBack; };
    // Rising order for the trim, which cuts from the back; afterwards the plan is turned round so
    // that the longest parked comes first.
    lf_stableSortByKey(staticPlan, back);
    lf_trimSurplus(wanted);
    lf_stableSortByKey(staticPlan, back, std::greater<>{});
    gf_showMessage(fmt::format("Parking adjustments: {} to be removed, {} to be added\n", staticRemovals.size(),
                               staticPlan.size()),
                   true);
    for (auto r = staticRemovals.rbegin(); r != staticRemovals.rend(); ++r) {
        for (SimAc& s : staticAcs) {
            // A static already Removing also answers the request, so it is not asked to leave
            // twice and no other record on the stand is tried.
            if (s.standId != r->standId || (s.simState != SimState::InSim && s.simState != SimState::Removing))
                continue;
            if (s.simState == SimState::InSim)
                s.removeFromSim();
            break;
        }
    }
    if (!staticPlan.empty())
        gf_lockParkingControls();
}

}  // namespace zeb
