// VAV-regcodes.xml as the download server gives it: arbitrary bytes. A file that does not load
// is reported as false; a stored registration the decoder rejects raises the decoder's
// std::out_of_range, an expected outcome; anything else must not happen. Every entry has a title.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "models/regcodes.h"
#include "support/fuzz_support.h"

namespace {

// The run's own folder below the temporary folder, removed when the process ends.
struct RunFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("dvtn-fuzz-vav-" + std::to_string(getpid()));
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A folder of its own with absolute paths (the reader keeps backups beside the file): the
    // working directory stays, so that libFuzzer finds its corpus folders given relative to it.
    static const RunFolder run;
    const std::filesystem::path file = run.path / "VAV-regcodes.xml";
    dvtn_fuzz::writeInput(file, dvtn_fuzz::asText(data, size));
    std::vector<zeb::RegcodeEntry> entries;
    try {
        zeb::gf_readVavRegcodesXml(file, entries);
    } catch (const std::out_of_range&) {
        return 0;
    }
    for (const zeb::RegcodeEntry& e : entries)
        dvtn_fuzz::check(!e.title.empty(), "an entry without a title");
    return 0;
}
