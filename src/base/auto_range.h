#pragma once
// The automatic lateral range.
// (First version: the flag that the traffic reader reads, and the range kept while AUTO_RANGE is
// on; the choice of the range itself is not built yet.)
#include <atomic>

namespace zeb {

// AUTO_RANGE is on and the range chosen is the 10 nm range near the park airport; the traffic
// reader then drops airborne aircraft more than 3000 ft above the park airport.
extern std::atomic<bool> autoRange10;

// The LATERAL_RANGE the user set, kept while AUTO_RANGE chooses the range. 40 until set.
extern int manualLateralRange;

// With AUTO_RANGE on, chooses the lateral range; sets autoRange10 exactly when AUTO_RANGE is on
// and the range is 10 nm. (First version: leaves the range as it is and only sets the flag.)
void gf_autoRange();

}  // namespace zeb
