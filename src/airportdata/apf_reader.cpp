#include "airportdata/apf_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "airportdata/apf_learned.h"
#include "airportdata/apf_locations.h"
#include "airportdata/apf_parameters.h"
#include "airportdata/apf_window.h"
#include "airportdata/park_file_state.h"
#include "airportdata/quality_factors.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/xml_meta.h"

namespace fs = std::filesystem;

namespace zeb {

namespace {

constexpr std::size_t learnedRoom = 4;

// Whether the name is exactly the literal (inlined; names are a few letters long).
template <std::size_t N>
bool lf_is(const char* name, const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name[i] != literal[i])
            return false;
    }
    return true;
}

bool lf_startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void lf_readParkPosOption(pugi::xml_node opt, std::int32_t serial, std::uint32_t fromFile, ParkPosOption& o) {
    // One pass over the attributes; the first of a name counts, as a lookup by name gives it.
    pugi::xml_attribute cs, reg, airl, type, hh, day, soft;
    for (pugi::xml_attribute a = opt.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        pugi::xml_attribute* slot = nullptr;
        switch (n[0]) {
            case 'r':
                slot = lf_is(n, "reg") ? &reg : nullptr;
                break;
            case 'a':
                slot = lf_is(n, "airl") ? &airl : nullptr;
                break;
            case 't':
                slot = lf_is(n, "type") ? &type : nullptr;
                break;
            case 'd':
                slot = lf_is(n, "day") ? &day : nullptr;
                break;
            case 'h':
                slot = lf_is(n, "hh") ? &hh : nullptr;
                break;
            case 'c':
                slot = lf_is(n, "cs") ? &cs : nullptr;
                break;
            case 's':
                slot = lf_is(n, "soft") ? &soft : nullptr;
                break;
            default:
                break;
        }
        if (slot && !*slot)
            *slot = a;
    }
    o.registration = reg.value();
    lf_fillOptIdentity(o, cs.value(), airl.value(), type.value());
    o.halfHours = lf_hours2bitset(hh.value());
    o.serial = serial;
    o.day = day.as_uint();
    o.fromFile = fromFile;
    o.real = soft.as_bool() ? 0 : 1;
}

ParkPosOption lf_readParkPosOption(pugi::xml_node opt, std::int32_t serial, std::uint32_t fromFile) {
    ParkPosOption o;
    lf_readParkPosOption(opt, serial, fromFile, o);
    return o;
}

namespace {

// A quality factor is 0..100; a value outside that, from a damaged or hand-edited file, is none.
std::int32_t lf_readQualityFactor(const pugi::xml_document& doc, const std::string& name) {
    const std::int32_t value = lf_readIntParameter(doc, name).value_or(-1);
    return value >= 0 && value <= 100 ? value : -1;
}

// The steps from the loaded document on; exceptions go to gf_readApf.
std::string lf_readLoadedApf(const pugi::xml_document& doc, const std::string& path, ApfHeader& header,
                             QualityFactors& qualityFactors) {
    if (!gf_checkMeta(doc))
        return fmt::format("{} but refused to load, copyright problem", path);
    rtTrafficWeek = lf_readUnsignedParameter(doc, "RT_traffic_week").value_or(0);
    header.publisher = lf_readStringParameter(doc, "publisher").value_or("");
    const auto altitude = lf_readIntParameter(doc, "altitude");
    if (!altitude)
        throw UserErrorException(65, "Parameter altitude not found");
    header.altitude = *altitude;
    parkAirport.alt = *altitude;
    header.airportName = lf_readStringParameter(doc, "airport_name").value_or("");

    std::vector<Stand> stands;
    std::unordered_set<std::string> seen;
    lf_readParkpositions(doc, 1, stands, seen);
    qualityFactors = {lf_readQualityFactor(doc, "Qf_real"), lf_readQualityFactor(doc, "Qf_soft")};

    apfLearnedPath = lf_learnedApfPath(path, header.publisher);
    if (!apfLearnedPath.empty() && fs::exists(apfLearnedPath)) {
        lf_readLearned(apfLearnedPath, header, stands);
        qualityFactors = gf_qualityFactor(stands);
        if (apfHandmade)
            gf_log("A handmade airport file overruled the archived file!");
    } else {
        lf_resetParkingPercentage();
    }

    const std::size_t n = stands.size();
    for (std::size_t i = 0; i < n; ++i)
        stands[i].number = static_cast<std::uint32_t>(i + 1);
    lf_findNeighbourStands(stands);
    {
        std::lock_guard lock(standListMutex);
        standList = std::move(stands);
        ++standListVersion;
    }

    gf_log(fmt::format("Airport file read from \"{}\" for {}", apfHandmade ? apfLearnedPath.string() : path,
                       header.airportName));
    const std::string quality = lf_qualityText(qualityFactors);
    gf_logIndented(fmt::format("{:24}: {}", "publisher", header.publisher));
    gf_logIndented(fmt::format("{:24}: {} ft", "altitude", header.altitude));
    gf_logIndented(fmt::format("{:24}: {}", "num_parkpos", n));
    gf_logIndented(fmt::format("{:24}: {}", "quality factor", quality));
    gf_logIndented(fmt::format("{:24}: {}", "RT traffic week", rtTrafficWeek));
    gf_showParkBand({n, header.airportName, header.publisher, apfHandmade, rtTrafficWeek, quality});

    parkAirportLoaded.exchange(true);
    FLUSH_STATIC_BUTTON.enable(true);
    apfSettingsChanged = false;
    return n > 0 ? "" : "no stands found";
}

}  // namespace

