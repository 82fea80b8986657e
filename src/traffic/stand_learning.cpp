/*
 * Keeps the weekly use of the stands as options, matched by registration, weekday and kind (real
 * or soft), with one bit per half-hour. Both recording calls go through lf_recordLogged to
 * lf_record, which appends an option or sets a bit in the one found, and moves the aircraft's
 * sighting forward so that a short gap since the last one can be filled. Soft learning first tries
 * to continue an earlier soft sighting and otherwise chooses a stand, held back by learnedSlots.
 * Successful recordings raise learnedUpdates.
 */
#include "traffic/stand_learning.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "base/window_status.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_learning_index.h"
#include "traffic/stand_option_index.h"
#include "traffic/stand_search.h"
#include "traffic/stand_services.h"

namespace zeb {

std::vector<LearnedSlot> learnedSlots;

namespace {

// Largest distance in half-hours from the last sighting to now that is still bridged: at 5 the
// four half-hours between are filled, at 6 none.
constexpr int maxGap = 5;
constexpr double softRangeNm = 5.0;
constexpr double softMaxAglFt = 2500;

using Sightings = std::unordered_map<std::uint32_t, StandSighting>;

Stand* lf_standByNumber(std::int32_t number) {
    if (number <= 0)
        return nullptr;
    // A loaded list is numbered 1..n in its order.
    const auto place = static_cast<std::size_t>(number) - 1;
    // The number gives the place directly while the numbering holds. It is compared as well, so
    // that a list in another order falls through to the search.
    if (place < standList.size() && standList[place].number == static_cast<std::uint32_t>(number))
        return &standList[place];
    for (Stand& s : standList)
        if (s.number == static_cast<std::uint32_t>(number))
            return &s;
    return nullptr;
}

// Throws std::out_of_range for a week slot the learning cannot hold.
void lf_checkDaySlot(DaySlot now) {
    if (now.day < 1 || now.day > 7)
        throw std::out_of_range(fmt::format("day {} outside 1..7", now.day));
    if (now.slot < 0 || now.slot >= slotsPerDay)
        throw std::out_of_range(fmt::format("slot {} outside 0..47", now.slot));
}

// Serial 0 marks an option put aside, which never matches. The kind is compared too, so a real and
// a soft option of one registration and weekday stay apart.
ParkPosOption* lf_findOption(Stand& stand, DaySlot now, const std::string& registration, std::uint32_t real) {
    for (ParkPosOption& o : stand.options)
        if (o.serial != 0 && o.day == static_cast<std::uint32_t>(now.day) && o.registration == registration &&
            o.real == real)
            return &o;
    return nullptr;
}

std::string_view lf_withoutTrailingUnderscore(std::string_view callsign) {
    if (!callsign.empty() && callsign.back() == '_')
        callsign.remove_suffix(1);
    return callsign;
}

int lf_nextDay(int day) {
    return day % 7 + 1;
}

// The skipped half-hours i in 1..5 between the last sighting L and now: same day when L lies
// earlier that day; across midnight when now's day follows L's. 0 when there is none.
struct Gap {
    // Distance from the last sighting to now, not the count between them: slot 10 to slot 13 gives
    // 3, and 11 and 12 are the ones to fill.
    int halfHours = 0;
    bool acrossMidnight = false;
};
Gap lf_findGap(DaySlot last, DaySlot now) {
    if (last.day == now.day && last.slot < now.slot && now.slot - last.slot <= maxGap)
        return {now.slot - last.slot, false};
    // Slot 46 to slot 1 of the next day gives 1 - 46 + 48 = 3, with 47 and 0 between. A distance
    // of 6 or more, or a whole day in between, ends in the empty result and nothing is filled.
    const int across = now.slot - last.slot + slotsPerDay;
    if (lf_nextDay(last.day) == now.day && across >= 1 && across <= maxGap)
        return {across, true};
    return {};
}

// The counted real option of the previous weekday with this registration that the sighting was
// recorded in; 0 when the stand has none (any more).
std::int32_t lf_previousDayOption(const Stand& stand, const StandSighting& seen, const std::string& registration) {
    // The serial alone is not enough, as options can be renumbered after the sighting; weekday and
    // registration must match as well.
    for (const ParkPosOption& o : stand.options)
        if (o.serial == seen.serial && o.serial != 0 && o.day == static_cast<std::uint32_t>(seen.slot.day) &&
            o.registration == registration && o.real == 1 && o.fromFile == 0)
            return o.serial;
    return 0;
}

// Inserting never replaces an entry; a soft sighting goes into the learning's index too.
void lf_insertSighting(const Stand& stand, Sightings& sightings, std::uint32_t hexid, const StandSighting& seen) {
    if (sightings.insert({hexid, seen}).second && &sightings == &stand.softSightings)
        lf_noteSoftSightingAdded(stand, hexid);
}

// The common steps of a real (real 1) and a soft (real 0) recording; may throw
// std::out_of_range.
bool lf_record(Stand& stand, const LiveAc& ac, bool track, DaySlot now, bool forget, std::uint32_t real) {
    lf_checkDaySlot(now);
    Sightings& sightings = real ? stand.realSightings : stand.softSightings;
    ParkPosOption* o = lf_findOption(stand, now, ac.registration, real);
    if (!o) {
        const std::int32_t serial = lf_addNewParkPosOption(stand, ac, real, now, ac.callsign, ac.registration);
        // A sighting from the day before stays in place here. Seen on day 1 in slot 46 and again
        // on day 2 in slot 1, the aircraft gets a new option for day 2; a tracked real recording
        // in slot 2 then still finds the old sighting, a gap of 4, and fills 47, 0 and 1.
        lf_insertSighting(stand, sightings, ac.hexid, {now, serial});
        lf_countLearnedUpdate();
        return true;
    }
    const auto slot = static_cast<std::size_t>(now.slot);
    // A half-hour counts once: later calls within it change no option and return false, but forget
    // still ends the sighting.
    if (o->halfHours.test(slot)) {
        if (forget)
            sightings.erase(ac.hexid);
        return false;
    }
    if (o->fromFile)
        return false;
    o->halfHours.set(slot);
    lf_standOptionsEdited(stand);
    const std::int32_t serial = o->serial;
    if (!track) {
        if (forget)
            sightings.erase(ac.hexid);
        lf_countLearnedUpdate();
        return true;
    }
    const auto it = sightings.find(ac.hexid);
    if (it == sightings.end()) {
        if (!forget)
            lf_insertSighting(stand, sightings, ac.hexid, {now, serial});
    } else if (it->second.slot != now) {
        const Gap gap = lf_findGap(it->second.slot, now);
        if (gap.halfHours != 0 && !gap.acrossMidnight) {
            // Now's bit is already set; the call marks it again and so enters the callsign even
            // when the gap is 1 and nothing lies between.
            lf_fillSlotsSameDay(now, ac, gap.halfHours, static_cast<std::int32_t>(stand.number), serial);
        } else if (gap.halfHours != 0) {
            // Now already lies in today's option: the half-hours after midnight go there, those
            // before it into the previous day's option the aircraft was recorded in.
            const std::int32_t previous = lf_previousDayOption(stand, it->second, ac.registration);
            lf_fillSlotsAcrossMidnight(now, ac, true, serial, gap.halfHours, static_cast<std::int32_t>(stand.number),
                                       previous);
        }
        // The sighting's last recording is this one, in this option (also after a gap too long
        // to fill, so that the next half-hours are filled from here).
        it->second = {now, serial};
        if (forget)
            sightings.erase(it);
    } else if (forget) {
        sightings.erase(it);
    }
    lf_countLearnedUpdate();
    return true;
}

bool lf_recordLogged(const char* name, std::int32_t number, const LiveAc& ac, bool track, DaySlot now, bool forget,
                     std::uint32_t real) {
    Stand* stand = lf_standByNumber(number);
    if (!stand)
        return false;
    // The std::out_of_range of the slot check becomes a log line and false here, so the callers
    // need no handler of their own.
    try {
        return lf_record(*stand, ac, track, now, forget, real);
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: hh_now: {}, {}", name, now.slot, e.what()));
        return false;
    }
}

void lf_setLearnedSlot(std::uint32_t hexid, std::int32_t slot) {
    for (LearnedSlot& entry : learnedSlots)
        if (entry.hexid == hexid) {
            entry.slot = slot;
            return;
        }
    learnedSlots.push_back({hexid, slot});
}

void lf_dropLearnedSlot(std::uint32_t hexid) {
    const auto it =
        std::find_if(learnedSlots.begin(), learnedSlots.end(), [&](const LearnedSlot& e) { return e.hexid == hexid; });
    if (it == learnedSlots.end())
        return;
    *it = learnedSlots.back();
    learnedSlots.pop_back();
}

// Some stand has a real option of the registration for now's weekday holding now, the half-hour
// before or the one after it.
bool lf_knownAtAStand(const std::string& registration, DaySlot now) {
    const auto at = static_cast<std::size_t>(now.slot);
    // Wraps within 48 so that the bit index stays valid: slot 0 looks at 47, and slot 47 has 0
    // after it.
    const auto before = static_cast<std::size_t>((now.slot + slotsPerDay - 1) % slotsPerDay);
    const auto after = static_cast<std::size_t>((now.slot + 1) % slotsPerDay);
    for (const std::uint32_t place : lf_standsWithRegistration(registration))
        for (const ParkPosOption& o : standList[place].options)
            if (o.serial != 0 && o.real == 1 && o.day == static_cast<std::uint32_t>(now.day) &&
                (o.halfHours.test(at) || o.halfHours.test(before) || o.halfHours.test(after)) &&
                o.registration == registration)
                return true;
    return false;
}

// The first stand in list order with a soft sighting of the hexid, when that sighting was not
// recorded now; else none.
const Stand* lf_firstSoftSighting(std::uint32_t hexid, DaySlot now) {
    // The index may name a stand whose sighting is gone; such a stand is passed over. The first
    // one that still has it decides, even if a later stand holds an older sighting.
    for (const std::uint32_t place : lf_standsWithSoftSighting(hexid)) {
        const Stand& s = standList[place];
        const auto it = s.softSightings.find(hexid);
        if (it != s.softSightings.end())
            return it->second.slot != now ? &s : nullptr;
    }
    return nullptr;
}

}  // namespace

bool Stand::markOptionSlot(DaySlot t, std::int32_t serial, std::string_view callsign) {
    const std::string_view cs = lf_withoutTrailingUnderscore(callsign);
    if (serial == 0)
        return false;
    const auto it =
        std::find_if(options.begin(), options.end(), [&](const ParkPosOption& o) { return o.serial == serial; });
    if (it == options.end())
        return false;
    try {
        // Throws for a slot outside 0..47 (a negative one becomes a huge index) before the bits or
        // the callsigns are touched.
        it->halfHours.set(static_cast<std::size_t>(t.slot));
        lf_standOptionsEdited(*this);
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("Update Option exception {} {}", lf_daySlotText(t), e.what()));
        return false;
    }
    // An empty callsign marks the slot only. Otherwise the first callsign stays and the second
    // place goes to the latest other one: A, B, then C leaves A and C.
    if (!cs.empty()) {
        if (it->callsign1.empty())
            it->callsign1 = cs;
        else if (cs != it->callsign1 && (it->callsign2.empty() || cs != it->callsign2))
            it->callsign2 = cs;
    }
    return true;
}

