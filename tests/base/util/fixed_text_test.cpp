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

}  // namespace
