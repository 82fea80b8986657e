#pragma once
// The records in which one aircraft report travels from the traffic reader to the traffic
// manager: one position report, and the aircraft's identity (models/ac_identity.h) and the
// report together as queued.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "models/ac_identity.h"

namespace zeb {

// One position report.
struct PosReport {
    double lat = 0;                     // degrees
    double lon = 0;                     // degrees
    std::optional<double> roll;         // bank, radians (the feed's roll with its sign inverted)
    std::optional<double> trueHeading;  // radians, 0 < heading <= 2 pi
    double altitude = 0;                // feet; exactly 0 means on the ground
    double groundSpeed = 0;             // knots
    double track = 0;                   // degrees
    double verticalSpeed = 0;           // feet per minute
    double tas = 0;                     // true airspeed, knots
    std::int32_t dueTick = 0;           // AI tick at which the report is due
    bool airborne = false;              // altitude is not 0
    bool stopped = false;               // set by the traffic manager for a repeated position
    bool headingFromAdsb = false;       // trueHeading came from an ADS-B report
};

// One accepted aircraft report as queued for the traffic manager.
struct TrafficRecord : AcIdentity {
    PosReport pos;
    double timeStamp = 0;     // the feed's time stamp, epoch seconds
    std::uint32_t hexid = 0;  // the aircraft's number, always above 10000
};

}  // namespace zeb