std::int32_t lf_addNewParkPosOption(Stand& stand, const LiveAc& ac, std::uint32_t real, DaySlot now,
                                    std::string_view callsign, const std::string& registration) {
    ParkPosOption o;
    // Done first, so that a bad slot throws while the stand is still unchanged.
    o.halfHours.set(static_cast<std::size_t>(now.slot));  // std::out_of_range outside 0..47
    // Options put aside (serial 0) stay: the next renumbering gives them back.
    std::int32_t largest = 0;
    for (const ParkPosOption& existing : stand.options)
        largest = std::max(largest, existing.serial);
    o.registration = registration;
    lf_fillOptIdentity(o, {}, ac.opr.c_str(), ac.type.c_str());
    o.callsign1 = lf_withoutTrailingUnderscore(callsign);
    o.serial = largest + 1;
    o.day = static_cast<std::uint32_t>(now.day);
    o.fromFile = 0;
    o.real = real;
    stand.options.push_back(std::move(o));
    lf_noteOptionAdded(stand, registration);
    lf_standOptionsEdited(stand);
    return largest + 1;
}

DaySlot gf_daySlotBefore(DaySlot t, int n) {
    int slot = t.slot - n;
    int day = t.day;
    // Day 1, slot 1 moved back by 3 gives -2, which becomes slot 46 of day 7. The loop also covers
    // n above 48.
    while (slot < 0) {
        slot += slotsPerDay;
        day = day <= 1 ? 7 : day - 1;
    }
    return {day, slot};
}