bool lf_readParkpos(pugi::xml_node parkpos, const std::string& id, std::uint32_t fromFile, std::vector<Stand>& stands) {
    pugi::xml_attribute lat, lon, rad, hdg, cargo, ramp, heli;
    for (pugi::xml_attribute a = parkpos.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        pugi::xml_attribute* slot = name == "latitude"    ? &lat
                                    : name == "longitude" ? &lon
                                    : name == "radius"    ? &rad
                                    : name == "heading"   ? &hdg
                                    : name == "cargo"     ? &cargo
                                    : name == "ramp"      ? &ramp
                                    : name == "heli"      ? &heli
                                                          : nullptr;
        if (slot && !*slot)
            *slot = a;
    }
    const double latitude = lat.as_double(), longitude = lon.as_double(), radius = rad.as_double();
    const double headingDeg = hdg.as_double();
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(radius) || !std::isfinite(headingDeg) ||
        std::fabs(latitude) > 90 || std::fabs(longitude) > 180) {
        gf_logHighlighted(fmt::format("parkpos {} skipped: latitude {}, longitude {}, radius {}, heading {}", id,
                                      lat.value(), lon.value(), rad.value(), hdg.value()));
        return false;
    }
    std::vector<ParkPosOption> options;
    std::size_t count = 0;
    // (Text and comment nodes have no name; the reader's parse options make no other nodes.)
    for (pugi::xml_node n = parkpos.first_child(); n; n = n.next_sibling())
        count += lf_is(n.name(), "opt");
    // The room the options take, and a little for the learned file's.
    options.reserve(count + learnedRoom);
    std::int32_t serial = 0;
    for (pugi::xml_node n = parkpos.first_child(); n; n = n.next_sibling()) {
        if (lf_is(n.name(), "opt"))
            lf_readParkPosOption(n, ++serial, fromFile, options.emplace_back());
    }
    stands.emplace_back(id, std::move(options), StandPose{latitude, longitude, headingDeg * degToRad}, radius,
                        cargo.as_bool(), ramp.as_bool(), heli.as_bool());
    return true;
}

void lf_readParkpositions(const pugi::xml_document& doc, std::uint32_t fromFile, std::vector<Stand>& stands,
                          std::unordered_set<std::string>& seen) {
    const pugi::xml_node parkpositions = doc.child("parkpositions");
    std::size_t count = stands.size();
    for (pugi::xml_node p = parkpositions.child("parkpos"); p; p = p.next_sibling("parkpos"))
        ++count;
    stands.reserve(count);
    seen.reserve(count);
    for (pugi::xml_node parkpos : parkpositions.children("parkpos")) {
        std::string id = parkpos.attribute("id").value();
        if (!seen.insert(id).second)
            throw UserErrorException(94, "Parking position " + id + " appears more than once?");
        lf_readParkpos(parkpos, id, fromFile, stands);
    }
}

std::string gf_readApf(const std::string& path, ApfHeader& header, QualityFactors& qualityFactors) {
    if (path.empty())
        return fmt::format("{} xml is empty...", "gf_readApf");
    if (parkAirport.code.empty())
        return fmt::format("{} no park airport set", "gf_readApf");
    std::string file = path;
    if (!lf_startsWith(path, "airports")) {
        const fs::path local = airportsFolder() / "park_airport.xml";
        std::string failure = lf_downloadApf(path, local);
        if (!failure.empty())
            return failure;
        file = local.string();
    }
    apfHandmade = false;
    try {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_file(file.c_str());
        if (!result)
            return fmt::format("{} could not be loaded: {}", path, result.description());
        return lf_readLoadedApf(doc, path, header, qualityFactors);
    } catch (const UserErrorException&) {
        throw;
    } catch (const std::exception& e) {
        return fmt::format("{}: {}", "gf_readApf", e.what());
    }
}

std::string lf_qualityText(const QualityFactors& f) {
    if (f.real < 0 && f.soft < 0)
        return "  ";
    if (f.real >= 45)
        return fmt::format("{:2}", f.real);
    return fmt::format("{:2}/{:2}", f.real, f.soft);
}

}  // namespace zeb
