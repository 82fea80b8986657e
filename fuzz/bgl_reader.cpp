// Scenery files of add-on airports: the bytes as a .BGL file through the folder walk's pre-test
// and the scan's task (link step and park file generation into the work folder). No read leaves
// the file, every end is normal or the out-of-range error of a file pointing outside itself,
// and what is generated is a park file the reader loads.
#include "airportdata/bgl_reader.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <pugixml.hpp>

#include "airportdata/scan_log.h"
#include "base/config_params.h"
#include "support/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const dvtn_fuzz::InWorkFolder inWork;
    const std::string_view bytes = dvtn_fuzz::asText(data, size);
    // The first byte chooses the simulator, so records 0x0113 take both ways.
    zeb::MSFS_2020.value = size > 0 && (data[0] & 1) != 0;
    fs::remove_all("airports/my_thirdparty");
    fs::remove_all("TBLO");
    const fs::path file = dvtn_fuzz::writeInput("Community/fuzz-package/scenery/fuzz.bgl", bytes);
    // Bit 1 of the first byte makes the file 4 GB long, a hole after the input's bytes (read as
    // zeros): counts and offsets that reach far into a large file are followed as the scan follows
    // them, within the run's memory limit.
    if (size > 0 && (data[0] & 2) != 0)
        fs::resize_file(file, std::uint64_t{4} << 30);
    (void)zeb::lf_hasAirportSection(file);
    // The scan's task (pre-test, then the records), and the records read without the pre-test.
    for (const auto task : {&zeb::lf_scanSceneryFile, &zeb::lf_toParkingPositions}) {
        try {
            try {
                task(file);
            } catch (const zeb::SceneryFileError& e) {
                dvtn_fuzz::check(e.path() == file.string(), "the scan's task names another file");
                std::rethrow_exception(e.cause());
            }
        } catch (const std::out_of_range&) {
            // a file pointing outside itself
        }
    }
    zeb::gf_clearScanLog();
    if (fs::is_directory("airports/my_thirdparty"))
        for (const auto& entry : fs::directory_iterator("airports/my_thirdparty")) {
            if (entry.path().extension() != ".xml")
                continue;
            pugi::xml_document doc;
            dvtn_fuzz::check(static_cast<bool>(doc.load_file(entry.path().c_str())), "a generated file does not load");
            for (pugi::xml_node p : doc.child("parkpositions").children("parkpos"))
                dvtn_fuzz::check(std::string(p.attribute("heading").value()).find("nan") == std::string::npos &&
                                     std::string(p.attribute("radius").value()).find("nan") == std::string::npos,
                                 "a stand written as nan");
        }
    return 0;
}
