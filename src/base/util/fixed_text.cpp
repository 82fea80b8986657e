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

// Writes v's digits; may write up to 10 characters whatever their count. The word store assumes
// the bytes of a word in memory from its lowest up, as on every machine the program runs on.
inline char* lf_writeInteger(char* at, std::uint32_t v) {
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

template <int Decimals>
constexpr std::uint32_t intScale = [] {
    std::uint32_t s = 1;
    for (int i = 0; i < Decimals; ++i)
        s *= 10;
    return s;
}();

// Writes the sign, n / 10^Decimals and, with decimals, the point and the decimals of n % 10^Decimals
// (n at most 10^15).
template <int Decimals>
inline char* lf_writeScaled(char* at, bool negative, std::uint64_t n) {
    const std::uint64_t whole = n / intScale<Decimals>;
    *at = '-';
    at += negative ? 1 : 0;
    at = lf_writeInteger(at, static_cast<std::uint32_t>(whole));
    if constexpr (Decimals > 0) {
        *at++ = '.';
        auto decimals = static_cast<std::uint32_t>(n - whole * intScale<Decimals>);
        char* d = at + Decimals;
        for (int i = 0; i < Decimals / 2; ++i) {
            d -= 2;
            std::memcpy(d, &digitPairs[2 * (decimals % 100)], 2);
            decimals /= 100;
        }
        if constexpr (Decimals % 2 == 1)
            *--d = static_cast<char>('0' + decimals);
        at += Decimals;
    }
    return at;
}

// The value written the exact way, apart from the quick way's code.
template <int Decimals>
[[gnu::noinline]] char* lf_writeExactly(char* at, double value) {
    return lf_writeScaled<Decimals>(at, std::signbit(value), lf_scaledRounded(std::fabs(value), Decimals));
}

}  // namespace

template <int Decimals>
char* gf_writeFixed(char* at, double value) {
    static_assert(Decimals >= 0 && Decimals <= 6);
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e9))
        return nullptr;
    // The product p rounded to double is below 1e15 < 2^52, so the half h between its integer
    // neighbours is a double too, and rounding keeps order: the exact product lies on the side of
    // h that p lies on, unless p is h itself. Only then does the exact way decide.
    const double p = magnitude * intScale<Decimals>;
    const auto whole = static_cast<std::int64_t>(p);
    const double fraction = p - static_cast<double>(whole);  // exact: whole holds p's leading bits
    if (fraction == 0.5)
        return lf_writeExactly<Decimals>(at, value);
    // No branch on the side: either side is as likely.
    return lf_writeScaled<Decimals>(at, std::signbit(value),
                                    static_cast<std::uint64_t>(whole) + static_cast<std::uint64_t>(fraction > 0.5));
}

template char* gf_writeFixed<0>(char*, double);
template char* gf_writeFixed<1>(char*, double);
template char* gf_writeFixed<2>(char*, double);
template char* gf_writeFixed<3>(char*, double);
template char* gf_writeFixed<4>(char*, double);
template char* gf_writeFixed<5>(char*, double);
template char* gf_writeFixed<6>(char*, double);

char* gf_writeFixed(char* at, double value, int decimals) {
    switch (std::clamp(decimals, 0, 6)) {
        case 0:
            return gf_writeFixed<0>(at, value);
        case 1:
            return gf_writeFixed<1>(at, value);
        case 2:
            return gf_writeFixed<2>(at, value);
        case 3:
            return gf_writeFixed<3>(at, value);
        case 4:
            return gf_writeFixed<4>(at, value);
        case 5:
            return gf_writeFixed<5>(at, value);
        default:
            return gf_writeFixed<6>(at, value);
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
