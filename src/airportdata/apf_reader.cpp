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
#include "airportdata/xml_text.h"
#include "base/config_params.h"
#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/xml_meta.h"

namespace fs = std::filesystem;

namespace zeb {

namespace {

constexpr std::size_t learnedRoom = 4;

bool lf_startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

namespace {

// An "opt" element's "day" as pugixml's as_uint reads it; plain digits without the call.
std::uint32_t lf_readDay(pugi::xml_attribute day) {
    if (!day)
        return 0;
    const char* text = day.value();
    std::uint32_t value = 0;
    std::size_t i = 0;
    for (; i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return i > 0 && text[i] == '\0' ? value : day.as_uint();
}

}  // namespace

void lf_readParkPosOption(pugi::xml_node opt, std::int32_t serial, std::uint32_t fromFile, ParkPosOption& o) {
    // One pass over the attributes; the first of a name counts, as a lookup by name gives it.
    const char *cs = nullptr, *reg = nullptr, *airl = nullptr, *type = nullptr, *hh = nullptr, *soft = nullptr;
    pugi::xml_attribute day;
    for (pugi::xml_attribute a = opt.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        const char** slot = nullptr;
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
                if (!day && lf_is(n, "day"))
                    day = a;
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
            *slot = a.value();
    }
    o.registration = reg ? reg : "";
    lf_fillOptIdentity(o, cs ? cs : "", airl ? airl : "", type ? type : "");
    o.halfHours = lf_hours2bitset(hh ? hh : "");
    o.serial = serial;
    o.day = lf_readDay(day);
    o.fromFile = fromFile;
    o.real = soft && lf_textToBool(soft) ? 0 : 1;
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

// The header, the stands and the quality factors of the loaded park file; "" when read, else
// the reason. Exceptions go to gf_readApf.
std::string lf_readParkFile(const pugi::xml_document& doc, const std::string& path, ApfHeader& header,
                            QualityFactors& qualityFactors, std::vector<Stand>& stands) {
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

    std::unordered_set<std::string> seen;
    lf_readParkpositions(doc, 1, stands, seen);
    qualityFactors = {lf_readQualityFactor(doc, "Qf_real"), lf_readQualityFactor(doc, "Qf_soft")};
    return "";
}

// The steps after the park file was read (its document already released, so that the learned
// file's takes its memory): the learned file, numbers and neighbours, the stand list, the log
// and the park band. Exceptions go to gf_readApf.
std::string lf_completeApf(const std::string& path, ApfHeader& header, QualityFactors& qualityFactors,
                           std::vector<Stand>& stands) {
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
    const char *lat = nullptr, *lon = nullptr, *rad = nullptr, *hdg = nullptr, *cargo = nullptr, *ramp = nullptr,
               *heli = nullptr;
    for (pugi::xml_attribute a = parkpos.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        const char** slot = nullptr;
        switch (n[0]) {
            case 'l':
                slot = lf_is(n, "latitude") ? &lat : lf_is(n, "longitude") ? &lon : nullptr;
                break;
            case 'r':
                slot = lf_is(n, "radius") ? &rad : lf_is(n, "ramp") ? &ramp : nullptr;
                break;
            case 'h':
                slot = lf_is(n, "heading") ? &hdg : lf_is(n, "heli") ? &heli : nullptr;
                break;
            case 'c':
                slot = lf_is(n, "cargo") ? &cargo : nullptr;
                break;
            default:
                break;
        }
        if (slot && !*slot)
            *slot = a.value();
    }
    const auto text = [](const char* value) { return value ? value : ""; };
    const double latitude = lf_textToDouble(text(lat)), longitude = lf_textToDouble(text(lon));
    const double radius = lf_textToDouble(text(rad)), headingDeg = lf_textToDouble(text(hdg));
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(radius) || !std::isfinite(headingDeg) ||
        std::fabs(latitude) > 90 || std::fabs(longitude) > 180) {
        gf_logHighlighted(fmt::format("parkpos {} skipped: latitude {}, longitude {}, radius {}, heading {}", id,
                                      text(lat), text(lon), text(rad), text(hdg)));
        return false;
    }
    // The "opt" elements in one pass over the children (text and comment nodes have no name;
    // the reader's parse options make no other nodes).
    thread_local std::vector<pugi::xml_node> opts;
    opts.clear();
    for (pugi::xml_node n = parkpos.first_child(); n; n = n.next_sibling()) {
        if (lf_is(n.name(), "opt"))
            opts.push_back(n);
    }
    std::vector<ParkPosOption> options;
    // The room the options take, and a little for the learned file's.
    options.reserve(opts.size() + learnedRoom);
    std::int32_t serial = 0;
    for (const pugi::xml_node n : opts)
        lf_readParkPosOption(n, ++serial, fromFile, options.emplace_back());
    stands.emplace_back(id, std::move(options), StandPose{latitude, longitude, headingDeg * degToRad}, radius,
                        lf_textToBool(text(cargo)), lf_textToBool(text(ramp)), lf_textToBool(text(heli)));
    return true;
}

void lf_readParkpositions(const pugi::xml_document& doc, std::uint32_t fromFile, std::vector<Stand>& stands,
                          std::unordered_set<std::string>& seen) {
    const pugi::xml_node parkpositions = doc.child("parkpositions");
    std::size_t count = stands.size();
    // (As with the options, the names alone tell the elements.)
    for (pugi::xml_node p = parkpositions.first_child(); p; p = p.next_sibling())
        count += lf_is(p.name(), "parkpos");
    stands.reserve(count);
    seen.reserve(count);
    for (pugi::xml_node parkpos = parkpositions.first_child(); parkpos; parkpos = parkpos.next_sibling()) {
        if (!lf_is(parkpos.name(), "parkpos"))
            continue;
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
        std::vector<Stand> stands;
        {
            pugi::xml_document doc;
            const pugi::xml_parse_result result = doc.load_file(file.c_str());
            if (!result)
                return fmt::format("{} could not be loaded: {}", path, result.description());
            std::string failure = lf_readParkFile(doc, path, header, qualityFactors, stands);
            if (!failure.empty())
                return failure;
        }
        return lf_completeApf(path, header, qualityFactors, stands);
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
