#pragma once
// Counts of the parked aircraft and their average parked hours, for the main window.
#include <cstdint>

namespace zeb {

// The static parked aircraft that are in the simulator or being removed; with updateAverage
// (and WEEK off) the window's average parked hours of the statics are refreshed too.
std::int64_t gf_countStatics(bool updateAverage);

// The live aircraft parked at a stand in the simulator; with updateAverage the window's average
// parked hours of the live parked aircraft are refreshed too.
std::int64_t gf_countLiveParked(bool updateAverage);

}  // namespace zeb
