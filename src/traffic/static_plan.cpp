// The static parking plan: which free stands of the park airport get a static parked aircraft
// now, and which one, from the options that held each stand at this half-hour of the week or,
// widening the window, at earlier ones.
#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/run_clock.h"
#include "base/window_status.h"
#include "models/model_database.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_updates.h"
#include "traffic/parked_time_stats.h"
#include "traffic/parking_controls.h"
#include "traffic/stable_key_sort.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_learning.h"
#include "traffic/stand_option_index.h"
#include "traffic/stand_search.h"
#include "traffic/stand_services.h"
#include "traffic/static_parking.h"
#include "traffic/static_plan_index.h"
#include "traffic/traffic_intake.h"

namespace zeb {

std::vector<StaticParkEntry> staticPlan;
int realFitWindow = 0;
int softFitWindow = -1;
bool softStaticsPlanned = false;
// Read when a StaticPlanIndex is built: true makes it scan the aircraft and plan lists for each
// question instead of building lookup tables.
bool staticPlanWalks = false;

namespace {

// Only a reservation; the plan may grow past it.
constexpr std::size_t kPlanRoom = 512;

// Limits the setting to one day less a half-hour. A search therefore crosses midnight at most
// once, which StaticPlanIndex::prepareHolds relies on when it keeps just two weekdays.
int lf_maxFit() {
    return std::clamp(MAX_FIT.value.load(), 0, slotsPerDay - 1);
}

// Window 0 already counts as half an hour: a maximum of 3 gives 3 * 0.5 + 0.5 = 2 hours.
std::string lf_maxFitText() {
    return gf_hoursText(static_cast<float>(lf_maxFit()) * 0.5f + 0.5f);
}

// A live callsign also counts when it is listed with a trailing underscore. An empty callsign is
// not live.
bool lf_isLive(const std::set<std::string>& live, const std::string& cs) {
    return !cs.empty() && (live.contains(cs) || live.contains(cs + "_"));
}

void lf_showSoftPlanned(bool on) {
    softStaticsPlanned = on;
    mainWindow.softFitShown.store(on, std::memory_order_relaxed);
    gf_invalidateRegion(WindowRegion::ParkBand);
}

// The candidates' serials of one stand at search time s.
void lf_candidates(const Stand& stand, const StaticPlanIndex& index, int kind, DaySlot s,
                   std::vector<std::int32_t>& out) {
    // Cleared first, so every early return below means that the stand has no candidates.
    out.clear();
    if ((stand.heli && !HELICOPTERS.value) || stand.nextToStatic)
        return;
    // With WEEK on, an option of any weekday counts if it holds the half-hour; otherwise its day
    // must be that of s, which can be the weekday before now.
    const bool week = WEEK.value;
    for (const ParkPosOption& o : stand.options)
        if (o.serial != 0 && o.real == static_cast<std::uint32_t>(kind) &&
            (week || o.day == static_cast<std::uint32_t>(s.day)) && o.halfHours.test(static_cast<std::size_t>(s.slot)))
            out.push_back(o.serial);
    if (out.empty())
        return;
    // The room each neighbour's static leaves: distance minus its half span.
    std::vector<double> rooms;
    for (const std::uint32_t n : stand.neighbours)
        if (const SimAc* st = index.firstInSimStaticAt(n))
            rooms.push_back(gf_distanceNm(st->standPos, stand.pos()) - gf_halfWingspan(st->type));
    // No neighbouring static is in the sim, so wingspan rules nothing out.
    if (rooms.empty())
        return;
    // An option must fit beside every such neighbour. At a distance of 0.030 with a half span of
    // 0.010 the room is 0.020: a type with half span 0.025 drops out, one with exactly 0.020
    // stays.
    std::erase_if(out, [&](std::int32_t serial) {
        const ParkPosOption* o = nullptr;
        for (const ParkPosOption& x : stand.options)
            if (x.serial == serial) {
                o = &x;
                break;
            }
        const double span = gf_halfWingspan(o->type);
        return std::any_of(rooms.begin(), rooms.end(), [&](double r) { return r < span; });
    });
}

// Serial 0 marks an option that was put aside, so it finds nothing. The pointer leads into
// stand.options and holds only while that list is not resized.
ParkPosOption* lf_optionBySerial(Stand& stand, std::int32_t serial) {
    if (serial == 0)
        return nullptr;
    for (ParkPosOption& o : stand.options)
        if (o.serial == serial)
            return &o;
    return nullptr;
}

// The option stays in the list, but serial 0 hides it from lf_candidates and prepareHolds, so
// later windows and passes no longer pick it.
void lf_putOptionAside(ParkPosOption& o, const Stand& stand) {
    o.serial = 0;
    lf_standOptionsEdited(stand);
}

// Checks 1 to 6 of a picked option: true when the stand gets an entry.
bool lf_optionFree(ParkPosOption& o, const Stand& stand, const StaticPlanIndex& index) {
    // Most refusals also put the option aside, so that the next window can offer another one of
    // the stand.
    if (!o.registration.empty() && index.planHasRegistration(o.registration)) {
        lf_putOptionAside(o, stand);
        return false;
    }
    if (lf_isLive(recentLiveCallsigns, o.callsign1)) {
        lf_putOptionAside(o, stand);
        return false;
    }
    // Refused without being put aside: a live departure callsign blocks the option at this window
    // only, and it may be picked again at a wider one.
    if (lf_isLive(recentLiveCallsigns, o.callsign2))
        return false;
    if (index.staticHas(o, stand) || index.planHas(o.callsign1, o.callsign2, o.registration) ||
        index.stayerHas(o.callsign1, o.callsign2)) {
        lf_putOptionAside(o, stand);
        return false;
    }
    return true;
}

void lf_searchIndexed(const StaticPlanIndex& index, DaySlot now, int kind, std::uint32_t back,
                      std::vector<StaticParkEntry>& out) {
    // The search time can fall on the day before: day 1, half-hour 1, moved back by 3 is day 7,
    // half-hour 46.
    const DaySlot s = lf_slotsBack(now, back);
    std::vector<std::int32_t> candidates;
    candidates.reserve(32);
    // An exception ends this window only. Entries already in out stay, and lf_fitSearch goes on
    // with the next window.
    try {
        for (std::size_t at = 0; at < standList.size(); ++at) {
            if (!index.mayHold(at, s))
                continue;
            Stand& stand = standList[at];
            // Stands planned at a narrower window are skipped too, so each stand keeps the option
            // found closest to now.
            if (stand.staticPlanned || stand.reserved)
                continue;
            lf_candidates(stand, index, kind, s, candidates);
            if (candidates.empty())
                continue;
            std::int32_t pick = candidates.front();
            // Without RANDOM the first candidate in option order wins. With it, an option matching
            // a static that already occupies the stand goes before the shuffle, and it need not be
            // among the candidates.
            if (RANDOM.value && candidates.size() >= 2) {
                const std::int32_t standing = index.standingOptionSerial(stand);
                if (standing >= 0) {
                    pick = standing;
                } else {
                    std::shuffle(candidates.begin(), candidates.end(), threadRng());
                    pick = candidates.front();
                }
            }
            // The standing option may have been put aside and carry serial 0; the lookup then
            // gives null. One option is tried per stand and window: after a refusal the stand
            // waits for the next window, even if other candidates were left.
            ParkPosOption* o = lf_optionBySerial(stand, pick);
            if (!o || !lf_optionFree(*o, stand, index))
                continue;
            // Judged from now, not from s: an option found hours back may no longer hold the
            // stand.
            const bool stays = o->callsign2.empty() || lf_holdsNextHalfHour(stand, *o, now);
            out.push_back(
                {stand.number, back, o->airline, o->type, o->callsign1, o->callsign2, o->registration, stays});
            lf_markStandPlanned(stand);
        }
    } catch (const std::exception& e) {
        gf_logHighlighted(
            fmt::format("{}: day: {}, offset {}: {}", "lf_searchStands", lf_daySlotText(now), back, e.what()));
    }
}

std::int64_t lf_plannedStands() {
    return std::count_if(standList.begin(), standList.end(), [](const Stand& s) { return s.staticPlanned; });
}

// The sort is stable, so entries of the same window keep their order in the plan.
void lf_sortPlanBack(bool descending) {
    const auto back = [](const StaticParkEntry& e) { return e.halfHoursBack; };
    if (descending)
        lf_stableSortByKey(staticPlan, back, std::greater<>{});
    else
        lf_stableSortByKey(staticPlan, back);
}

}  // namespace

// Both flags keep the stand and its neighbours out of every further search;
// lf_initialStaticParking clears them. Neighbour numbers without a stand are ignored.
void lf_markStandPlanned(Stand& stand) {
    stand.staticPlanned = true;
    for (const std::uint32_t n : stand.neighbours)
        if (Stand* s = gf_standByNumber(static_cast<std::int32_t>(n)))
            s->nextToStatic = true;
}

void lf_searchStands(DaySlot now, int kind, std::uint32_t halfHoursBack, std::vector<StaticParkEntry>& out) {
    StaticPlanIndex index(staticPlanWalks);
    index.prepareHolds(kind, now, WEEK.value);
    lf_searchIndexed(index, now, kind, halfHoursBack, out);
}

bool lf_fitSearch(DaySlot now, int kind, std::int64_t wanted, std::vector<StaticParkEntry>& out) {
    // Stands planned by an earlier pass count towards wanted, which is a total and not the number
    // to add.
    const std::int64_t before = lf_plannedStands();
    std::int64_t planned = before;
    // One index serves all windows. It must be prepared before the first search, and appendToPlan
    // keeps it up to date between windows.
    StaticPlanIndex index(staticPlanWalks);
    index.prepareHolds(kind, now, WEEK.value);
    const int maxFit = lf_maxFit();
    bool reached = false;
    std::uint32_t back = 0;
    for (;; ++back) {
        const std::size_t had = out.size();
        lf_searchIndexed(index, now, kind, back, out);
        planned += static_cast<std::int64_t>(out.size() - had);
        // Success leaves this window's entries in out, where lf_planStatics can still choose among
        // them. Those of narrower windows are already in staticPlan.
        if (planned >= wanted) {
            reached = true;
            break;
        }
        // Only from here on do the callsigns and registrations of this window count as taken. It
        // also empties out for the next window.
        index.appendToPlan(out);
        // The widest window is searched as well: a maximum of 3 tries 0, 1, 2 and 3. Leaving
        // before the increment keeps back at the last window searched.
        if (back >= static_cast<std::uint32_t>(maxFit))
            break;
    }
    // A real search starts a new round, so the soft window of the round before is dropped.
    if (kind == 1) {
        realFitWindow = static_cast<int>(back);
        softFitWindow = -1;
    } else {
        softFitWindow = static_cast<int>(back);
    }
    const std::int64_t n = planned - before;
    if (n > 0) {
        const std::string day = WEEK.value ? std::string(", week") : fmt::format(", day {}", now.day);
        const std::string window = fmt::format(", hh:{} or {} hrs fit: {} hour", now.slot,
                                               gf_hoursText(static_cast<float>(now.slot) * 0.5f + 0.5f),
                                               gf_hoursText(static_cast<float>(back) * 0.5f + 0.5f));
        gf_log(fmt::format("{} {} position{} found, Max fit={} hours{}{}", n, kind == 1 ? "real" : "soft",
                           n > 1 ? "s" : "", lf_maxFitText(), day, window));
    }
    lf_showSoftPlanned(kind == 0 && n > 0);
    return reached;
}

void lf_planStatics(DaySlot now, std::int64_t wanted, std::int64_t already, int kind) {
    std::vector<StaticParkEntry> found;
    found.reserve(kPlanRoom);
    // When wanted was not reached, appendToPlan has moved every entry into staticPlan, so there is
    // nothing left to trim.
    if (!lf_fitSearch(now, kind, wanted, found))
        return;
    // With 12 planned, 6 found, 5 already parked and 20 wanted, the surplus is 12 + 6 + 5 - 20 =
    // 3, so 3 of the 6 are dropped.
    std::int64_t surplus = static_cast<std::int64_t>(staticPlan.size() + found.size()) + already - wanted;
    if (surplus > 0 && !found.empty()) {
        // Entries are dropped from the end, which without the shuffle would be those latest in the
        // stand list.
        if (RANDOM.value)
            std::shuffle(found.begin(), found.end(), threadRng());
        for (; surplus > 0 && !found.empty(); --surplus)
            found.pop_back();
    }
    for (StaticParkEntry& e : found)
        staticPlan.push_back(std::move(e));
    // Exactly the entries above the wanted number leave the plan.
    for (std::int64_t rest = already + static_cast<std::int64_t>(staticPlan.size()) - wanted;
         rest > 0 && !staticPlan.empty(); --rest)
        staticPlan.pop_back();
}

void lf_planRealThenSoft(DaySlot now, std::int64_t wanted, std::int64_t already) {
    realFitWindow = 0;
    softFitWindow = -1;
    lf_planStatics(now, wanted, already, 1);
    // Soft options only fill what the real ones left open, and either setting is enough to allow
    // them.
    if (already + static_cast<std::int64_t>(staticPlan.size()) < wanted && (PARK_SOFT.value || PARK_FAKE.value))
        lf_planStatics(now, wanted, already, 0);
}

// Only sets flags, so old ones must be cleared before the call. Flagged stands are skipped by the
// search.
void lf_markReservedStands() {
    Stand* reservedStand = nullptr;
    if (!activeReservedStand.empty()) {
        reservedStand = lf_findStandByName(activeReservedStand);
        if (reservedStand)
            reservedStand->reserved = true;
    }
    const std::string u = gf_findStandNear({userAc.latitude, userAc.longitude});
    if (!u.empty() && u != activeReservedStand)
        if (Stand* s = lf_findStandByName(u))
            s->reserved = true;
}

DaySlot lf_logDaySlot() {
    const DaySlot t = currentDaySlot.load();
    gf_log(fmt::format("\n{} (utc) It is day {} ({}), {} hours", gf_trafficClock(), t.day, gf_dayName(t.day),
                       gf_hoursText(static_cast<float>(t.slot) * 0.5f + 0.5f)));
    return t;
}

void lf_initialStaticParking() {
    // Taken once: currentDaySlot may move on while planning runs, and every step must use the same
    // half-hour.
    const DaySlot now = lf_logDaySlot();
    gf_showMessage("Making changes to airport parking parameters is disabled while static parking takes place ...",
                   false);
    staticPlan.clear();
    staticPlan.reserve(kPlanRoom);
    keptStatics.clear();
    liveStayers.clear();
    avgLiveParkedHours = -1;
    avgStaticParkedHours = -1;
    mainWindow.avgLiveParkedHours.store(-1, std::memory_order_relaxed);
    mainWindow.avgStaticHours.store(-1, std::memory_order_relaxed);
    lf_showSoftPlanned(false);
    lf_takeOverLiveCallsigns();
    // Must come before lf_markReservedStands and the search, which set these flags and depend on
    // them.
    for (Stand& s : standList) {
        s.staticPlanned = false;
        s.reserved = false;
        s.nextToStatic = false;
    }
    lf_markReservedStands();
    const std::int64_t wanted = lf_wantedStatics();
    // An unusable day or half-hour leaves the plan empty, and the run ends below as if nothing was
    // found.
    if (wanted > 0 && lf_isPlanningSlot(now, "lf_initialStaticParking"))
        lf_planRealThenSoft(now, wanted, 0);
    // Ascending first, so that cutting from the end removes the entries that lie furthest back.
    lf_sortPlanBack(false);
    while (static_cast<std::int64_t>(staticPlan.size()) > wanted && !staticPlan.empty())
        staticPlan.pop_back();
    const std::size_t n = staticPlan.size();
    if (n == 0) {
        gf_log("no parking positions found");
        lf_unlockParkingControls();
        return;
    }
    // Rounded to the nearest percent: 45 of 120 stands is 37.5 and shows as 38. An empty stand
    // list must not be divided by.
    const long p =
        standList.empty() ? 0 : std::lround(static_cast<double>(n) * 100.0 / static_cast<double>(standList.size()));
    gf_log(fmt::format("{} positions ({}% vs wanted {}%, with Max fit={} hours)\n", n, p,
                       parking_percentage.value.load(), lf_maxFitText()));
    // Turned round for creation, which takes from the end and so begins with the entries closest
    // to now.
    lf_sortPlanBack(true);
    gf_lockParkingControls();
}

bool gf_staticParkingPlanEmpty() {
    return staticPlan.empty();
}

}  // namespace zeb
