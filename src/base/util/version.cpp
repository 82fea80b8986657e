#include "base/util/version.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <re2/re2.h>

namespace zeb {

namespace {
// A JSON member as an int: integers unchanged, floating-point numbers cut toward zero, booleans
// 1 or 0; anything else, or a value outside the int range, raises.
std::int32_t lf_jsonInt(const nlohmann::json& value) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi))
            throw std::out_of_range("version number too large");
        return static_cast<std::int32_t>(u);
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < lo || i > hi)
            throw std::out_of_range("version number too large");
        return static_cast<std::int32_t>(i);
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        if (!(d >= lo && d <= hi))
            throw std::out_of_range("version number too large");
        return static_cast<std::int32_t>(d);
    }
    throw std::invalid_argument("version member is not a number");
}
}  // namespace

Version::Version(const std::string& text) {
    if (text.empty())
        return;
    try {
        // Three numbers, each followed by any one byte but a line end: "10.9.8", also "10-9-8".
        // The groups take as many digits as they can from the left. RE2 matches in linear time,
        // whatever the text; Latin-1 makes every byte one character.
        static const RE2 pattern(R"((\d+)[^\n\r](\d+)[^\n\r](\d+))", [] {
            RE2::Options options;
            options.set_encoding(RE2::Options::EncodingLatin1);
            options.set_log_errors(false);
            return options;
        }());
        std::string a, b, c;
        if (RE2::FullMatch(text, pattern, &a, &b, &c)) {
            major = std::stoi(a);
            minor = std::stoi(b);
            patch = std::stoi(c);
            return;
        }
        const nlohmann::json j = nlohmann::json::parse(text);
        major = lf_jsonInt(j.at("major"));
        minor = lf_jsonInt(j.at("minor"));
        patch = lf_jsonInt(j.at("patch"));
    } catch (const std::exception&) {
        // Not a version: the fields read so far stay, the rest are 0.
    }
}

std::string Version::text() const {
    return fmt::format("{}.{}.{}", major, minor, patch);
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    if (auto c = u(a.major) <=> u(b.major); c != 0)
        return c;
    if (auto c = u(a.minor) <=> u(b.minor); c != 0)
        return c;
    return u(a.patch) <=> u(b.patch);
}

const Version& programVersion() {
    static const Version version{std::string(programVersionText)};
    return version;
}

}  // namespace zeb
