#pragma once
// Three-part version numbers: of the program itself, of the airport data package and of the files
// on the download server. 0.0.0 stands for "no version".
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeb {

struct Version {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;

    constexpr Version() = default;
    constexpr Version(std::int32_t ma, std::int32_t mi, std::int32_t pa) : major(ma), minor(mi), patch(pa) {}
    // Reads "major.minor.patch" (any single character between the numbers) or a JSON object with
    // "major", "minor" and "patch". Never raises: whatever cannot be read stays 0, the fields
    // read before a failure keep their values.
    explicit Version(const std::string& text);

    // "major.minor.patch".
    std::string text() const;

    friend bool operator==(const Version&, const Version&) = default;
    // Field by field, each compared as an unsigned 32-bit number.
    friend std::strong_ordering operator<=>(const Version& a, const Version& b);
};

// The program's name and its own version, 10.9.8.
inline constexpr std::string_view programName = "Dorvantine";
inline constexpr std::string_view programVersionText = "10.9.8";
const Version& programVersion();

}  // namespace zeb
