#include "airportdata/xml_text.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zeb {

namespace {

// Texts this short cannot overflow or underflow a float or a double.
constexpr std::size_t plainLimit = 24;

// The end of a plain decimal ("-"? digits ("." digits)?) that makes up the whole text, or
// nullptr for any other text.
const char* lf_plainDecimalEnd(const char* text) {
    const char* p = text + (*text == '-');
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits)
        return nullptr;
    if (*p == '.') {
        const char* fraction = ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (p == fraction)
            return nullptr;
    }
    if (*p != '\0' || static_cast<std::size_t>(p - text) > plainLimit)
        return nullptr;
    return p;
}

// The powers of ten a double (up to 1e22) and a float (up to 1e10) hold exactly.
constexpr double doublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr float floatPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

template <typename T>
struct Exact;
template <>
struct Exact<double> {
    static constexpr std::uint64_t mantissa = std::uint64_t{1} << 53;
    static constexpr const double* powers = doublePowers;
    static constexpr int maxPower = 22;
};
template <>
struct Exact<float> {
    static constexpr std::uint64_t mantissa = std::uint64_t{1} << 24;
    static constexpr const float* powers = floatPowers;
    static constexpr int maxPower = 10;
};

// The plain decimal's value, correctly rounded as strtod and strtof round it; false when the
// text is not a plain decimal. Digits that fit the type's mantissa with a fraction of few digits
// give an exact integer divided by an exact power of ten: one rounding, the correct one.
template <typename T>
bool lf_plainValue(const char* text, T& value) {
    const char* p = text + (*text == '-');
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    for (; *p >= '0' && *p <= '9' && count < 19; ++p, ++count)
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    if (count > 0 && count < 19 && *p == '.') {
        const char* start = ++p;
        for (; *p >= '0' && *p <= '9' && count < 19; ++p, ++count)
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        fraction = static_cast<int>(p - start);
        if (fraction == 0)
            return false;
    }
    if (count > 0 && *p == '\0' && digits <= Exact<T>::mantissa && fraction <= Exact<T>::maxPower) {
        value = static_cast<T>(digits) / Exact<T>::powers[fraction];
        value = *text == '-' ? -value : value;
        return true;
    }
    const char* end = lf_plainDecimalEnd(text);
    if (!end)
        return false;
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

double lf_textToDouble(const char* text) {
    double value = 0;
    return lf_plainValue(text, value) ? value : std::strtod(text, nullptr);
}

double lf_stod(const char* text) {
    double value = 0;
    return lf_plainValue(text, value) ? value : std::stod(std::string(text));
}

float lf_stof(const char* text) {
    float value = 0;
    return lf_plainValue(text, value) ? value : std::stof(std::string(text));
}

}  // namespace zeb
