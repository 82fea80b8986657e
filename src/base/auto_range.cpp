/*
 * Picks the lateral range from the flight situation and applies it. gf_autoRange fetches the
 * situation through a replaceable function pointer and lets gf_autoRangeFor choose the range. The
 * previous value is kept so that the edit field is redrawn only on a change.
 */
#include "base/auto_range.h"

#include <cmath>

#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/parameters_xml.h"

namespace zeb {

std::atomic<bool> autoRange10{false};
std::atomic<int> manualLateralRange{40};
AutoRangeSituation (*autoRangeSituation)() = [] { return AutoRangeSituation{}; };

int gf_autoRangeFor(bool onGround, double altitudeFt, double aboveHeightFt, double airportHeightFt, double distNm) {
    if (onGround)
        return 10;
    if (altitudeFt > aboveHeightFt)
        return 100;
    if (altitudeFt > airportHeightFt)
        return 40;
    const double d = distNm < 0 ? 10000.0 : distNm;
    if (d <= 7)
        return 10;
    // Joins both neighbouring bands without a jump: 7.4 nm gives 7 + 3 = 10, and 36.6 nm gives 37
    // + 3 = 40.
    if (d < 37)
        return static_cast<int>(std::round(d)) + 3;
    return 40;
}

void gf_autoRange() {
    const int previous = LATERAL_RANGE.value;
    const AutoRangeSituation now = autoRangeSituation();
    const double dist = now.parkAirport ? gf_distanceNm(now.user, *now.parkAirport) : -1.0;
    const int r =
        gf_autoRangeFor(now.onGround, now.altitudeFt, AUTO_RANGE_ABOVE_HEIGHT.value, AIRPORT_HEIGHT.value, dist);
    gf_setLateralRange(r);
    if (LATERAL_RANGE.value != previous)
        gf_refreshIntEdit(LATERAL_RANGE);
    autoRange10.store(AUTO_RANGE.value && r == 10);
}

}  // namespace zeb
