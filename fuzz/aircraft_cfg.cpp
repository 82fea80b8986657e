// One aircraft.cfg's bytes, read as a standard file and as an IVAO file: the encoding probe, the
// reader, the numbering check, the type, the section collectors and both section processors,
// against a small database. A base_container value under three characters raises
// std::out_of_range, an expected outcome; anything else must not escape. Every record has an
// airline, a type and a title, and no title is made twice.
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/livery_scan_internal.h"
#include "models/model_database.h"
#include "support/fuzz_support.h"

namespace {

void lf_setUpDatabase() {
    zeb::validModels = {"A320", "B738", "C172", "A20N", "B744"};
    zeb::largeModels = {"A320", "B738", "A20N"};
    zeb::heavyModels = {"B744"};
    zeb::icaoAirlines = {"DLH", "BAW", "KLM", "ZZZ", "PVT"};
    zeb::modelFixes = {{"B38M", "B738"}};
    zeb::dbaseRegcodes = {{"D-AIAB", {"DLH", "A320", "", false}}, {"N12", {"PVT", "C172", "", false}}};
    zeb::gf_listShortPvtRegcodes();
}

void lf_checkRecords(const std::vector<zeb::LiveryData>& records, std::set<std::string>& titles) {
    for (const zeb::LiveryData& l : records) {
        dvtn_fuzz::check(!l.airline.empty() && !l.type.empty() && !l.title.empty(),
                         "a record without airline, type or title");
        dvtn_fuzz::check(titles.insert(l.title).second, "a title made twice");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (lf_setUpDatabase(), true);
    (void)ready;
    const dvtn_fuzz::InWorkFolder inFolder;
    const std::string text(dvtn_fuzz::asText(data, size));
    const std::filesystem::path standard = dvtn_fuzz::writeInput("lib/pkg/SimObjects/Airplanes/A/aircraft.cfg", text);
    const std::filesystem::path ivao =
        dvtn_fuzz::writeInput("lib/IVAO_MTL/SimObjects/Airplanes/IVAO_A320/aircraft.cfg", text);
    std::filesystem::create_directories(ivao.parent_path() / "texture.DLH");
    std::set<std::string> titles;
    try {
        lf_checkRecords(zeb::lf_searchLiveriesinFile(1, standard), titles);
    } catch (const std::out_of_range&) {
    }
    lf_checkRecords(zeb::lf_searchIvaoLiveriesInFile(1, ivao), titles);
    zeb::gf_resetLiveryScanState();
    return 0;
}
