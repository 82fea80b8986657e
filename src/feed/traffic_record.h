#pragma once
// The records in which one aircraft report travels from the traffic reader to the traffic
// manager: one position report, and the aircraft's identity (models/ac_identity.h) and the
// report together as queued.
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "models/ac_identity.h"

namespace zeb {

// An optional double in 8 bytes, with the part of std::optional's interface the reports use: a
// track of 200 reports holds two of them per report. Empty is one signalling-NaN bit pattern,
// which no arithmetic produces, so every double, a NaN too, can be held.
class CompactOptional {
  public:
    constexpr CompactOptional() = default;
    constexpr CompactOptional(std::nullopt_t) {}
    constexpr CompactOptional(double v) : bits_(std::bit_cast<std::uint64_t>(v)) {}
    constexpr CompactOptional& operator=(std::nullopt_t) {
        bits_ = kEmpty;
        return *this;
    }
    constexpr CompactOptional& operator=(double v) {
        bits_ = std::bit_cast<std::uint64_t>(v);
        return *this;
    }
    constexpr bool has_value() const { return bits_ != kEmpty; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr void reset() { bits_ = kEmpty; }
    // Like std::optional's operator*, only for a held value.
    constexpr double operator*() const { return std::bit_cast<double>(bits_); }
    constexpr double value_or(double otherwise) const { return has_value() ? **this : otherwise; }
    constexpr operator std::optional<double>() const {
        return has_value() ? std::optional<double>(**this) : std::nullopt;
    }

  private:
    static constexpr std::uint64_t kEmpty = 0x7ff4'dead'beef'0001;
    std::uint64_t bits_ = kEmpty;
};

// One position report.
struct PosReport {
    double lat = 0;                // degrees
    double lon = 0;                // degrees
    CompactOptional roll;          // bank, radians (the feed's roll with its sign inverted)
    CompactOptional trueHeading;   // radians, 0 < heading <= 2 pi
    double altitude = 0;           // feet; exactly 0 means on the ground
    double groundSpeed = 0;        // knots
    double track = 0;              // degrees
    double verticalSpeed = 0;      // feet per minute
    double tas = 0;                // true airspeed, knots
    std::int32_t dueTick = 0;      // AI tick at which the report is due
    bool airborne = false;         // altitude is not 0
    bool stopped = false;          // set by the traffic manager for a repeated position
    bool headingFromAdsb = false;  // trueHeading came from an ADS-B report
};
static_assert(sizeof(PosReport) == 80, "a report of a track takes 80 bytes");

// One accepted aircraft report as queued for the traffic manager.
struct TrafficRecord : AcIdentity {
    PosReport pos;
    double timeStamp = 0;     // the feed's time stamp, epoch seconds
    std::uint32_t hexid = 0;  // the aircraft's number, always above 10000
};

}  // namespace zeb
