#include "base/util/version.h"

#include <cmath>
#include <limits>
#include <regex>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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
        static const std::regex pattern(R"((\d+).(\d+).(\d+))", std::regex::ECMAScript);
        std::smatch m;
        if (std::regex_match(text, m, pattern)) {
            major = std::stoi(m[1].str());
            minor = std::stoi(m[2].str());
            patch = std::stoi(m[3].str());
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
