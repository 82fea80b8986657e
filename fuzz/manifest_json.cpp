// The manifest.json of an add-on package: the bytes as a package's manifest, read by the
// publisher detection of a scenery file in it. Nothing raises out of it, whatever the text.
#include <cstdint>
#include <filesystem>

#include "airportdata/publisher_detection.h"
#include "airportdata/scan_log.h"
#include "support/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const dvtn_fuzz::InWorkFolder inWork;
    dvtn_fuzz::writeInput("Community/fuzz-package/manifest.json", dvtn_fuzz::asText(data, size));
    const std::string scenery = (fs::current_path() / "Community/fuzz-package/scenery/fuzz.bgl").string();
    const zeb::PublisherInfo info = zeb::gf_publisherOfPath(scenery);
    dvtn_fuzz::check(!info.publisher.empty(), "no publisher text");
    zeb::gf_clearScanLog();
    return 0;
}
