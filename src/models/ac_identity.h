#pragma once
// The identity of one aircraft: the texts that the feed reads, the livery matcher compares and
// the traffic manager keeps with every aircraft.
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
    // Built in feed/traffic_reader.cpp, whose filter is its one user.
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

}  // namespace zeb