void lf_fillSlotsSameDay(DaySlot now, const LiveAc& ac, int gap, std::int32_t standNumber, std::int32_t serial) {
    Stand* stand = lf_standByNumber(standNumber);
    if (!stand)
        return;
    for (int k = gap - 1; k >= 1; --k)
        if (!stand->markOptionSlot(gf_daySlotBefore(now, k), serial, ac.callsign))
            return;
    stand->markOptionSlot(now, serial, ac.callsign);
}

void lf_fillSlotsAcrossMidnight(DaySlot now, const LiveAc& ac, bool switchAtMidnight, std::int32_t newSerial, int gap,
                                std::int32_t standNumber, std::int32_t serial) {
    Stand* stand = lf_standByNumber(standNumber);
    if (!stand)
        return;
    // Now at day 2, slot 2 with a gap of 4: slot 47 falls on day 1 and goes to serial, slots 0 and
    // 1 fall on day 2 and go to newSerial.
    for (int k = gap - 1; k >= 1; --k) {
        const DaySlot t = gf_daySlotBefore(now, k);
        const bool today = switchAtMidnight && t.day == now.day;
        if (!today && serial == 0)
            continue;  // no option of the previous day to receive it
        if (!stand->markOptionSlot(t, today ? newSerial : serial, today ? std::string_view(ac.callsign) : ""))
            return;
    }
}

