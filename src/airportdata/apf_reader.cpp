#include "airportdata/apf_reader.h"

#include <cmath>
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

constexpr std::size_t kOptionReserve = 256;

bool lf_startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ParkPosOption lf_readParkPosOption(pugi::xml_node opt, std::int32_t serial, std::uint32_t fromFile) {
    OptIdentity identity = lf_readOptIdentity(opt);
    ParkPosOption o;
    o.airline = std::move(identity.airline);
    o.type = std::move(identity.type);
    o.registration = opt.attribute("reg").value();
    o.callsign1 = std::move(identity.callsign1);
    o.callsign2 = std::move(identity.callsign2);
    o.halfHours = lf_hours2bitset(opt.attribute("hh").value());
    o.serial = serial;
    o.day = opt.attribute("day").as_uint();
    o.fromFile = fromFile;
    o.real = opt.attribute("soft").as_bool() ? 0 : 1;
    return o;
}

namespace {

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
    qualityFactors = {lf_readIntParameter(doc, "Qf_real").value_or(-1),
                      lf_readIntParameter(doc, "Qf_soft").value_or(-1)};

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
    const double latitude = parkpos.attribute("latitude").as_double();
    const double longitude = parkpos.attribute("longitude").as_double();
    const double radius = parkpos.attribute("radius").as_double();
    const double headingDeg = parkpos.attribute("heading").as_double();
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(radius) || !std::isfinite(headingDeg) ||
        std::fabs(latitude) > 90 || std::fabs(longitude) > 180) {
        gf_logHighlighted(fmt::format("parkpos {} skipped: latitude {}, longitude {}, radius {}, heading {}", id,
                                      parkpos.attribute("latitude").value(), parkpos.attribute("longitude").value(),
                                      parkpos.attribute("radius").value(), parkpos.attribute("heading").value()));
        return false;
    }
    std::vector<ParkPosOption> options;
    options.reserve(kOptionReserve);
    std::int32_t serial = 0;
    for (pugi::xml_node opt : parkpos.children("opt"))
        options.push_back(lf_readParkPosOption(opt, ++serial, fromFile));
    options.shrink_to_fit();
    stands.emplace_back(id, std::move(options), StandPose{latitude, longitude, headingDeg * degToRad}, radius,
                        parkpos.attribute("cargo").as_bool(), parkpos.attribute("ramp").as_bool(),
                        parkpos.attribute("heli").as_bool());
    return true;
}

void lf_readParkpositions(const pugi::xml_document& doc, std::uint32_t fromFile, std::vector<Stand>& stands,
                          std::unordered_set<std::string>& seen) {
    for (pugi::xml_node parkpos : doc.child("parkpositions").children("parkpos")) {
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
