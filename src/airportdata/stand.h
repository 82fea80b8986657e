#pragma once
// The stands of an airport and their weekly use.
//
// A Stand is one parking position: a named circle on the ground with a heading, a few kind flags
// and the options (ParkPosOption) that say which aircraft stood there on which weekday during
// which half-hours. Radii are held in nautical miles and headings in radians; the park files store
// metres and degrees.
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "base/util/clocks.h"
#include "base/util/geodesy.h"

namespace zeb {

inline constexpr double nmPerMetre = 1 / metresPerNm;

// The half-hour slots 0..47 of one day (slot k starts k x 30 minutes after midnight).
using HalfHours = std::bitset<48>;

// One seen or estimated use of a stand.
struct ParkPosOption {
    std::string airline;       // operator code
    std::string type;          // aircraft type designator
    std::string registration;  // may be empty
    std::string callsign1;     // first callsign of the visit; may be empty
    std::string callsign2;     // coupled callsign of the same visit; empty when none
    HalfHours halfHours;       // the slots of `day` during which the aircraft stood there
    // 1, 2, 3 ... within the stand in order of creation; 0 puts the option aside (the static
    // parking consumed it): it is then neither searched, counted nor written.
    std::int32_t serial = 0;
    std::uint32_t day = 0;       // 1..7, Monday = 1
    std::uint32_t fromFile = 0;  // 1: read from the park file itself; 0: learned
    std::uint32_t real = 0;      // 1: observed; 0: estimated ("soft")

    // Same day, real flag, registration, airline and type, and at least one shared half-hour.
    static bool isSame(const ParkPosOption& a, const ParkPosOption& b);
};

// The identity read from one "opt" element.
struct OptIdentity {
    std::string callsign1;
    std::string callsign2;
    std::string airline;
    std::string type;
};

// Where a traffic manager's sighting of one aircraft is recorded.
struct StandSighting {
    DaySlot slot;
    std::int32_t serial = 0;
};

// A stand's centre (degrees) and the heading of an aircraft parked there (radians).
struct StandPose {
    double latitude = 0;
    double longitude = 0;
    double heading = 0;
};

struct Stand {
    // The radius comes in metres and is held in nautical miles; number 0, every flag but the
    // three kinds false, no sightings, room for 8 neighbours.
    Stand(std::string id, std::vector<ParkPosOption> options, const StandPose& pose, double radiusMetres, bool cargo,
          bool ramp, bool heli);
    // A stand read from scenery into a generated park file: the same without options and without
    // the room for neighbours, which such a stand never gets (it is written, not loaded).
    struct FromScenery {};
    Stand(FromScenery, std::string_view id, const StandPose& pose, double radiusMetres, bool cargo, bool ramp,
          bool heli);

    GeoPos pos() const { return {latitude, longitude}; }
    // Sets the slot's bit in the option with that serial (0 matches none) and takes the callsign
    // (without a trailing "_") as its first, else as its second callsign; false when there is no
    // such option or the slot lies outside 0..47 (logged "Update Option exception {} {}").
    // Defined with the stand-use learning (traffic/stand_learning.cpp), its one user.
    bool markOptionSlot(DaySlot t, std::int32_t serial, std::string_view callsign);

    std::vector<ParkPosOption> options;                              // in order of serial
    std::unordered_map<std::uint32_t, StandSighting> realSightings;  // by hexid
    std::unordered_map<std::uint32_t, StandSighting> softSightings;  // by hexid
    std::string id;                                                  // unique within the airport
    std::vector<std::uint32_t> neighbours;                           // numbers of the overlapping stands, in list order
    double latitude = 0;                                             // degrees
    double longitude = 0;                                            // degrees
    double heading = 0;                                              // radians
    double radius = 0;                                               // nautical miles
    std::uint32_t number = 0;                                        // 1-based place in the stand list once loaded
    bool manual = false;                                             // added by hand in a learned file
    bool radiusChanged = false;
    bool cargoChanged = false;
    bool duplicateName = false;  // the add-on scan saw this name before
    bool staticPlanned = false;
    bool liveOccupied = false;
    bool reserved = false;
    bool nextToStatic = false;
    bool cargo = false;
    bool ramp = false;
    bool heli = false;
};

// The identity of an "opt" element: callsigns from "cs" ("CS1:CS2"), airline and type from the
// registration's database record when it knows "reg" (the operator before the airline), else
// from "airl" and "type".
OptIdentity lf_readOptIdentity(pugi::xml_node opt);
// The same from the attribute texts of an "opt" element, into the option's callsigns, airline and
// type (its registration already set).
void lf_fillOptIdentity(ParkPosOption& option, std::string_view cs, const char* airl, const char* type);
// The "airl" and "type" attributes, each "" when absent.
std::pair<std::string, std::string> lf_readOptAirlType(pugi::xml_node opt);

// "14,15,16" -> {14, 15, 16}. A bad item logs "exception {} in lf_hours2bitset" highlighted and
// ends the list there; the slots read before it stay. Never throws.
HalfHours lf_hours2bitset(std::string_view text);
// The same for a text of plain slot numbers 0..47 between commas (or empty), which never logs;
// nullopt for any other text.
std::optional<HalfHours> lf_plainHours2bitset(std::string_view text);
// {14, 15, 40} -> "14,15,40"; the empty set gives "".
std::string lf_bitset2hours(const HalfHours& set);

// False inside the box latitude 0..0.0009, longitude 0..0.05 (bounds included): a position that
// was never set.
bool lf_hasPosition(const GeoPos& pos);

// Fills every stand's neighbours: B's number goes into A's list when A.radius + B.radius is more
// than 1.1 times their distance. The stands must be numbered 1..n in list order. A sweep over
// the stands sorted by latitude tests only the pairs close enough to overlap.
void lf_findNeighbourStands(std::vector<Stand>& stands);

}  // namespace zeb
