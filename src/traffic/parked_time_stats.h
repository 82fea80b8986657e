#pragma once
// The coupled callsigns of a live aircraft's stand visit, and the counts of the parked aircraft
// with their average parked hours for the main window (main loop thread only).
#include <cstdint>

#include "base/util/clocks.h"

namespace zeb {

struct LiveAc;

// The averages the window shows: 0 when nothing is parked; -1 while a static parking plan is
// computed. The window reads its own copies (mainWindow.avgStaticHours, avgLiveParkedHours).
extern float avgStaticParkedHours;
extern float avgLiveParkedHours;

// When the aircraft's callsign (one trailing '_' dropped) is one of the callsign pair of a
// stand option of its operator on now's weekday within 14 half-hours (Heavy) or 10 of now, the
// aircraft takes the first such option's callsign1 and callsign2; otherwise it stays as it is.
void lf_searchForCoupledCsAroundThisTime(DaySlot now, LiveAc& liveAc);

// The half-hours from parkSlot to now: (days x 48 + slots), a week more from Sunday to Monday;
// 0 when now is before parkSlot.
std::int32_t lf_parkedHalfHours(DaySlot parkSlot, DaySlot now);

// The static parked aircraft that are in the simulator or being removed; with updateAverage
// (and WEEK off) the window's average parked hours of the statics are refreshed too.
std::int64_t gf_countStatics(bool updateAverage);

// The live aircraft parked at a stand in the simulator; with updateAverage the window's average
// parked hours of the live parked aircraft are refreshed too.
std::int64_t gf_countLiveParked(bool updateAverage);

}  // namespace zeb
