/*
 * Measures how long aircraft have stood parked, in half-hour slots, and keeps one average for the
 * statics and one for the live aircraft. The two counting functions walk their record list once,
 * add up lf_parkedHalfHours against a single reading of the clock and hand count and sum to
 * lf_updateAverage, which touches the window only when the figure is new. Apart from that, a
 * search gives a live aircraft the callsign pair of a matching stand option.
 */
#include "traffic/parked_time_stats.h"

#include <algorithm>
#include <exception>
#include <string>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "base/run_clock.h"
#include "base/window_status.h"
#include "traffic/aircraft_records.h"

namespace zeb {

float avgStaticParkedHours = 0;
float avgLiveParkedHours = 0;

namespace {

constexpr std::int32_t heavy = 3;
constexpr std::int32_t sunday = 7;
constexpr std::int32_t monday = 1;

bool lf_notBefore(DaySlot t, DaySlot p) {
    // The week wraps here: Monday counts as later than Sunday although 1 is less than 7. Only this
    // pair of neighbouring days is treated so; other days compare by their numbers.
    if (t.day == monday && p.day == sunday)
        return true;
    if (t.day == sunday && p.day == monday)
        return false;
    return t.day > p.day || (t.day == p.day && t.slot >= p.slot);
}

// avg = sum / (2 count) + 0.5 in single precision, 0 for no aircraft; stored and shown when it
// changed (or the window still shows another value, such as its -1 at start).
void lf_updateAverage(float& average, std::atomic<float>& shown, std::int64_t count, std::int64_t sum) {
    // The sum is in half-hours, hence the 2: two aircraft with 3 and 5 give 8 / 4 + 0.5 = 2.5
    // hours.
    const float avg = count > 0 ? static_cast<float>(sum) / (2.0f * static_cast<float>(count)) + 0.5f : 0.0f;
    if (avg == average && shown.load(std::memory_order_relaxed) == avg)
        return;
    average = avg;
    shown.store(avg, std::memory_order_relaxed);
    gf_invalidateRegion(WindowRegion::ParkBand);
}

}  // namespace

std::int32_t lf_parkedHalfHours(DaySlot parkSlot, DaySlot now) {
    if (!lf_notBefore(now, parkSlot))
        return 0;
    std::int32_t n = (now.day - parkSlot.day) * slotsPerDay + now.slot - parkSlot.slot;
    // Sunday slot 46 to Monday slot 2 first gives -6 x 48 - 44 = -332, and the week of 336 slots
    // makes it 4.
    if (parkSlot.day == sunday && now.day == monday)
        n += slotsPerWeek;
    return n;
}

void lf_searchForCoupledCsAroundThisTime(DaySlot now, LiveAc& liveAc) {
    try {
        const int n = liveAc.category == heavy ? 14 : 10;
        // The window is cut at the ends of the day, not carried into the next: at slot 5 with n =
        // 10 it runs from 0 to 15.
        const int first = std::max(0, now.slot - n);
        const int last = std::min(slotsPerDay - 1, now.slot + n);
        std::string cs = liveAc.callsign;
        if (!cs.empty() && cs.back() == '_')
            cs.pop_back();
        for (const Stand& s : standList) {
            for (const ParkPosOption& o : s.options) {
                if (o.serial == 0 || o.day != static_cast<std::uint32_t>(now.day) || o.airline != liveAc.opr ||
                    o.callsign2.empty() || (o.callsign1 != cs && o.callsign2 != cs))
                    continue;
                bool inWindow = false;
                for (int i = first; i <= last && !inWindow; ++i)
                    inWindow = o.halfHours.test(static_cast<std::size_t>(i));
                if (!inWindow)
                    continue;
                liveAc.callsign1 = o.callsign1;
                liveAc.callsign2 = o.callsign2;
                return;
            }
        }
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: {}", "lf_searchForCoupledCsAroundThisTime", e.what()));
    }
}

std::int64_t gf_countStatics(bool updateAverage) {
    const DaySlot now = currentDaySlot.load();
    std::int64_t count = 0;
    std::int64_t sum = 0;
    for (const SimAc& s : staticAcs) {
        if (s.simState != SimState::InSim && s.simState != SimState::Removing)
            continue;
        ++count;
        if (updateAverage)
            sum += lf_parkedHalfHours(s.parkSlot, now);
    }
    // With WEEK on the sum is dropped and the shown average stays as it was.
    if (!updateAverage || WEEK.value)
        return count;
    lf_updateAverage(avgStaticParkedHours, mainWindow.avgStaticHours, count, sum);
    return count;
}

std::int64_t gf_countLiveParked(bool updateAverage) {
    const DaySlot now = currentDaySlot.load();
    std::int64_t count = 0;
    std::int64_t sum = 0;
    for (const LiveAc& ac : liveAcs) {
        if (ac.motionState != MotionState::Parked || ac.simState != SimState::InSim)
            continue;
        ++count;
        if (updateAverage)
            sum += lf_parkedHalfHours(ac.parkSlot, now);
    }
    if (updateAverage)
        lf_updateAverage(avgLiveParkedHours, mainWindow.avgLiveParkedHours, count, sum);
    return count;
}

}  // namespace zeb
