#include "base/util/fixed_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

namespace zeb {

namespace {

constexpr std::array<double, 7> scales = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

// "00" "01" ... "99": two digits at a time.
constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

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

// The same for a magnitude below 1e9, the quick way where it is exact. The product p rounded to
// double is below 1e15 < 2^52, so the half h between its integer neighbours is a double too, and
// rounding keeps order: the exact product lies on the side of h that p lies on, unless p is h
// itself. Only then does the exact way above decide.
std::uint64_t lf_rounded(double magnitude, int decimals) {
    const double p = magnitude * scales[static_cast<std::size_t>(decimals)];
    const auto whole = static_cast<std::int64_t>(p);
    const double fraction = p - static_cast<double>(whole);  // exact: whole holds p's leading bits
    if (fraction != 0.5)                                     // no branch on the side: either side is as likely
        return static_cast<std::uint64_t>(whole) + static_cast<std::uint64_t>(fraction > 0.5);
    return lf_scaledRounded(magnitude, decimals);
}

// Writes v's digits; may write up to 10 characters whatever their count. The word store assumes
// the bytes of a word in memory from its lowest up, as on every machine the program runs on.
char* lf_writeInteger(char* at, std::uint32_t v) {
    if (v < 1000) {  // the usual number of degrees or metres: without a branch on the digit count
        const auto digits = static_cast<unsigned>(1 + (v >= 10) + (v >= 100));
        std::uint16_t pair;
        std::memcpy(&pair, &digitPairs[2 * (v % 100)], 2);
        // The three digits in one word, the first in its lowest byte, the leading zeros shifted
        // out; one store.
        const std::uint32_t word =
            (static_cast<std::uint32_t>('0' + v / 100) | std::uint32_t{pair} << 8) >> (8 * (3 - digits));
        std::memcpy(at, &word, 4);
        return at + digits;
    }
    const int digits =
        4 + (v >= 10000) + (v >= 100000) + (v >= 1000000) + (v >= 10000000) + (v >= 100000000) + (v >= 1000000000);
    char* p = at + digits;
    while (v >= 100) {
        p -= 2;
        std::memcpy(p, &digitPairs[2 * (v % 100)], 2);
        v /= 100;
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, &digitPairs[2 * v], 2);
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return at + digits;
}

// Writes n / 10^N, and with N > 0 the point and the N decimals of n % 10^N.
template <int N>
char* lf_writeScaled(char* at, std::uint64_t n) {
    constexpr std::uint64_t scale = [] {
        std::uint64_t s = 1;
        for (int i = 0; i < N; ++i)
            s *= 10;
        return s;
    }();
    at = lf_writeInteger(at, static_cast<std::uint32_t>(n / scale));
    if constexpr (N > 0) {
        *at++ = '.';
        auto fraction = static_cast<std::uint32_t>(n % scale);
        char* p = at + N;
        for (int i = 0; i < N / 2; ++i) {
            p -= 2;
            std::memcpy(p, &digitPairs[2 * (fraction % 100)], 2);
            fraction /= 100;
        }
        if constexpr (N % 2 == 1)
            *--p = static_cast<char>('0' + fraction);
        at += N;
    }
    return at;
}

}  // namespace

char* gf_writeFixed(char* at, double value, int decimals) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e9))
        return nullptr;
    decimals = std::clamp(decimals, 0, 6);
    const std::uint64_t n = lf_rounded(magnitude, decimals);  // at most 10^15: its whole part fits 32 bits
    *at = '-';
    at += std::signbit(value) ? 1 : 0;
    switch (decimals) {
        case 0:
            return lf_writeScaled<0>(at, n);
        case 1:
            return lf_writeScaled<1>(at, n);
        case 2:
            return lf_writeScaled<2>(at, n);
        case 3:
            return lf_writeScaled<3>(at, n);
        case 4:
            return lf_writeScaled<4>(at, n);
        case 5:
            return lf_writeScaled<5>(at, n);
        default:
            return lf_writeScaled<6>(at, n);
    }
}

void gf_appendFixed(std::string& out, double value, int decimals, bool upper) {
    decimals = std::clamp(decimals, 0, 6);
    char text[fixedTextRoom];
    if (const char* end = gf_writeFixed(text, value, decimals)) {
        out.append(text, static_cast<std::size_t>(end - text));
        return;
    }
    // Not finite, or more digits than the quick way holds.
    if (upper)
        fmt::format_to(std::back_inserter(out), "{:.{}F}", value, decimals);
    else
        fmt::format_to(std::back_inserter(out), "{:.{}f}", value, decimals);
}

}  // namespace zeb
