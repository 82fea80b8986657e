#pragma once
// The fixed numbers through which the program and the simulator name everything they exchange:
// system events, data definitions (with the layout of the data blocks that come back), client
// events, the notification group and request ids.
// They are registered anew on every connection (lf_setupSimConnect).
#include <array>
#include <cstdint>

#include "platform/sim/sim_api.h"

namespace zeb {

// System events, subscribed in the order 201, 202, 203, 205, 204.
enum SimEventId : std::uint32_t {
    EVT_SIM = 201,             // "Sim": a flight runs or not
    EVT_OBJECT_ADDED = 202,    // "ObjectAdded"
    EVT_OBJECT_REMOVED = 203,  // "ObjectRemoved"
    EVT_FRAME = 204,           // "Frame": the frame pump and the frame rate
    EVT_FLIGHT_LOADED = 205,   // "FlightLoaded": restart
};

// Client events sent to AI objects.
enum ClientEventId : std::uint32_t {
    BEACON_LIGHTS_SET = 206,
    NAV_LIGHTS_SET = 207,
    TAXI_LIGHTS_SET = 208,
    STROBES_SET = 209,
    LANDING_LIGHTS_SET = 210,
    CABIN_LIGHTS_SET = 211,
    LOGO_LIGHTS_SET = 212,
    ALL_LIGHTS_TOGGLE = 213,
    FREEZE_LATITUDE_LONGITUDE_SET = 214,
    FREEZE_ALTITUDE_SET = 215,
    FREEZE_ATTITUDE_SET = 216,
    FLAPS_SET = 217,
    SPOILERS_SET = 218,
    GEAR_SET = 219,
    ENGINE_AUTO_START = 220,
    ENGINE_AUTO_SHUTDOWN = 221,
    THROTTLE_SET = 222,
};

// The notification group of every client event.
inline constexpr std::uint32_t GROUP_AI = 301;

// Data definitions.
enum DataDefinitionId : std::uint32_t {
    DEF_ENGINE_LEVERS = 401,    // spoilers handle, throttle levers 1 and 2: three doubles
    DEF_AI_POS = 402,           // pose of an AI aircraft: the first 64 bytes of an AiPosRecord
    DEF_USER_AC = 403,          // the user aircraft: UserAcData
    DEF_AC_IN_RANGE = 404,      // every aircraft in range
    DEF_STATIC_CG = 405,        // static CG height and static pitch of a new aircraft
    DEF_LIGHT_ON_STATES = 406,  // registered and cleared, never requested
    DEF_TITLE = 407,            // the user aircraft's title
    DEF_ATC_MODEL = 408,        // the user aircraft's model
    DEF_ON_GROUND = 409,        // the user aircraft on the ground, once a second
};

// Request ids.
enum SimRequestId : std::uint32_t {
    REQ_AC_IN_RANGE = 101,
    REQ_STATIC_CG = 102,
    REQ_RELEASE_CONTROL = 103,
    REQ_CREATE_AC = 104,
    REQ_REMOVE_AC = 105,
    REQ_USER_TITLE = 106,
    REQ_USER_MODEL = 107,
    REQ_USER_ON_GROUND = 108,
    REQ_USER_POS = 109,
    REQ_FLIGHT_PLAN = 110,
};

inline constexpr std::uint32_t ATC_TEXT_SIZE = 32;  // a STRING32 field

// One variable of a data definition.
struct SimDatum {
    std::uint32_t definition;
    const char* variable;
    const char* unit;  // nullptr for texts
    SimDataType type;
};

// The definitions in the order they are registered: 407, 408, 409, 402, 403, 405, 406, 404
// (then, after the client events, 401); within a definition the order of its data block.
inline constexpr std::array<SimDatum, 30> simDefinitions{{
    {DEF_TITLE, "TITLE", nullptr, SimDataType::StringV},
    {DEF_ATC_MODEL, "ATC MODEL", nullptr, SimDataType::String32},
    {DEF_ON_GROUND, "SIM ON GROUND", "Bool", SimDataType::Int64},
    {DEF_AI_POS, "Plane Latitude", "degree", SimDataType::Float64},
    {DEF_AI_POS, "Plane Longitude", "degree", SimDataType::Float64},
    {DEF_AI_POS, "Plane Pitch degrees", "radians", SimDataType::Float64},
    {DEF_AI_POS, "Plane Bank degrees", "radians", SimDataType::Float64},
    {DEF_AI_POS, "Plane Heading degrees true", "radians", SimDataType::Float64},
    {DEF_AI_POS, "Plane Altitude", "feet", SimDataType::Float64},
    {DEF_AI_POS, "Vertical Speed", "feet per second", SimDataType::Float64},
    {DEF_AI_POS, "Airspeed True", "knots", SimDataType::Float64},
    {DEF_USER_AC, "Plane Latitude", "degree", SimDataType::Float64},
    {DEF_USER_AC, "Plane Longitude", "degree", SimDataType::Float64},
    {DEF_USER_AC, "Plane Pitch degrees", "radians", SimDataType::Float64},
    {DEF_USER_AC, "Plane Bank degrees", "radians", SimDataType::Float64},
    {DEF_USER_AC, "Plane Heading degrees true", "radians", SimDataType::Float64},
    {DEF_USER_AC, "Plane Altitude", "feet", SimDataType::Float64},
    {DEF_USER_AC, "Plane Alt Above Ground", "feet", SimDataType::Float64},
    {DEF_USER_AC, "Ground Velocity", "knots", SimDataType::Float64},
    {DEF_USER_AC, "ZULU TIME", "Seconds", SimDataType::Int64},
    {DEF_USER_AC, "ZULU DAY OF YEAR", "Number", SimDataType::Int64},
    {DEF_USER_AC, "ZULU YEAR", "Number", SimDataType::Int64},
    {DEF_USER_AC, "LIGHT STATES", "Mask", SimDataType::Int64},
    {DEF_STATIC_CG, "Static CG to Ground", "feet", SimDataType::Float64},
    {DEF_STATIC_CG, "Static Pitch", "radians", SimDataType::Float64},
    {DEF_LIGHT_ON_STATES, "Light On States", "Mask", SimDataType::Int64},
    {DEF_AC_IN_RANGE, "Plane Alt Above Ground", "feet", SimDataType::Float64},
    {DEF_AC_IN_RANGE, "Ground Altitude", "feet", SimDataType::Float64},
    {DEF_AC_IN_RANGE, "SIM ON GROUND", "Bool", SimDataType::Int64},
    {DEF_AC_IN_RANGE, "ATC ID", nullptr, SimDataType::String32},
}};

inline constexpr std::array<SimDatum, 3> engineLeversDefinition{{
    {DEF_ENGINE_LEVERS, "SPOILERS HANDLE POSITION", "percent", SimDataType::Float64},
    {DEF_ENGINE_LEVERS, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", SimDataType::Float64},
    {DEF_ENGINE_LEVERS, "GENERAL ENG THROTTLE LEVER POSITION:2", "percent", SimDataType::Float64},
}};

// Bytes of one datum in a data block; 0 for a text of variable length.
constexpr std::uint32_t gf_datumSize(SimDataType type) {
    switch (type) {
        case SimDataType::Int64:
        case SimDataType::Float64:
            return 8;
        case SimDataType::String32:
            return ATC_TEXT_SIZE;
        default:
            return 0;
    }
}

// The size of a definition's data block as the tables above give it.
constexpr std::uint32_t gf_blockSize(std::uint32_t definition) {
    std::uint32_t size = 0;
    for (const auto& d : simDefinitions)
        size += d.definition == definition ? gf_datumSize(d.type) : 0;
    for (const auto& d : engineLeversDefinition)
        size += d.definition == definition ? gf_datumSize(d.type) : 0;
    return size;
}

// Sizes of the data blocks the link sends.
inline constexpr std::uint32_t AI_POS_BLOCK_SIZE = gf_blockSize(DEF_AI_POS);
inline constexpr std::uint32_t ENGINE_LEVERS_BLOCK_SIZE = gf_blockSize(DEF_ENGINE_LEVERS);
static_assert(AI_POS_BLOCK_SIZE == 64 && ENGINE_LEVERS_BLOCK_SIZE == 24);

// The data blocks the simulator sends back, field for field in the order of the tables above.
// DEF_TITLE is a text of variable length and has no block of its own.

// DEF_USER_AC: the user aircraft, as the link keeps it.
struct UserAcData {
    double latitude = 0;             // degrees
    double longitude = 0;            // degrees
    double pitch = 0;                // radians
    double bank = 0;                 // radians
    double heading = 0;              // true heading, radians
    double altitude = 0;             // feet above sea level, never negative
    double altAboveGround = 0;       // feet
    double groundSpeed = 0;          // knots
    std::int64_t zuluTime = 0;       // seconds since midnight UTC in the simulator
    std::int64_t zuluDayOfYear = 0;  // 1 January = 0
    std::int64_t zuluYear = 0;
    std::int64_t lightStates = 0;
};
static_assert(sizeof(UserAcData) == gf_blockSize(DEF_USER_AC));

// DEF_ATC_MODEL: the user aircraft's model, NUL-terminated unless it fills the field.
struct AtcModelBlock {
    char model[ATC_TEXT_SIZE];
};
static_assert(sizeof(AtcModelBlock) == gf_blockSize(DEF_ATC_MODEL));

// DEF_ON_GROUND: the user aircraft on the ground (0/1).
struct OnGroundBlock {
    std::int64_t onGround;
};
static_assert(sizeof(OnGroundBlock) == gf_blockSize(DEF_ON_GROUND));

// DEF_STATIC_CG: the static CG height (feet) and static pitch (radians) of a new aircraft.
struct StaticCgBlock {
    double cgToGround;
    double pitch;
};
static_assert(sizeof(StaticCgBlock) == gf_blockSize(DEF_STATIC_CG));

// DEF_AC_IN_RANGE: one aircraft in range.
struct AcInRangeBlock {
    double altAboveGround;  // feet
    double groundAltitude;  // feet
    std::int64_t onGround;  // 0/1
    char atcId[ATC_TEXT_SIZE];
};
static_assert(sizeof(AcInRangeBlock) == gf_blockSize(DEF_AC_IN_RANGE));

struct SimSystemEvent {
    std::uint32_t id;
    const char* name;
};
inline constexpr std::array<SimSystemEvent, 5> simSystemEvents{{
    {EVT_SIM, "Sim"},
    {EVT_OBJECT_ADDED, "ObjectAdded"},
    {EVT_OBJECT_REMOVED, "ObjectRemoved"},
    {EVT_FLIGHT_LOADED, "FlightLoaded"},
    {EVT_FRAME, "Frame"},
}};

struct SimClientEvent {
    std::uint32_t id;
    const char* name;
};
// Mapped in this order.
inline constexpr std::array<SimClientEvent, 17> simClientEvents{{
    {GEAR_SET, "GEAR_SET"},
    {ENGINE_AUTO_START, "ENGINE_AUTO_START"},
    {ENGINE_AUTO_SHUTDOWN, "ENGINE_AUTO_SHUTDOWN"},
    {THROTTLE_SET, "THROTTLE_SET"},
    {FLAPS_SET, "FLAPS_SET"},
    {SPOILERS_SET, "SPOILERS_SET"},
    {NAV_LIGHTS_SET, "NAV_LIGHTS_SET"},
    {BEACON_LIGHTS_SET, "BEACON_LIGHTS_SET"},
    {LANDING_LIGHTS_SET, "LANDING_LIGHTS_SET"},
    {TAXI_LIGHTS_SET, "TAXI_LIGHTS_SET"},
    {STROBES_SET, "STROBES_SET"},
    {LOGO_LIGHTS_SET, "LOGO_LIGHTS_SET"},
    {CABIN_LIGHTS_SET, "CABIN_LIGHTS_SET"},
    {ALL_LIGHTS_TOGGLE, "ALL_LIGHTS_TOGGLE"},
    {FREEZE_LATITUDE_LONGITUDE_SET, "FREEZE_LATITUDE_LONGITUDE_SET"},
    {FREEZE_ALTITUDE_SET, "FREEZE_ALTITUDE_SET"},
    {FREEZE_ATTITUDE_SET, "FREEZE_ATTITUDE_SET"},
}};

// Added to GROUP_AI in this order: every client event but ENGINE_AUTO_START.
inline constexpr std::array<std::uint32_t, 16> groupAiEvents{NAV_LIGHTS_SET,
                                                             BEACON_LIGHTS_SET,
                                                             LANDING_LIGHTS_SET,
                                                             TAXI_LIGHTS_SET,
                                                             STROBES_SET,
                                                             LOGO_LIGHTS_SET,
                                                             CABIN_LIGHTS_SET,
                                                             ALL_LIGHTS_TOGGLE,
                                                             FLAPS_SET,
                                                             SPOILERS_SET,
                                                             GEAR_SET,
                                                             ENGINE_AUTO_SHUTDOWN,
                                                             THROTTLE_SET,
                                                             FREEZE_LATITUDE_LONGITUDE_SET,
                                                             FREEZE_ALTITUDE_SET,
                                                             FREEZE_ATTITUDE_SET};

// Cleared in this order when the connection closes.
inline constexpr std::array<std::uint32_t, 9> clearedDefinitions{DEF_TITLE,       DEF_ATC_MODEL, DEF_ON_GROUND,
                                                                 DEF_AI_POS,      DEF_USER_AC,   DEF_ENGINE_LEVERS,
                                                                 DEF_AC_IN_RANGE, DEF_STATIC_CG, DEF_LIGHT_ON_STATES};

}  // namespace zeb
