#include "base/util/fixed_text.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace zeb;

namespace {

std::string fixed(double v, int decimals, bool upper = false) {
    std::string out = "x";
    gf_appendFixed(out, v, decimals, upper);
    return out.substr(1);
}

// Byte for byte the format's own text: ties of the exact binary value go to even, values just
// beside a tie go their way, signs (-0 included), carries into the integer part, and values the
// format itself writes (not finite, too large).
TEST(FixedText, MatchesTheFormatExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {0.0,
                                        -0.0,
                                        0.25,
                                        0.35,
                                        0.45,
                                        2.5,
                                        3.5,
                                        -0.05,
                                        0.0000005,
                                        0.0000015,
                                        0.0000025,
                                        std::nextafter(0.25, 1.0),
                                        std::nextafter(0.25, 0.0),
                                        9.99995,
                                        99999.99999951,
                                        179.9999995,
                                        -180.0,
                                        52.3000001,
                                        1e-300,
                                        999999999.9,
                                        1e9,
                                        1e300,
                                        inf,
                                        -inf,
                                        std::nan("")};
    for (const double v : values)
        for (int d = 0; d <= 6; ++d) {
            EXPECT_EQ(fixed(v, d), fmt::format("{:.{}f}", v, d)) << v << " " << d;
            EXPECT_EQ(fixed(v, d, true), fmt::format("{:.{}F}", v, d)) << v << " " << d;
        }
    // Values as the park files hold them: coordinates, headings and radii, and halves of the
    // last decimal.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> degrees(-360, 360);
    for (int i = 0; i < 200000; ++i) {
        const double v = degrees(random);
        const double half = (std::round(v * 1e5) + 0.5) / 1e5;
        for (const double x : {v, half, std::nextafter(half, 0.0)}) {
            ASSERT_EQ(fixed(x, 6), fmt::format("{:.6f}", x)) << x;
            ASSERT_EQ(fixed(x, 1), fmt::format("{:.1f}", x)) << x;
        }
    }
}

// The quick way rounds the product taken in double and leaves values near a half of the last
// decimal to the exact way: exact binary ties ((2j + 1) / 2^(d + 1) at d decimals), the doubles
// nearest a decimal half and their neighbours, at every magnitude up to the quick way's limit,
// both signs; the carries at powers of ten; and a large random set across all magnitudes.
TEST(FixedText, QuickWayIsExactAtTiesLimitsAndEverywhere) {
    std::vector<double> values;
    const auto withNeighbours = [&](double v) {
        double below = v, above = v;
        for (int step = 0; step < 3; ++step) {
            values.insert(values.end(), {below, above, -below, -above});
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1e300);
        }
    };
    std::mt19937_64 random(16);
    for (int d = 0; d <= 6; ++d) {
        const double scale = std::pow(10.0, d);
        for (double top = 1; top <= 1e9; top *= 10) {
            std::uniform_real_distribution<double> below(0, top);
            for (int i = 0; i < 40; ++i) {
                const double j = std::floor(below(random) * std::ldexp(1.0, d));
                withNeighbours(std::ldexp(2 * j + 1, -(d + 1)));
                withNeighbours((std::floor(below(random) * scale) + 0.5) / scale);
            }
            withNeighbours(top);
            withNeighbours(top - 0.5 / scale);
        }
    }
    withNeighbours(999999999.5);
    withNeighbours(std::nextafter(1e9, 0.0));
    for (const double v : values)
        for (int d = 0; d <= 6; ++d)
            ASSERT_EQ(fixed(v, d), fmt::format("{:.{}f}", v, d)) << fmt::format("{:.17g} {}", v, d);

    std::uniform_real_distribution<double> exponent(-8, 9.2);
    std::uniform_int_distribution<int> decimals(0, 6);
    for (int i = 0; i < 400000; ++i) {
        const double v = std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1);
        const int d = decimals(random);
        ASSERT_EQ(fixed(v, d), fmt::format("{:.{}f}", v, d)) << fmt::format("{:.17g} {}", v, d);
    }

    // What the quick way leaves to the format is said, and nothing written.
    char text[fixedTextRoom] = "x";
    for (const double v : {1e9, -1e9, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(gf_writeFixed(text, v, 1), nullptr) << v;
    EXPECT_EQ(text[0], 'x');
}

}  // namespace
