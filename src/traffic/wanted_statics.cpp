/*
 * Works out how many static aircraft are wanted from the stand count and a percentage, caps the
 * number and stores it for the window.
 */
#include <algorithm>
#include <cmath>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/window_status.h"
#include "traffic/traffic_intake.h"

namespace zeb {

std::int64_t lastWantedStatics = 0;

std::int64_t lf_wantedStatics() {
    const int custom = CUSTOM_PARKING_PERCENTAGE.value;
    const std::int64_t p = custom >= 0 ? custom : parking_percentage.value.load();
    const auto n = static_cast<std::int64_t>(standList.size());
    std::int64_t wanted = 0;
    // Keeps one aircraft at tiny airports: 2 stands at 20 percent would round 0.4 down to 0.
    if (n <= 1 || (n <= 3 && p < 50))
        wanted = 1;
    else
        wanted = std::llround(static_cast<double>(n) * static_cast<double>(p) / 100.0);
    std::int64_t shown = p;
    if (const int maxPark = CUSTOM_MAX_PARK.value; maxPark != -1) {
        wanted = std::min<std::int64_t>(wanted, maxPark);
        // The percentage follows the cap: 40 stands at 50 percent want 20, a cap of 10 shows 25.
        // The n == 0 test avoids a division by zero.
        shown = n == 0 ? 0 : std::llround(static_cast<double>(wanted) * 100.0 / static_cast<double>(n));
    }
    lastWantedStatics = wanted;
    mainWindow.maxParkCount.store(static_cast<int>(wanted), std::memory_order_relaxed);
    mainWindow.maxParkPercent.store(static_cast<int>(shown), std::memory_order_relaxed);
    gf_invalidateRegion(WindowRegion::ParkBand);
    return wanted;
}

}  // namespace zeb
