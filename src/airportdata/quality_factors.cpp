#include "airportdata/quality_factors.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "airportdata/stand_list.h"

namespace zeb {

namespace {

// Every stand of realistic size (far below a nautical mile) weighs the same.
double lf_standWeight(const Stand& s) {
    if (s.radius <= 7)
        return 0.3;
    return s.radius <= 10 ? 1.5 : 1.0;
}

// A stand's score for the options of one group (real or soft); 0 without such options.
double lf_groupScore(const Stand& s, std::uint32_t real) {
    std::size_t n = 0;
    std::bitset<8> days;
    HalfHours slots;
    std::size_t p = 0;
    for (const ParkPosOption& o : s.options) {
        if (o.serial == 0 || o.real != real)
            continue;
        ++n;
        if (o.day >= 1 && o.day <= 7)
            days.set(o.day);
        slots |= o.halfHours;
        p += o.halfHours.count();
    }
    if (n == 0)
        return 0;
    return static_cast<double>(std::min<std::size_t>(20 * n, 4000)) + 10000 +
           100.0 * static_cast<double>(days.count()) + 12.5 * static_cast<double>(slots.count()) +
           2.0 * static_cast<double>(std::min<std::size_t>(p, 600));
}

std::int32_t lf_factor(double sum, double weights) {
    const double value = std::round(sum / weights * 0.00625);
    return static_cast<std::int32_t>(std::clamp(value, 0.0, 100.0));
}

}  // namespace

QualityFactors gf_qualityFactor(const std::vector<Stand>& stands) {
    const bool anyOption = std::any_of(stands.begin(), stands.end(), [](const Stand& s) { return !s.options.empty(); });
    if (!anyOption)
        return {-1, -1};
    double weights = 0, real = 0, soft = 0;
    for (const Stand& s : stands) {
        const double w = lf_standWeight(s);
        weights += w;
        real += w * lf_groupScore(s, 1);
        soft += w * lf_groupScore(s, 0);
    }
    return {lf_factor(real, weights), lf_factor(soft, weights)};
}

QualityFactors gf_qualityFactor() {
    return gf_qualityFactor(standList);
}

}  // namespace zeb
