#pragma once
// The records in which one aircraft report travels from the traffic reader to the traffic
// manager: the aircraft's identity, one position report, and the two together as queued.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

// The identity texts of one aircraft (UTF-8 as received).
struct AcIdentity {
    std::string opr;          // operator (airline) code; empty in every TrafficRecord
    std::string type;         // aircraft type designator; 1..4 characters in a queued record
    std::string origin;       // origin airport code
    std::string destination;  // destination airport code
    std::string callsign;
    std::string callsign1;           // first callsign of the stand visit (set by the traffic manager)
    std::string callsign2;           // second, coupled callsign of the stand visit
    std::string registration;        // at most 12 characters
    bool coupledCsSearched = false;  // the coupled-callsign search has run for this aircraft

    // True unless the emitter category or the type marks a glider, balloon, ultralight,
    // parachute, ship, surface vehicle or an unknown type (traffic the program does not show).
    bool isWantedAircraft(std::string_view category) const;

    // The texts of the per-aircraft log lines and keys (built in models/aircraft_identity.cpp).
    // A width pads on the right with blanks and never cuts a longer text.
    std::string oprTypeText() const;       // "{:3} {:4}" of operator and type
    std::string routeText() const;         // "{:3}->{:3}" of origin and destination, or 8 blanks
    std::string csText() const;            // "{:8}" of the callsign
    std::string csRegRouteText() const;    // csText, registration as "{:8}", routeText
    std::string acText() const;            // csRegRouteText, oprTypeText
    std::string csRegOprTypeText() const;  // csText, " {} {}" of registration and oprTypeText
    std::string oprTypeRegText() const;    // oprTypeText, a blank, registration (the unmatched key)
    // Not empty, not "@@@@@@@@" and at most 8 characters.
    bool isCsUsable() const;
};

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
