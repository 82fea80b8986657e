/*
 * Translates between an embedded object's fields and the packed data blocks that clients define
 * variable by variable. Names of variables and units are first resolved to enum values, which make
 * up a definition of Datum entries; packBlock then reads the object through that definition and
 * unpackBlock writes it back. One table ties each variable to its quantity and to whether it may
 * be set, and factor() turns that quantity and the requested unit into a multiplier, used for
 * reading and divided out for writing. No state is kept between calls; the terrain height and the
 * time come in through the Context.
 */
#include "platform/sim/sim_variables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/util/geodesy.h"

namespace zeb::simvars {

namespace {

// What a variable measures and in which unit the object holds it.
enum class Quantity : std::uint8_t { AngleDeg, AngleRad, Length, Speed, SpeedFps, Percent, Plain, Text };

// One row of the table below. The quantity fixes the unit in which the object holds the value, so
// it must agree with what rawValue returns and setRaw stores.
struct VarInfo {
    std::string_view name;  // upper case
    Var var;
    Quantity quantity;
    bool settable;
};

// A new variable needs a row here, a larger array size and a case in rawValue or textValue, plus
// one in setRaw if it is settable. A size larger than the number of rows would leave entries with
// an empty name, which findVar would match for an empty text.
constexpr std::array<VarInfo, 25> vars{{
    {"PLANE LATITUDE", Var::Latitude, Quantity::AngleDeg, true},
    {"PLANE LONGITUDE", Var::Longitude, Quantity::AngleDeg, true},
    {"PLANE PITCH DEGREES", Var::Pitch, Quantity::AngleRad, true},
    {"PLANE BANK DEGREES", Var::Bank, Quantity::AngleRad, true},
    {"PLANE HEADING DEGREES TRUE", Var::Heading, Quantity::AngleRad, true},
    {"PLANE ALTITUDE", Var::Altitude, Quantity::Length, true},
    {"VERTICAL SPEED", Var::VerticalSpeed, Quantity::SpeedFps, true},
    {"AIRSPEED TRUE", Var::AirspeedTrue, Quantity::Speed, true},
    {"PLANE ALT ABOVE GROUND", Var::AltAboveGround, Quantity::Length, false},
    {"GROUND VELOCITY", Var::GroundVelocity, Quantity::Speed, false},
    {"ZULU TIME", Var::ZuluTime, Quantity::Plain, false},
    {"ZULU DAY OF YEAR", Var::ZuluDayOfYear, Quantity::Plain, false},
    {"ZULU YEAR", Var::ZuluYear, Quantity::Plain, false},
    {"LIGHT STATES", Var::LightStates, Quantity::Plain, false},
    {"LIGHT ON STATES", Var::LightOnStates, Quantity::Plain, false},
    {"GROUND ALTITUDE", Var::GroundAltitude, Quantity::Length, false},
    {"SIM ON GROUND", Var::SimOnGround, Quantity::Plain, false},
    {"ATC ID", Var::AtcId, Quantity::Text, false},
    {"ATC MODEL", Var::AtcModel, Quantity::Text, false},
    {"TITLE", Var::Title, Quantity::Text, false},
    {"STATIC CG TO GROUND", Var::StaticCgToGround, Quantity::Length, false},
    {"STATIC PITCH", Var::StaticPitch, Quantity::AngleRad, false},
    {"SPOILERS HANDLE POSITION", Var::SpoilersHandle, Quantity::Percent, true},
    {"GENERAL ENG THROTTLE LEVER POSITION:1", Var::ThrottleLever1, Quantity::Percent, true},
    {"GENERAL ENG THROTTLE LEVER POSITION:2", Var::ThrottleLever2, Quantity::Percent, true},
}};

// A variable without a row falls back to the first one and would be treated as a settable latitude
// in degrees.
const VarInfo& info(Var v) {
    for (const auto& i : vars)
        if (i.var == v)
            return i;
    return vars[0];
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

constexpr double feetPerMeter = 1 / 0.3048;
// Feet per second in one knot: 1852 m / 0.3048 / 3600 is about 1.688.
constexpr double fpsPerKnot = metresPerNm / 0.3048 / 3600.0;

// Value of the variable as the object holds it (see Quantity).
double rawValue(Var v, const EmbeddedObject& o, const Context& ctx) {
    std::int64_t sod = 0, doy = 0, year = 0;
    switch (v) {
        case Var::Latitude:
            return o.latitude;
        case Var::Longitude:
            return o.longitude;
        case Var::Pitch:
            return o.pitchRad;
        case Var::Bank:
            return o.bankRad;
        case Var::Heading:
            return o.headingRad;
        case Var::Altitude:
            return o.altitudeFt;
        case Var::VerticalSpeed:
            return o.verticalSpeedFps;
        case Var::AirspeedTrue:
            return o.trueAirspeedKt;
        // Derived on each read, not held: an altitude of 5364 ft over terrain at 364 ft gives 5000
        // ft.
        case Var::AltAboveGround:
            return o.altitudeFt - ctx.terrainFt;
        case Var::GroundVelocity:
            return o.groundSpeedKt;
        case Var::ZuluTime:
            zuluParts(ctx.zuluEpoch, sod, doy, year);
            return static_cast<double>(sod);
        case Var::ZuluDayOfYear:
            zuluParts(ctx.zuluEpoch, sod, doy, year);
            return static_cast<double>(doy);
        case Var::ZuluYear:
            zuluParts(ctx.zuluEpoch, sod, doy, year);
            return static_cast<double>(year);
        // Both names read the same held mask.
        case Var::LightStates:
        case Var::LightOnStates:
            return static_cast<double>(o.lightStates);
        case Var::GroundAltitude:
            return ctx.terrainFt;
        case Var::SimOnGround:
            return o.onGround ? 1 : 0;
        case Var::StaticCgToGround:
            return o.staticCgFt;
        case Var::StaticPitch:
            return o.staticPitchRad;
        case Var::SpoilersHandle:
            return o.spoilersHandlePct;
        case Var::ThrottleLever1:
            return o.throttleLever1Pct;
        case Var::ThrottleLever2:
            return o.throttleLever2Pct;
        // Texts have no numeric value; textValue supplies them instead.
        case Var::AtcId:
        case Var::AtcModel:
        case Var::Title:
            return 0;
    }
    return 0;
}

// Gives an empty text for a numeric variable, so one requested with a text type is packed as an
// empty field and not refused.
std::string textValue(Var v, const EmbeddedObject& o) {
    switch (v) {
        case Var::AtcId:
            return o.atcId;
        case Var::AtcModel:
            return o.atcModel;
        case Var::Title:
            return o.title;
        default:
            return {};
    }
}

// Factor from the held unit of a quantity to the requested unit (1 when they do not relate).
double factor(Quantity q, Unit u) {
    switch (q) {
        case Quantity::AngleDeg:
            // The result is nonzero in every branch, which unpackBlock relies on when it divides
            // by it. An angle requested in feet goes out in its held unit.
            return u == Unit::Radians ? std::numbers::pi / 180 : 1;
        case Quantity::AngleRad:
            return u == Unit::Degrees ? 180 / std::numbers::pi : 1;
        case Quantity::Length:
            return u == Unit::Meters ? 1 / feetPerMeter : 1;
        case Quantity::Speed:
            // A held speed of 100 knots becomes about 168.8 feet per second or 51.4 metres per
            // second.
            return u == Unit::FeetPerSecond ? fpsPerKnot : u == Unit::MetersPerSecond ? metresPerNm / 3600 : 1;
        case Quantity::SpeedFps:
            return u == Unit::Knots ? 1 / fpsPerKnot : u == Unit::MetersPerSecond ? 0.3048 : 1;
        default:
            return 1;
    }
}

// Expects x already in the held unit. Read-only variables fall to the default and change nothing,
// though unpackBlock turns them away before it gets here.
void setRaw(Var v, double x, EmbeddedObject& o) {
    switch (v) {
        case Var::Latitude:
            o.latitude = x;
            break;
        case Var::Longitude:
            o.longitude = x;
            break;
        case Var::Pitch:
            o.pitchRad = x;
            break;
        case Var::Bank:
            o.bankRad = x;
            break;
        case Var::Heading:
            o.headingRad = x;
            break;
        case Var::Altitude:
            o.altitudeFt = x;
            break;
        case Var::VerticalSpeed:
            o.verticalSpeedFps = x;
            break;
        case Var::AirspeedTrue:
            o.trueAirspeedKt = x;
            break;
        case Var::SpoilersHandle:
            o.spoilersHandlePct = x;
            break;
        case Var::ThrottleLever1:
            o.throttleLever1Pct = x;
            break;
        case Var::ThrottleLever2:
            o.throttleLever2Pct = x;
            break;
        default:
            break;
    }
}

// Zero means the type is not a fixed text, and callers use it as that test. StringV gives zero
// too, since its length depends on the text.
std::size_t fixedTextSize(SimDataType t) {
    switch (t) {
        case SimDataType::String8:
            return 8;
        case SimDataType::String32:
            return 32;
        case SimDataType::String64:
            return 64;
        case SimDataType::String128:
            return 128;
        case SimDataType::String256:
            return 256;
        case SimDataType::String260:
            return 260;
        default:
            return 0;
    }
}

// Zero marks a type that is not a number. A type must have a size in at most one of these two
// functions, because callers ask this one first.
std::size_t numberSize(SimDataType t) {
    switch (t) {
        case SimDataType::Int32:
        case SimDataType::Float32:
            return 4;
        case SimDataType::Int64:
        case SimDataType::Float64:
            return 8;
        default:
            return 0;
    }
}

// Appends the value's bytes in the machine's own byte order and with no padding, so the next value
// starts right behind it.
template <typename T>
void put(std::vector<std::byte>& out, T value) {
    const auto* p = reinterpret_cast<const std::byte*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Copies instead of casting the pointer, because values in a packed block may be unaligned: a
// Float64 after an Int32 starts at offset 4.
template <typename T>
T get(const std::byte* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

}  // namespace

// Ignores case but otherwise needs the exact name. An engine index is part of it, so a throttle
// lever name ending in :3 is not found.
std::optional<Var> findVar(std::string_view name) {
    const std::string u = upper(name);
    for (const auto& i : vars)
        if (i.name == u)
            return i.var;
    return std::nullopt;
}

// An empty name is a valid answer, Unit::None, while an unknown one gives nullopt; callers must
// keep the two apart.
std::optional<Unit> findUnit(std::string_view name) {
    std::string u = upper(name);
    if (u.empty())
        return Unit::None;
    if (u == "DEGREE" || u == "DEGREES")
        return Unit::Degrees;
    if (u == "RADIAN" || u == "RADIANS")
        return Unit::Radians;
    if (u == "FEET" || u == "FOOT")
        return Unit::Feet;
    if (u == "METER" || u == "METERS")
        return Unit::Meters;
    if (u == "KNOT" || u == "KNOTS")
        return Unit::Knots;
    if (u == "FEET PER SECOND")
        return Unit::FeetPerSecond;
    if (u == "METERS PER SECOND")
        return Unit::MetersPerSecond;
    if (u == "PERCENT")
        return Unit::Percent;
    if (u == "BOOL" || u == "MASK" || u == "NUMBER" || u == "SECONDS" || u == "SECOND")
        return Unit::Plain;
    return std::nullopt;
}

bool isSettable(Var var) {
    return info(var).settable;
}

bool isSupportedType(SimDataType type) {
    return numberSize(type) != 0 || fixedTextSize(type) != 0 || type == SimDataType::StringV;
}

// Only a variable-length text needs the object: an ATC model of A320 takes 5 bytes with its NUL.
// The type is expected to have passed isSupportedType, as anything that is neither number nor
// fixed text is measured as such a text.
std::size_t datumSize(const Datum& d, const EmbeddedObject& object, const Context&) {
    if (const auto n = numberSize(d.type))
        return n;
    if (const auto n = fixedTextSize(d.type))
        return n;
    return textValue(d.var, object).size() + 1;
}

// Appends the values in definition order, the same order unpackBlock reads. The length can differ
// between objects when the definition holds a StringV.
std::vector<std::byte> packBlock(const std::vector<Datum>& def, const EmbeddedObject& object, const Context& ctx) {
    std::vector<std::byte> out;
    for (const auto& d : def) {
        const VarInfo& vi = info(d.var);
        if (numberSize(d.type) != 0) {
            const double x =
                vi.quantity == Quantity::Text ? 0 : rawValue(d.var, object, ctx) * factor(vi.quantity, d.unit);
            switch (d.type) {
                case SimDataType::Int32:
                    // Rounds to the nearest whole number, since a heading converted from radians
                    // may come out as 249.9999999 and a plain cast would send 249.
                    put(out, static_cast<std::int32_t>(std::llround(x)));
                    break;
                case SimDataType::Int64:
                    put(out, static_cast<std::int64_t>(std::llround(x)));
                    break;
                case SimDataType::Float32:
                    put(out, static_cast<float>(x));
                    break;
                default:
                    put(out, x);
                    break;
            }
            continue;
        }
        const std::string text = textValue(d.var, object);
        if (const auto n = fixedTextSize(d.type)) {
            // A fixed text field: a text as long as the field fills it without a NUL.
            std::vector<std::byte> field(n, std::byte{0});
            // A longer text is cut at the field's end: Embedded Airliner in a String8 leaves
            // Embedded, with no room for a NUL.
            std::memcpy(field.data(), text.data(), std::min(n, text.size()));
            out.insert(out.end(), field.begin(), field.end());
        } else {
            const auto* p = reinterpret_cast<const std::byte*>(text.c_str());
            // The extra byte is the closing NUL, which tells the reader where this text ends and
            // the next value begins.
            out.insert(out.end(), p, p + text.size() + 1);
        }
    }
    return out;
}

// The size is known in advance only without a StringV, and one such entry gives nullopt. Two
// Float64 and an Int32 make 20; an empty definition makes 0.
std::optional<std::size_t> fixedBlockSize(const std::vector<Datum>& def) {
    std::size_t total = 0;
    for (const auto& d : def) {
        std::size_t n = numberSize(d.type);
        if (n == 0)
            n = fixedTextSize(d.type);
        if (n == 0)
            return std::nullopt;
        total += n;
    }
    return total;
}

// All or nothing: the size and each entry are checked before the first write, so a refused block
// leaves the object untouched. An empty definition with size 0 succeeds and changes nothing.
bool unpackBlock(const std::vector<Datum>& def, const std::byte* data, std::size_t size, EmbeddedObject& object) {
    const auto total = fixedBlockSize(def);
    if (!total || *total != size)
        return false;
    // One read-only or text entry refuses the whole block, even if the others could be set.
    for (const auto& d : def)
        if (!info(d.var).settable || numberSize(d.type) == 0)
            return false;
    std::size_t at = 0;
    for (const auto& d : def) {
        double x = 0;
        switch (d.type) {
            case SimDataType::Int32:
                x = get<std::int32_t>(data + at);
                break;
            case SimDataType::Int64:
                x = static_cast<double>(get<std::int64_t>(data + at));
                break;
            case SimDataType::Float32:
                x = get<float>(data + at);
                break;
            default:
                x = get<double>(data + at);
                break;
        }
        at += numberSize(d.type);
        // Reverses the conversion of packBlock: a heading of 90 degrees is divided by 180/pi and
        // stored as about 1.5708 radians. No range is checked, so the value is stored as sent.
        setRaw(d.var, x / factor(info(d.var).quantity, d.unit), object);
    }
    return true;
}

void zuluParts(std::int64_t epoch, std::int64_t& secondsOfDay, std::int64_t& dayOfYear, std::int64_t& year) {
    std::int64_t days = epoch / 86400;
    secondsOfDay = epoch % 86400;
    // Integer division rounds toward zero, so times before 1970 need a step back: epoch -1 becomes
    // day -1 at second 86399.
    if (secondsOfDay < 0) {
        secondsOfDay += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    const std::int64_t z = days + 719468;
    // An era is 400 years of 146097 days. Subtracting 146096 first makes the division round down
    // for negative z, which keeps doe within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era, 0 to 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    const std::int64_t doyMar = doe - (365 * yoe + yoe / 4 - yoe / 100);  // from 1 March
    // Months count from March as 0, which puts the leap day at the end of the year; five months
    // from March span 153 days.
    const std::int64_t mp = (5 * doyMar + 2) / 153;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February still belong to the year that began the previous March, so the calendar
    // year is one higher.
    if (month <= 2)
        ++y;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Days from 1 January to 1 March of year y.
    const std::int64_t janToMar = 59 + (leap ? 1 : 0);
    // March to December have 306 days, so 1 January is 306 in doyMar. Epoch 0 gives doyMar 306, mp
    // 10 and month 1, hence day 0 of 1970; 1 March gives 59, or 60 in a leap year.
    dayOfYear = month <= 2 ? doyMar - 306 : doyMar + janToMar;  // 1 January is day 0
    year = y;
}

}  // namespace zeb::simvars
