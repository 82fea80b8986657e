/*
 * Tells the planner whether a stand, callsign or registration is already taken by a static
 * aircraft, a plan entry or a live aircraft that stays. The constructor builds lookup tables from
 * staticAcs, staticPlan and liveStayers; with walks set it builds none, and the queries scan those
 * lists instead. The tables are a snapshot with positions into staticAcs, so while an index is in
 * use the plan may grow only through appendToPlan and the other lists must not change.
 * prepareHolds is a separate step before a window search, recording the half-hours held at each
 * stand.
 */
#include "traffic/static_plan_index.h"

#include <algorithm>

#include "airportdata/stand_list.h"
#include "base/util/string_helpers.h"
#include "traffic/aircraft_records.h"

namespace zeb {

namespace {

// Two missing values are not a match; otherwise all entries without a registration would block
// each other.
bool lf_equalNotEmpty(const std::string& a, const std::string& b) {
    return !a.empty() && a == b;
}

bool lf_hasKey(const std::unordered_map<std::string, std::int32_t>& m, const std::string& key) {
    return !key.empty() && m.contains(key);
}

}  // namespace

// Either callsign is enough, but airline and type must both agree as well.
bool lf_standsUnderOption(const SimAc& s, const ParkPosOption& o) {
    return ((!o.callsign1.empty() && gf_isStarredName(o.callsign1, s.callsign)) ||
            (!o.callsign2.empty() && gf_isStarredName(o.callsign2, s.callsign))) &&
           s.opr == o.airline && s.type == o.type;
}

StaticPlanIndex::StaticPlanIndex(bool walks) : walks_(walks) {
    if (walks_)
        return;
    // The tables reach up to the highest stand id, and negative ids share place 0: ids 4, -1 and 9
    // give 10 places.
    std::uint32_t top = 0;
    for (const SimAc& s : staticAcs)
        top = std::max(top, static_cast<std::uint32_t>(std::max(0, s.standId)));
    firstInSim_.assign(top + 1, -1);
    staticsAt_.resize(top + 1);
    for (std::size_t i = 0; i < staticAcs.size(); ++i) {
        const SimAc& s = staticAcs[i];
        const auto n = static_cast<std::uint32_t>(std::max(0, s.standId));
        const auto at = static_cast<std::int32_t>(i);
        // Positions are added in list order, so a table lookup meets the statics in the same order
        // as a walk.
        staticsAt_[n].push_back(at);
        // Only the first static in the sim is kept for a stand, as in the walk; -1 means none.
        if (s.simState == SimState::InSim && firstInSim_[n] < 0)
            firstInSim_[n] = at;
        if (!s.callsign1.empty())
            staticByCs1_[s.callsign1].push_back(at);
        if (!s.registration.empty())
            staticByReg_[s.registration].push_back(at);
    }
    // An entry's callsign2 is not recorded: a planned departure callsign alone does not block an
    // option.
    for (const StaticParkEntry& e : staticPlan) {
        if (!e.callsign1.empty())
            ++planCs1_[e.callsign1];
        if (!e.registration.empty())
            ++planReg_[e.registration];
    }
    for (const LiveStayer& l : liveStayers)
        if (!l.callsign.empty())
            stayerCs_.insert(l.callsign);
}

void StaticPlanIndex::prepareHolds(int kind, DaySlot now, bool week) {
    holds_.clear();
    if (walks_)
        return;
    // Today and the day before, with day 7 before day 1. Two days are enough because the window
    // stays below a full day.
    holdDays_ = {now.day, now.day == 1 ? 7 : now.day - 1};
    // Place i belongs to standList[i], so the stand list must keep its order and size until the
    // search is over.
    holds_.resize(standList.size());
    for (std::size_t i = 0; i < standList.size(); ++i) {
        std::array<std::uint64_t, 2>& h = holds_[i];
        h = {0, 0};
        for (const ParkPosOption& o : standList[i].options) {
            if (o.serial == 0 || o.real != static_cast<std::uint32_t>(kind))
                continue;
            // The half-hours of all fitting options are merged. Options put aside later are not
            // taken out again, so a set bit only means that the stand is worth a look;
            // lf_candidates decides.
            const std::uint64_t bits = o.halfHours.to_ullong();
            for (std::size_t k = 0; k < 2; ++k)
                if (week || o.day == static_cast<std::uint32_t>(holdDays_[k]))
                    h[k] |= bits;
        }
    }
}

const SimAc* StaticPlanIndex::firstInSimStaticAt(std::uint32_t standNumber) const {
    if (walks_) {
        for (const SimAc& s : staticAcs)
            if (s.standId == static_cast<std::int32_t>(standNumber) && s.simState == SimState::InSim)
                return &s;
        return nullptr;
    }
    // A stand number beyond the table is higher than that of any static, so the stand has none.
    if (standNumber >= firstInSim_.size() || firstInSim_[standNumber] < 0)
        return nullptr;
    return &staticAcs[static_cast<std::size_t>(firstInSim_[standNumber])];
}

// Returns the first match among the statics at the stand, whether or not they are in the sim. -1
// means no match, while 0 is a matching option that has been put aside.
std::int32_t StaticPlanIndex::standingOptionSerial(const Stand& stand) const {
    const auto tryStatic = [&](const SimAc& s) -> std::int32_t {
        for (const ParkPosOption& o : stand.options)
            if (lf_standsUnderOption(s, o))
                return o.serial;
        return -1;
    };
    if (walks_) {
        for (const SimAc& s : staticAcs)
            if (s.standId == static_cast<std::int32_t>(stand.number))
                if (const std::int32_t serial = tryStatic(s); serial >= 0)
                    return serial;
        return -1;
    }
    if (stand.number >= staticsAt_.size())
        return -1;
    for (const std::int32_t i : staticsAt_[stand.number])
        if (const std::int32_t serial = tryStatic(staticAcs[static_cast<std::size_t>(i)]); serial >= 0)
            return serial;
    return -1;
}

bool StaticPlanIndex::planHasRegistration(const std::string& registration) const {
    if (walks_)
        return std::any_of(staticPlan.begin(), staticPlan.end(),
                           [&](const StaticParkEntry& e) { return lf_equalNotEmpty(registration, e.registration); });
    return lf_hasKey(planReg_, registration);
}

// Both callsigns of the option are compared with the arrival callsign of the entries; one match,
// or the same registration, is enough.
bool StaticPlanIndex::planHas(const std::string& cs1, const std::string& cs2, const std::string& registration) const {
    if (walks_)
        return std::any_of(staticPlan.begin(), staticPlan.end(), [&](const StaticParkEntry& e) {
            return lf_equalNotEmpty(cs1, e.callsign1) || lf_equalNotEmpty(cs2, e.callsign1) ||
                   lf_equalNotEmpty(registration, e.registration);
        });
    return lf_hasKey(planCs1_, cs1) || lf_hasKey(planCs1_, cs2) || lf_hasKey(planReg_, registration);
}

bool StaticPlanIndex::staticHas(const ParkPosOption& o, const Stand& stand) const {
    // A static in the sim that occupies this very stand under this very option is no conflict.
    // Without this exception the option would be put aside because of its own aircraft.
    const auto passedOver = [&](const SimAc& s) {
        return s.standId == static_cast<std::int32_t>(stand.number) && s.simState == SimState::InSim &&
               lf_standsUnderOption(s, o);
    };
    const auto matches = [&](const SimAc& s) {
        return (lf_equalNotEmpty(o.callsign1, s.callsign1) || lf_equalNotEmpty(o.callsign2, s.callsign1) ||
                lf_equalNotEmpty(o.registration, s.registration)) &&
               !passedOver(s);
    };
    if (walks_)
        return std::any_of(staticAcs.begin(), staticAcs.end(), matches);
    for (const std::string* key : {&o.callsign1, &o.callsign2}) {
        if (key->empty())
            continue;
        // The whole list under a key is checked, since the first static may be passed over while a
        // later one still conflicts.
        if (const auto it = staticByCs1_.find(*key); it != staticByCs1_.end())
            for (const std::int32_t i : it->second)
                if (!passedOver(staticAcs[static_cast<std::size_t>(i)]))
                    return true;
    }
    if (!o.registration.empty())
        if (const auto it = staticByReg_.find(o.registration); it != staticByReg_.end())
            for (const std::int32_t i : it->second)
                if (!passedOver(staticAcs[static_cast<std::size_t>(i)]))
                    return true;
    return false;
}

bool StaticPlanIndex::stayerHas(const std::string& cs1, const std::string& cs2) const {
    if (walks_)
        return std::any_of(liveStayers.begin(), liveStayers.end(), [&](const LiveStayer& l) {
            return lf_equalNotEmpty(cs1, l.callsign) || lf_equalNotEmpty(cs2, l.callsign);
        });
    return (!cs1.empty() && stayerCs_.contains(cs1)) || (!cs2.empty() && stayerCs_.contains(cs2));
}

void StaticPlanIndex::appendToPlan(std::vector<StaticParkEntry>& entries) {
    for (StaticParkEntry& e : entries) {
        // Keys are counted before the move below, which takes the strings out of the entry. A
        // walking index needs no count because it reads staticPlan itself.
        if (!walks_) {
            if (!e.callsign1.empty())
                ++planCs1_[e.callsign1];
            if (!e.registration.empty())
                ++planReg_[e.registration];
        }
        staticPlan.push_back(std::move(e));
    }
    // Leaves the caller's vector ready for the next window, so that nothing is added to the plan
    // twice.
    entries.clear();
}

}  // namespace zeb