bool lf_addRealParkPosOption(std::int32_t standNumber, const LiveAc& ac, bool track, DaySlot now, bool forget) {
    if (standList.empty() || ac.registration.empty() || ac.callsign.empty())
        return false;
    return lf_recordLogged("lf_addRealParkPosOption", standNumber, ac, track, now, forget, 1);
}

bool lf_addSoftParkPosOption(std::int32_t standNumber, const LiveAc& ac, bool track, DaySlot now) {
    if (standList.empty())
        return false;
    // Without forget the soft sightings are kept; with track false they are not looked at.
    return lf_recordLogged("lf_addSoftParkPosOption", standNumber, ac, track, now, false, 0);
}

void lf_learnSoftParkPos(const LiveAc& ac, bool notAirborne) {
    if (!LEARN_SOFT.value || !softLearningAllowed || parkAirport.code.empty())
        return;
    if (gf_distanceNm(ac.pose(), parkAirport.pos()) > softRangeNm || (!notAirborne && ac.agl >= softMaxAglFt) ||
        ac.standId != 0)
        return;
    const DaySlot now = daySlotClock();
    // Checked here as well because the steps below use the slot before any new option is recorded:
    // a slot of 48 would be stored by lf_isLearnDue and make the bit tests of lf_knownAtAStand
    // throw outside lf_recordLogged's handler.
    if (now.day < 1 || now.day > 7 || now.slot < 0 || now.slot >= slotsPerDay) {
        gf_logHighlighted(fmt::format("{}: hh_now: {}, {}", "lf_addSoftParkPosOption", now.slot,
                                      fmt::format("week slot day {} hh {} outside the week", now.day, now.slot)));
        return;
    }
    // An earlier soft sighting is continued at its own stand, without asking whether learning is
    // due. If nothing gets recorded there, the steps below go on as for an aircraft without one.
    if (const Stand* seenAt = lf_firstSoftSighting(ac.hexid, now);
        seenAt && lf_addSoftParkPosOption(static_cast<std::int32_t>(seenAt->number), ac, true, now)) {
        lf_setLearnedSlot(ac.hexid, now.slot);
        return;
    }
    // This already stores now's slot, so an aircraft that turns out to be known, or finds no stand
    // below, is not examined again in the next two half-hours.
    if (!lf_isLearnDue(now, ac.hexid, false))
        return;
    if (lf_knownAtAStand(ac.registration, now))
        return;
    const Stand* chosen = lf_chooseStand(now, ac, true);
    if (!chosen)
        return;
    // Nothing was recorded, so the entry made above goes and the next call may try again.
    if (!lf_addSoftParkPosOption(static_cast<std::int32_t>(chosen->number), ac, false, now))
        lf_dropLearnedSlot(ac.hexid);
}

bool lf_isLearnDue(DaySlot now, std::uint32_t hexid, bool force) {
    for (LearnedSlot& entry : learnedSlots) {
        if (entry.hexid != hexid)
            continue;
        // An entry at 47 gives 2 for slot 1, still too early, and 3 for slot 2, which is due.
        if (!force && (now.slot - entry.slot + slotsPerDay) % slotsPerDay <= 2)
            return false;
        entry.slot = now.slot;
        return true;
    }
    learnedSlots.push_back({hexid, now.slot});
    return true;
}

void lf_countLearnedUpdate() {
    ++learnedUpdates;
    if (mainWindow.parkUpdates.load(std::memory_order_relaxed) != learnedUpdates) {
        // Stored before the region is invalidated, so that the repaint can show the new count.
        mainWindow.parkUpdates.store(learnedUpdates, std::memory_order_relaxed);
        gf_invalidateRegion(WindowRegion::ParkBand);
    }
}

bool testRange(const ParkPosOption& option, int start, int offset) {
    try {
        // The range stops at slot 0 and does not reach into the day before: start 3 with offset 5
        // tests 3, 2, 1 and 0. A negative start tests nothing.
        const int last = std::max(start - offset, 0);
        for (int i = start; i >= last; --i)
            if (option.halfHours.test(static_cast<std::size_t>(i)))
                return true;
    } catch (const std::exception& e) {
        gf_log(fmt::format("===> exception {} in testRange, start: {}, offset: {}", e.what(), start, offset));
    }
    return false;
}

bool lf_isAircraftsOption(const ParkPosOption& option, std::string_view callsign, std::string_view opr,
                          std::string_view type) {
    if (option.serial == 0 || option.real != 1)
        return false;
    // One matching callsign is enough whatever the type; without one, airline and type must both
    // match.
    return option.callsign1 == callsign || option.callsign2 == callsign ||
           (option.airline == opr && option.type == type);
}

std::string lf_daySlotText(DaySlot slot) {
    return fmt::format("day={} hh={}", slot.day, slot.slot);
}

}  // namespace zeb
