/*
 * Does the arithmetic of a recurring week of half-hours and asks a stand's options which
 * half-hours they hold. Steps back and ages use one running index that starts at Monday's first
 * half-hour, so Sunday runs on into Monday. A lookup that crosses midnight scans the stand's
 * options again under the neighbouring weekday. Only lf_isPlanningSlot checks ranges; the other
 * functions take a valid day and slot for granted.
 */
#include <algorithm>

#include <fmt/format.h>

#include "base/log.h"
#include "traffic/static_parking.h"

namespace zeb {

namespace {

constexpr std::int32_t monday = 1;
constexpr std::int32_t sunday = 7;

std::int32_t lf_weekIndex(DaySlot t) {
    return (t.day - 1) * slotsPerDay + t.slot;
}

std::int32_t lf_nextWeekday(std::int32_t day) {
    return day == sunday ? monday : day + 1;
}

std::int32_t lf_previousWeekday(std::int32_t day) {
    return day == monday ? sunday : day - 1;
}

bool lf_holdsAny(const Stand& stand, const std::string& airline, const std::string& type, std::int32_t day, int first,
                 int last) {
    for (const ParkPosOption& o : stand.options) {
        if (o.serial == 0 || o.day != static_cast<std::uint32_t>(day) || o.airline != airline || o.type != type)
            continue;
        for (int s = first; s <= last; ++s)
            if (o.halfHours.test(static_cast<std::size_t>(s)))
                return true;
    }
    return false;
}

}  // namespace

bool lf_isPlanningSlot(DaySlot t, const char* step) {
    if (t.day >= monday && t.day <= sunday && t.slot >= 0 && t.slot < slotsPerDay)
        return true;
    gf_log(fmt::format("{}: no week slot for day {} half-hour {}, skipped", step, t.day, t.slot));
    return false;
}

DaySlot lf_slotsBack(DaySlot t, std::uint32_t back) {
    // The cast keeps the subtraction signed, and the added week lifts a negative remainder: one
    // back from Monday slot 0 gives -1, then 335, which is Sunday slot 47.
    const std::int64_t i =
        ((lf_weekIndex(t) - static_cast<std::int64_t>(back % slotsPerWeek)) % slotsPerWeek + slotsPerWeek) %
        slotsPerWeek;
    return {static_cast<std::int32_t>(i / slotsPerDay) + 1, static_cast<std::int32_t>(i % slotsPerDay)};
}

bool lf_holdsNextHalfHour(const Stand& stand, const ParkPosOption& option, DaySlot t) {
    if (t.slot < slotsPerDay - 1)
        return option.halfHours.test(static_cast<std::size_t>(t.slot + 1));
    // The option covers a single weekday, so past midnight any option of the stand with the same
    // airline and type counts.
    return lf_holdsAny(stand, option.airline, option.type, lf_nextWeekday(t.day), 0, 0);
}

bool lf_slotBefore(DaySlot a, DaySlot b) {
    // Sunday precedes Monday although Monday also precedes Sunday by way of the other days, so
    // this order suits neighbouring days and cannot sort a whole week.
    if (a.day == sunday && b.day == monday)
        return true;
    if (a.day == monday && b.day == sunday)
        return false;
    return a.day < b.day || (a.day == b.day && a.slot < b.slot);
}

std::int32_t lf_parkAge(DaySlot parkSlot, DaySlot now) {
    // A park slot later than now counts as last week's: Sunday slot 47 seen from Monday slot 1 is
    // 2 half-hours old, while a slot one ahead is 335.
    return ((lf_weekIndex(now) - lf_weekIndex(parkSlot)) % slotsPerWeek + slotsPerWeek) % slotsPerWeek;
}

bool lf_holdsWithin(const Stand& stand, const std::string& airline, const std::string& type, DaySlot t, int window) {
    const int first = t.slot - window;
    if (lf_holdsAny(stand, airline, type, t.day, std::max(0, first), t.slot))
        return true;
    // Slot 1 with window 3 gives first = -2, so today's 0 to 1 and then yesterday's 46 to 47 are
    // searched. The window may reach back no further than the start of yesterday, or the index
    // turns negative.
    return first < 0 &&
           lf_holdsAny(stand, airline, type, lf_previousWeekday(t.day), slotsPerDay + first, slotsPerDay - 1);
}

}  // namespace zeb
