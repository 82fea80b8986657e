#pragma once
// The arithmetic of one leg shared by the ground and air motion: its duration in ticks and the
// longitude difference across the 180th meridian.
#include <cmath>
#include <cstdint>

namespace zeb {

// The longest leg, in ticks (about 124 days): a longer computed duration is cut to it, so that
// a tiny leg speed never overflows a tick count.
inline constexpr std::int32_t maxLegTicks = 1 << 30;
// The shortest leg, in ticks.
inline constexpr std::int32_t minLegTicks = 25;

// A computed leg duration, rounded, at least 25 and at most maxLegTicks; a duration that is no
// number counts as the shortest leg, an infinite one as the longest.
inline std::int32_t gf_legTicks(double ticks) {
    if (std::isnan(ticks))
        return minLegTicks;
    const double r = std::round(ticks);
    if (r >= maxLegTicks)
        return maxLegTicks;
    if (r <= minLegTicks)
        return minLegTicks;
    return static_cast<std::int32_t>(r);
}
// The duration of a leg of that length at that speed: distance x 360000 / speed, as above.
inline std::int32_t gf_legTicks(double distanceNm, double speedKt) {
    return gf_legTicks(distanceNm * 360000.0 / speedKt);
}

// to - from in degrees of longitude, wrapped into (-180, 180]: a leg across the 180th meridian
// goes the short way.
inline double gf_lonDiff(double from, double to) {
    double d = to - from;
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}

}  // namespace zeb
