#pragma once
// The automatic lateral range.
// (First version: only the flag that the traffic reader reads.)
#include <atomic>

namespace zeb {

// AUTO_RANGE is on and the range chosen is the 10 nm range near the park airport; the traffic
// reader then drops airborne aircraft more than 3000 ft above the park airport.
extern std::atomic<bool> autoRange10;

}  // namespace zeb
