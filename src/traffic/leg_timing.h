#pragma once
// The arithmetic of one leg shared by the ground and air motion: its duration in ticks and the
// longitude difference across the 180th meridian; and a quick test of two positions being far
// apart.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/util/geodesy.h"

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

// True only when the great-circle distance between a and b (gf_distanceNm) surely exceeds nm,
// found without trigonometry of b: a scan over the traffic skips the far aircraft at the cost
// of a few multiplications. cosLatA is cos(a.lat). False whenever in doubt (a value that is no
// number, a latitude beyond a pole, a reach of a quarter of the earth or more).
inline bool gf_surelyFartherThan(GeoPos a, double cosLatA, GeoPos b, double nm) {
    // gf_distanceNm is D asin(sqrt(h)) with h = sin^2(dLat / 2) + cos(latA) cos(latB) sin^2(dLon / 2),
    // so it exceeds nm when h exceeds sin^2(nm / D). Below a quarter turn |sin x| >= 2|x| / pi,
    // and cos(latB) >= cos(latA) - |dLat|.
    const double reach = nm / earthDiameterNm;
    if (!(reach >= 0 && reach < 0.5 * std::numbers::pi) || !(cosLatA >= 0) || !(std::fabs(a.lat) <= 90) ||
        !(std::fabs(b.lat) <= 90))
        return false;
    const double halfLat = std::fabs(a.lat - b.lat) * 0.5 * degToRad;
    double dLon = std::fabs(a.lon - b.lon);
    if (dLon > 180)
        dLon = std::fabs(std::remainder(dLon, 360.0));
    const double halfLon = dLon * 0.5 * degToRad;
    const double k = 2 / std::numbers::pi;
    const double sinLat = k * halfLat, sinLon = k * halfLon;
    const double h = sinLat * sinLat + cosLatA * std::max(0.0, cosLatA - 2 * halfLat) * sinLon * sinLon;
    const double limit = std::sin(reach);
    return h > limit * limit * (1 + 1e-9) + 1e-300;
}

}  // namespace zeb
