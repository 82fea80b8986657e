#include "airportdata/apf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <thread>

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
#include "base/util/string_helpers.h"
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

namespace {

// One "opt" element into o. Quiet: false, without reading on, when its "hh" would need the
// careful reading (which may log); the caller then reads the file again the usual way.
bool lf_readOption(pugi::xml_node opt, std::int32_t serial, std::uint32_t fromFile, ParkPosOption& o, bool quiet) {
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
    if (quiet) {
        const auto plain = lf_plainHours2bitset(hh ? hh : "");
        if (!plain)
            return false;
        o.halfHours = *plain;
    } else {
        o.halfHours = lf_hours2bitset(hh ? hh : "");
    }
    o.serial = serial;
    o.day = lf_readDay(day);
    o.fromFile = fromFile;
    o.real = soft && lf_textToBool(soft) ? 0 : 1;
    return true;
}

}  // namespace

void lf_readParkPosOption(pugi::xml_node opt, std::int32_t serial, std::uint32_t fromFile, ParkPosOption& o) {
    lf_readOption(opt, serial, fromFile, o, false);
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

    gf_log(fmt::format("Airport file read from \"{}\" for {}",
                       gf_escapeForLog(apfHandmade ? apfLearnedPath.string() : path), header.airportName));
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

namespace {

enum class StandRead { read, skipped, needsLog };

// One "parkpos" in full form appended to stands. Quiet: needsLog, without a log line, where the
// usual reading would log (the stand skipped, an option's careful half-hour reading).
StandRead lf_readStand(pugi::xml_node parkpos, const std::string& id, std::uint32_t fromFile,
                       std::vector<Stand>& stands, bool quiet) {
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
        if (quiet)
            return StandRead::needsLog;
        gf_logHighlighted(fmt::format("parkpos {} skipped: latitude {}, longitude {}, radius {}, heading {}", id,
                                      text(lat), text(lon), text(rad), text(hdg)));
        return StandRead::skipped;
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
    for (const pugi::xml_node n : opts) {
        if (!lf_readOption(n, ++serial, fromFile, options.emplace_back(), quiet))
            return StandRead::needsLog;
    }
    stands.emplace_back(id, std::move(options), StandPose{latitude, longitude, headingDeg * degToRad}, radius,
                        lf_textToBool(text(cargo)), lf_textToBool(text(ramp)), lf_textToBool(text(heli)));
    return StandRead::read;
}

// Large files are read by a few threads side by side, each a run of stands into a list of its
// own; a run that would log ends the attempt, and the caller reads the usual way. The "parkpos"
// elements of a document are only read meanwhile, and so is the registration database.
constexpr std::size_t sideBySideFrom = 256;
constexpr unsigned sideBySideThreads = 4;

bool lf_readStandsSideBySide(const std::vector<pugi::xml_node>& nodes, const std::vector<std::string>& ids,
                             std::uint32_t fromFile, std::vector<Stand>& stands) {
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned runs = std::min(sideBySideThreads, hardware);
    if (nodes.size() < sideBySideFrom || runs < 2)
        return false;
    std::vector<std::vector<Stand>> lists(runs);
    std::vector<char> quiet(runs, 1);
    std::vector<std::exception_ptr> failures(runs);
    const auto readRun = [&](unsigned r) {
        try {
            const std::size_t from = nodes.size() * r / runs, to = nodes.size() * (r + 1) / runs;
            lists[r].reserve(to - from);
            for (std::size_t i = from; i < to && quiet[r]; ++i)
                quiet[r] = lf_readStand(nodes[i], ids[i], fromFile, lists[r], true) == StandRead::read;
        } catch (...) {
            failures[r] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(runs - 1);
    unsigned next = 1;
    try {
        for (; next < runs; ++next)
            threads.emplace_back(readRun, next);
    } catch (...) {
        // A thread that could not start (std::system_error): this one reads the runs left over.
    }
    readRun(0);
    for (unsigned r = next; r < runs; ++r)
        readRun(r);
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    if (std::find(quiet.begin(), quiet.end(), 0) != quiet.end())
        return false;
    for (std::vector<Stand>& list : lists)
        std::move(list.begin(), list.end(), std::back_inserter(stands));
    return true;
}

}  // namespace

bool lf_readParkpos(pugi::xml_node parkpos, const std::string& id, std::uint32_t fromFile, std::vector<Stand>& stands) {
    return lf_readStand(parkpos, id, fromFile, stands, false) == StandRead::read;
}

void lf_readParkpositions(const pugi::xml_document& doc, std::uint32_t fromFile, std::vector<Stand>& stands,
                          std::unordered_set<std::string>& seen) {
    // (As with the options, the names alone tell the elements.)
    const pugi::xml_node parkpositions = doc.child("parkpositions");
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node p = parkpositions.first_child(); p; p = p.next_sibling()) {
        if (lf_is(p.name(), "parkpos"))
            nodes.push_back(p);
    }
    stands.reserve(stands.size() + nodes.size());
    seen.reserve(seen.size() + nodes.size());
    // The ids first: the stands before a repeated one are read, then the repeat ends the read.
    std::vector<std::string> ids;
    ids.reserve(nodes.size());
    std::size_t repeat = nodes.size();
    for (std::size_t i = 0; i < nodes.size() && repeat == nodes.size(); ++i) {
        ids.emplace_back(nodes[i].attribute("id").value());
        if (!seen.insert(ids.back()).second)
            repeat = i;
    }
    if (repeat < nodes.size() || !lf_readStandsSideBySide(nodes, ids, fromFile, stands)) {
        for (std::size_t i = 0; i < repeat; ++i)
            lf_readStand(nodes[i], ids[i], fromFile, stands, false);
    }
    if (repeat < nodes.size())
        throw UserErrorException(94, "Parking position " + ids[repeat] + " appears more than once?");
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
