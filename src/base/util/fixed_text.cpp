#include "base/util/fixed_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include <fmt/format.h>

namespace zeb {

namespace {

constexpr std::array<double, 7> scales = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
constexpr std::array<std::uint64_t, 7> intScales = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The magnitude times 10^decimals rounded to the nearest integer, ties to even. The product is
// held exactly as p + error (a fused multiply-add gives the error), so the rounding is that of
// the exact value, as the format's own.
std::uint64_t lf_scaledRounded(double magnitude, int decimals) {
    const double scale = scales[static_cast<std::size_t>(decimals)];
    const double p = magnitude * scale;
    const double error = std::fma(magnitude, scale, -p);
    const double whole = std::floor(p);
    // Exact: p - whole is p's fraction, and near one half the subtraction of 0.5 loses nothing;
    // the sign of the rounded sum is the sign of the exact one.
    const double above = ((p - whole) - 0.5) + error;
    auto n = static_cast<std::uint64_t>(whole);
    if (above > 0 || (above == 0 && n % 2 == 1))
        ++n;
    return n;
}

}  // namespace

void gf_appendFixed(std::string& out, double value, int decimals, bool upper) {
    decimals = std::clamp(decimals, 0, 6);
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e9)) {  // not finite, or more digits than the fast way holds
        if (upper)
            fmt::format_to(std::back_inserter(out), "{:.{}F}", value, decimals);
        else
            fmt::format_to(std::back_inserter(out), "{:.{}f}", value, decimals);
        return;
    }
    const std::uint64_t n = lf_scaledRounded(magnitude, decimals);
    const std::uint64_t scale = intScales[static_cast<std::size_t>(decimals)];
    char text[32];
    char* end = text;
    if (std::signbit(value))
        *end++ = '-';
    end = std::to_chars(end, text + sizeof text, n / scale).ptr;
    if (decimals > 0) {
        *end++ = '.';
        std::uint64_t fraction = n % scale;
        for (int i = decimals - 1; i >= 0; --i) {
            end[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        end += decimals;
    }
    out.append(text, static_cast<std::size_t>(end - text));
}

}  // namespace zeb
