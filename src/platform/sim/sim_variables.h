#pragma once
// The simulation variables and units the embedded simulator knows, and the packing of data
// blocks from and into them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/embedded_sim.h"

namespace zeb::simvars {

enum class Var : std::uint8_t {
    Latitude,
    Longitude,
    Pitch,
    Bank,
    Heading,
    Altitude,
    VerticalSpeed,
    AirspeedTrue,
    AltAboveGround,
    GroundVelocity,
    ZuluTime,
    ZuluDayOfYear,
    ZuluYear,
    LightStates,
    LightOnStates,
    GroundAltitude,
    SimOnGround,
    AtcId,
    AtcModel,
    Title,
    StaticCgToGround,
    StaticPitch,
    SpoilersHandle,
    ThrottleLever1,
    ThrottleLever2,
};

enum class Unit : std::uint8_t {
    None,
    Degrees,
    Radians,
    Feet,
    Meters,
    Knots,
    FeetPerSecond,
    MetersPerSecond,
    Percent,
    Plain
};

// One variable of a data definition.
struct Datum {
    Var var;
    Unit unit;
    SimDataType type;
};

// The environment of one evaluation.
struct Context {
    double terrainFt = 0;
    std::int64_t zuluEpoch = 0;
};

std::optional<Var> findVar(std::string_view name);
std::optional<Unit> findUnit(std::string_view name);
bool isSettable(Var var);
bool isSupportedType(SimDataType type);

// Bytes one datum takes in a block (StringV: the text and its NUL).
std::size_t datumSize(const Datum& d, const EmbeddedObject& object, const Context& ctx);
// Packs the object's variables into a block in definition order.
std::vector<std::byte> packBlock(const std::vector<Datum>& def, const EmbeddedObject& object, const Context& ctx);
// Size of a block for definitions of fixed-size data only; nullopt when one is variable.
std::optional<std::size_t> fixedBlockSize(const std::vector<Datum>& def);
// Writes a block into the object's settable variables; false when a datum cannot be set.
bool unpackBlock(const std::vector<Datum>& def, const std::byte* data, std::size_t size, EmbeddedObject& object);

// UTC date parts of an epoch second: seconds of the day, day of the year (1 January = 0, as the
// simulator numbers ZULU DAY OF YEAR: 0..365), year.
void zuluParts(std::int64_t epoch, std::int64_t& secondsOfDay, std::int64_t& dayOfYear, std::int64_t& year);

}  // namespace zeb::simvars
