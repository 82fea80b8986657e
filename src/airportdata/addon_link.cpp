#include "airportdata/addon_link.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <numeric>

#include <fmt/format.h>

#include "airportdata/apf_folders.h"
#include "airportdata/apf_writer.h"
#include "airportdata/publisher_detection.h"
#include "airportdata/scan_log.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "base/util/file_helpers.h"
#include "models/model_database.h"
#include "models/publisher_queries.h"
#include "platform/os/text_mode.h"

namespace zeb {

std::atomic<bool> airportsLinkedFlag{false};

namespace {

// Guards the writing of an airport's link and park files, by the airport's code: two tasks never
// write one airport's files at once, while the files of other airports are written side by side.
std::mutex& airportMutex(const std::string& icao) {
    static std::array<std::mutex, 64> mutexes;
    return mutexes[std::hash<std::string>{}(icao) % mutexes.size()];
}

// Writes the link file atomically into the scan's folder; logs the failure line, with the place
// the file takes when the scan ends, when it cannot.
bool writeLinkFile(const std::filesystem::path& folder, const std::filesystem::path& shownFolder,
                   const std::string& icao, const std::string& archivePath) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string name = icao + ".txt";
    if (gf_writeFileAtomically(folder / name, archivePath + std::string(os::textLineEnd)))
        return true;
    gf_addScanLogLine(fmt::format("{}Linking {} did not succeed", "===> ", (shownFolder / name).string()));
    return false;
}

}  // namespace

std::optional<std::string> lf_findParvolanArchive(const std::string& icao) {
    if (parvolanAirports.contains(icao))
        return "archive/parvolan/" + icao + ".xml";
    gf_addScanLogLine(fmt::format("{} does not exist as parvolan", icao));
    return std::nullopt;
}

bool lf_linkParvolanAirport(const std::string& icao) {
    const auto path = lf_findParvolanArchive(icao);
    if (!path || !writeLinkFile(gf_scanParvolanFolder(), myParvolanFolder(), icao, *path))
        return false;
    gf_addScanLogLine(fmt::format("{} airport {} linked to {}", "parvolan", icao, *path));
    return true;
}

std::optional<std::string> lf_findThirdPartyArchive(const std::string& publisher, const std::string& icao,
                                                    int& archivedCount) {
    std::string escaped;
    for (const char c : publisher)
        escaped += c == ' ' ? std::string("%20") : std::string(1, c);
    const std::string path = "archive/thirdparty/" + escaped + "/" + icao + ".xml";
    const auto& lists = MSFS_2020.value ? thirdParties20 : thirdParties24;
    for (const PublisherAirports& entry : lists) {
        if (entry.publisher != publisher)
            continue;
        const gf_matchArptEntry matches(publisher, icao, archivedCount);
        if (std::any_of(entry.airports.begin(), entry.airports.end(), matches))
            return path;
    }
    gf_addScanLogLine(fmt::format("thirdparty {} {} does not exist", publisher, icao));
    return std::nullopt;
}

bool lf_linkThirdPartyAirport(const std::string& publisher, const std::string& icao, int& archivedCount) {
    const auto path = lf_findThirdPartyArchive(publisher, icao, archivedCount);
    if (!path || !writeLinkFile(gf_scanThirdpartyFolder(), myThirdpartyFolder(), icao, *path))
        return false;
    gf_addScanLogLine(fmt::format("thirdparty airport {} linked to {}", icao, *path));
    return true;
}

bool lf_linkAddonAirport(ApfData& apfData, int& archivedCount, const std::filesystem::path& bglPath) {
    archivedCount = 0;
    apfData.bglPath = bglPath.string();
    // The publisher detection keeps its own cache under its own lock, and the lists it reads do
    // not change while the scan runs: only the link file needs the airport's lock.
    PublisherInfo info = gf_publisherOfPath(apfData.bglPath);
    apfData.publisher = std::move(info.publisher);
    apfData.manufacturer = std::move(info.manufacturer);
    apfData.creator = std::move(info.creator);
    apfData.title = std::move(info.title);
    bool linked = false;
    std::lock_guard lock(airportMutex(apfData.icao));
    if (apfData.publisher == "parvolan")
        linked = lf_linkParvolanAirport(apfData.icao);
    else if (apfData.publisher != "unknown")
        linked = lf_linkThirdPartyAirport(apfData.publisher, apfData.icao, archivedCount);
    if (linked)
        airportsLinkedFlag.store(true);
    return linked;
}

namespace {

// Sorts the stands by id; a list in order already (as the scan makes it) is left as it is.
// Otherwise each record moves once along its cycle instead of being swapped all through the sort.
void lf_sortStandsById(std::vector<Stand>& stands) {
    if (std::is_sorted(stands.begin(), stands.end(), [](const Stand& a, const Stand& b) { return a.id < b.id; }))
        return;
    std::vector<std::size_t> order =
        lf_orderById(stands.size(), [&](std::size_t i) -> const std::string& { return stands[i].id; });
    // order[i] is the record that belongs at place i.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        Stand held = std::move(stands[start]);
        std::size_t place = start;
        while (order[place] != start) {
            const std::size_t from = order[place];
            stands[place] = std::move(stands[from]);
            order[place] = place;
            place = from;
        }
        stands[place] = std::move(held);
        order[place] = place;
    }
}

}  // namespace

void lf_generateAirportFile(ApfData& apfData, int helipadCount) {
    if (apfData.stands.empty())
        return;
    const bool parvolan = apfData.publisher == "parvolan";
    const std::filesystem::path& folder = parvolan ? gf_scanParvolanFolder() : gf_scanThirdpartyFolder();
    const std::size_t count = apfData.stands.size();
    std::string line = fmt::format("Generated {}: {} position{}", apfData.icao + ".xml", count, count == 1 ? "" : "s");
    if (helipadCount >= 1)
        line += fmt::format(", of which {} helipad{}", helipadCount, helipadCount == 1 ? "" : "s");
    gf_addScanLogLine(line);
    lf_sortStandsById(apfData.stands);
    std::filesystem::create_directories(folder);
    const std::string name = apfData.icao + ".xml";
    const std::filesystem::path file = folder / name;
    // Two tasks never write one airport's file at once; files of other airports are written side
    // by side (each save is flushed to the disk, which takes longer than reading the scenery).
    std::lock_guard lock(airportMutex(apfData.icao));
    if (gf_writeApf(apfData, file, 1))
        airportsLinkedFlag.store(true);
    else
        gf_addScanLogLine(fmt::format("{}Generating {} did not succeed", "===> ",
                                      ((parvolan ? myParvolanFolder() : myThirdpartyFolder()) / name).string()));
}

}  // namespace zeb
