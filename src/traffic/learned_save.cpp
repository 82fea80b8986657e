#include "traffic/learned_save.h"

#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "airportdata/apf_writer.h"
#include "airportdata/park_file_state.h"
#include "airportdata/quality_factors.h"
#include "airportdata/stand_list.h"
#include "base/message_line.h"
#include "base/util/clocks.h"
#include "traffic/park_airport_updates.h"

namespace zeb {

namespace {

// The stands the learned file holds, renumbered: every stand of a handmade airport with all its
// options; otherwise the stands with a learned option, a changed radius or cargo mark, or made by
// hand, without the options of the airport's own file. Options put aside by the static parking
// (serial 0) are counted again, as the next parking adjustment would.
std::vector<Stand> lf_learnedStands() {
    std::vector<Stand> stands;
    std::lock_guard lock(standListMutex);
    for (const Stand& s : standList) {
        Stand copy = s;
        if (!apfHandmade) {
            std::erase_if(copy.options, [](const ParkPosOption& o) { return o.fromFile == 1; });
            if (copy.options.empty() && !copy.manual && !copy.radiusChanged && !copy.cargoChanged)
                continue;
        }
        std::int32_t serial = 0;
        for (ParkPosOption& o : copy.options)
            o.serial = ++serial;
        copy.realSightings.clear();
        copy.softSightings.clear();
        stands.push_back(std::move(copy));
    }
    return stands;
}

}  // namespace

void lf_saveLearnedAirportFile() {
    ApfData data;
    data.icao = parkAirport.code;
    data.airportName = apfHeader.airportName;
    data.publisher = apfHeader.publisher;
    data.altitude = apfHeader.altitude;
    data.qualityFactors = {0, 0};
    data.stands = lf_learnedStands();
    if (apfHandmade)
        data.qualityFactors = gf_qualityFactor(data.stands);

    const std::filesystem::path path = apfLearnedPath;
    bool ok = false;
    if (!path.empty()) {
        std::filesystem::create_directories(path.parent_path());  // throws when it cannot be made
        ok = gf_writeApf(data, path, 0);
    }
    const std::string time = gf_utcClock();
    if (ok)
        gf_showMessage(fmt::format("{}{} \"{}\" saved with {} update{} {}", time, apfHandmade ? " handmade" : "",
                                   path.generic_string(), learnedUpdates, learnedUpdates == 1 ? "" : "s",
                                   apfSettingsChanged.load() ? "and one or more parameter changes" : ""),
                       true);
    else
        gf_showMessage(fmt::format("{} saving \"{}\" did not succeed", time,
                                   path.empty() ? parkAirport.code + ".xml" : path.generic_string()),
                       true);
    learnedUpdates = 0;
    apfSettingsChanged.store(false);
}

}  // namespace zeb
