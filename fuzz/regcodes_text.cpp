// A user's registration-code file in input/my_regcodes: any bytes, any line length, any number of
// fields. Every line ends as an entry or a logged error; an entry has a title, and its codes are
// sorted, distinct, at most 12 characters long, and at least 3 when there are several.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "models/regcodes.h"
#include "support/fuzz_support.h"

namespace {

// The run's own folder below the temporary folder, removed when the process ends.
struct RunFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("dvtn-fuzz-regcodes-" + std::to_string(getpid()));
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A folder of its own with absolute paths: the working directory stays, so that libFuzzer
    // finds its corpus folders given relative to it.
    static const RunFolder run;
    const std::filesystem::path folder = run.path / "my_regcodes";
    dvtn_fuzz::writeInput(folder / "codes.txt", dvtn_fuzz::asText(data, size));
    std::vector<zeb::RegcodeEntry> entries;
    zeb::gf_readRegcodesFolder(folder, entries);
    for (const zeb::RegcodeEntry& e : entries) {
        dvtn_fuzz::check(!e.title.empty(), "an entry without a title");
        dvtn_fuzz::check(std::is_sorted(e.codes.begin(), e.codes.end()) &&
                             std::adjacent_find(e.codes.begin(), e.codes.end()) == e.codes.end(),
                         "codes not sorted and distinct");
        for (const std::string& code : e.codes) {
            dvtn_fuzz::check(!code.empty() && code.size() <= 12, "a code of a wrong length");
            dvtn_fuzz::check(e.codes.size() == 1 || code.size() >= 3, "a short code among several");
        }
    }
    return 0;
}
