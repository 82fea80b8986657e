/*
 * Answers single questions about park files, each by loading a document of its own. The closest
 * airport is found by distance first; only when there is a neighbour too are both park files read
 * to compare their nearest stands. Files from the server are downloaded into the working folder
 * before they are parsed.
 */
#include "airportdata/apf_queries.h"

#include <filesystem>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airportdata/apf_locations.h"
#include "airportdata/apf_parameters.h"
#include "base/downloader.h"
#include "base/log.h"
#include "base/util/geodesy.h"

namespace fs = std::filesystem;

namespace zeb {

namespace {
// Serves both as the starting limit of the stand search and as the answer for every failure, so
// callers need no separate error case.
constexpr double noStandNm = 100.0;
constexpr double airportReachNm = 5.0;
// One name serves every airport, so a later download takes the place of an earlier one and two
// searches must not run at the same time.
const fs::path closestStandCopy = "airport.xml";

void lf_removeIfThere(const fs::path& file) {
    if (fs::exists(file))
        fs::remove(file);
}
}  // namespace

std::string gf_apfPublisher(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str()))
        return "";
    return lf_readStringParameter(doc, "publisher").value_or("");
}

double gf_readDestApfForClosestStand(const Airport& airport, const GeoPos& position, std::string& standId) {
    try {
        const std::string path = gf_findApfPath(airport.code);
        if (path.empty())
            return noStandNm;
        fs::path file = path;
        // A path from gf_findApfPath is either local, beginning with "airports", or a server path
        // that has to be fetched first.
        if (path.compare(0, 8, "airports") != 0) {
            if (!lf_downloadApf(path, closestStandCopy).empty())
                return noStandNm;
            file = closestStandCopy;
        }
        pugi::xml_document doc;
        // A file that does not load and a document without this element both give a null node,
        // handled together below.
        const pugi::xml_node parkpositions =
            doc.load_file(file.c_str()) ? doc.child("parkpositions") : pugi::xml_node();
        if (!parkpositions) {
            lf_removeIfThere(closestStandCopy);
            return noStandNm;
        }
        double best = noStandNm;
        for (pugi::xml_node parkpos : parkpositions.children("parkpos")) {
            const GeoPos p{parkpos.attribute("latitude").as_double(), parkpos.attribute("longitude").as_double()};
            const double d = gf_distanceNm(position, p);
            // The strict comparison keeps the first of equally distant stands. When no stand is
            // nearer than the limit, standId is left as the caller passed it.
            if (d < best) {
                best = d;
                standId = parkpos.attribute("id").value();
            }
        }
        return best;
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: {}", "gf_readDestApfForClosestStand", e.what()));
        return noStandNm;
    }
}

std::string gf_checkApfMaker(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str()))
        return fmt::format("\"{}\" not found", path);
    // A missing publisher also differs from "unknown", so such a file returns "" here.
    if (lf_readStringParameter(doc, "publisher") != "unknown")
        return "";
    const std::string manufacturer = lf_readStringParameter(doc, "manufacturer").value_or("");
    const std::string creator = lf_readStringParameter(doc, "creator").value_or("");
    // One name of at least four characters is enough. Manufacturer "n/a" with an empty creator is
    // reported as "manufacturer=n/a, creator=".
    if (manufacturer.size() > 3 || creator.size() > 3)
        return "";
    return fmt::format("{}={}, {}={}", "manufacturer", manufacturer, "creator", creator);
}

bool gf_isStockApfSuitable(const std::string& icao) {
    const fs::path local = lf_xmlFileName(icao);
    // Stays false for a refused code, a failed download and an unreadable file, which share one
    // log line and answer.
    bool loaded = false;
    pugi::xml_document doc;
    if (!local.empty()) {
        const std::string url = gf_downloadBaseUrl(true) + "archive/stock/" + local.string();
        bool fetched = false;
        {
            Downloader downloader;
            fetched = downloader.download(url, local, false);
        }
        loaded = fetched && doc.load_file(local.c_str());
        // The parsed document lives in memory, so the parameters can still be read once the file
        // is gone.
        lf_removeIfThere(local);
    }
    if (!loaded) {
        gf_logHighlighted(fmt::format("{} Not suitable for offline learning", icao));
        return false;
    }
    const auto real = lf_readIntParameter(doc, "Qf_real");
    const auto soft = lf_readIntParameter(doc, "Qf_soft");
    // A missing factor counts like a negative one; either of the two at 0 or above suffices.
    if (!((real && *real >= 0) || (soft && *soft >= 0)))
        return false;
    const auto week = lf_readIntParameter(doc, "WEEK");
    // A file without WEEK, or with a value such as -1 or 18, is suitable; 0 and 17 are not.
    return !(week && *week >= 0 && *week <= 17);
}

std::optional<Airport> gf_closestAirport(const GeoPos& position) {
    double best = 100.0;
    const Airport* closest = nullptr;
    const Airport* neighbour = nullptr;
    for (const Airport& a : airportTable) {
        const double d = gf_distanceNm(position, a.pos());
        // The reach of 5 nm is the effective limit; the starting value of best only has to lie
        // above it.
        if (d <= airportReachNm && d < best) {
            // The airport pushed out of first place becomes the neighbour. Distances of 4, 3 and 1
            // nm in table order leave the third as closest and the second as neighbour.
            if (closest)
                neighbour = closest;
            closest = &a;
            best = d;
        }
    }
    if (!closest)
        return std::nullopt;
    // With a single candidate no park file is read or downloaded.
    if (!neighbour)
        return *closest;
    gf_log(fmt::format("Airport {} is closest, neighbour is {}", closest->code, neighbour->code));
    std::string closestStand, neighbourStand;
    const double closestDist = gf_readDestApfForClosestStand(*closest, position, closestStand);
    const double neighbourDist = gf_readDestApfForClosestStand(*neighbour, position, neighbourStand);
    // The neighbour must be strictly nearer, so when neither airport yields a stand both distances
    // are 100 and the closest airport stays the answer.
    if (neighbourDist < closestDist) {
        gf_log(fmt::format(
            "Airport {} is closest, but stand {} at neighbouring airport {} is closest at {:.0F} meters ...",
            closest->code, neighbourStand, neighbour->code, neighbourDist * metresPerNm));
        return *neighbour;
    }
    return *closest;
}

}  // namespace zeb
