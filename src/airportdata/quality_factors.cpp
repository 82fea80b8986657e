/*
 * Rates from 0 to 100 how much is known of the stands' real and soft use. Each stand gets one
 * score per group from its options. The weighted averages of these scores are then scaled and
 * clamped.
 */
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

// A stand's scores for its real and its soft options; 0 for a group without options.
struct GroupScores {
    double real = 0;
    double soft = 0;
};

GroupScores lf_groupScores(const Stand& s) {
    std::size_t n[2] = {0, 0}, p[2] = {0, 0};
    std::bitset<8> days[2];
    HalfHours slots[2];
    for (const ParkPosOption& o : s.options) {
        if (o.serial == 0)
            continue;
        // An option whose real is neither 0 nor 1 counts in neither group.
        const int g = o.real == 1 ? 1 : (o.real == 0 ? 0 : -1);
        if (g < 0)
            continue;
        ++n[g];
        if (o.day >= 1 && o.day <= 7)
            days[g].set(o.day);
        slots[g] |= o.halfHours;
        // Unlike slots, this counts a half-hour again for each option that has it.
        p[g] += o.halfHours.count();
    }
    const auto score = [&](int g) {
        if (n[g] == 0)
            return 0.0;
        // One option on one weekday with 4 half-hours gives 20 + 10000 + 100 + 50 + 8 = 10178,
        // which lf_factor turns into 64. The largest score, 16500, would give 103, hence the clamp
        // there.
        return static_cast<double>(std::min<std::size_t>(20 * n[g], 4000)) + 10000 +
               100.0 * static_cast<double>(days[g].count()) + 12.5 * static_cast<double>(slots[g].count()) +
               2.0 * static_cast<double>(std::min<std::size_t>(p[g], 600));
    };
    return {score(1), score(0)};
}

std::int32_t lf_factor(double sum, double weights) {
    const double value = std::round(sum / weights * 0.00625);
    return static_cast<std::int32_t>(std::clamp(value, 0.0, 100.0));
}

}  // namespace

QualityFactors gf_qualityFactor(const std::vector<Stand>& stands) {
    // An empty list also ends here, so the weights are never zero when lf_factor divides by them.
    const bool anyOption = std::any_of(stands.begin(), stands.end(), [](const Stand& s) { return !s.options.empty(); });
    if (!anyOption)
        return {-1, -1};
    double weights = 0, real = 0, soft = 0;
    for (const Stand& s : stands) {
        const double w = lf_standWeight(s);
        weights += w;
        const GroupScores scores = lf_groupScores(s);
        real += w * scores.real;
        soft += w * scores.soft;
    }
    return {lf_factor(real, weights), lf_factor(soft, weights)};
}

QualityFactors gf_qualityFactor() {
    return gf_qualityFactor(standList);
}

}  // namespace zeb
