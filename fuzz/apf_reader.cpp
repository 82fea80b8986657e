// Airport park files as they come from the download server, a scenery scan or a user's hand: the
// same bytes read as a park file, merged as a learned file and read as a link file. Nothing
// raises but the reader's two user errors, and what is read keeps its promises: stands numbered
// 1..n with neighbours among them, finite positions, and a followed link names an archive path.
#include "airportdata/apf_reader.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "airportdata/apf_learned.h"
#include "airportdata/apf_locations.h"
#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/errors.h"
#include "support/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

void lf_checkStands(const std::vector<zeb::Stand>& stands, bool numbered) {
    for (std::size_t i = 0; i < stands.size(); ++i) {
        const zeb::Stand& s = stands[i];
        dvtn_fuzz::check(std::isfinite(s.latitude) && std::isfinite(s.longitude) && std::isfinite(s.heading),
                         "a stand without a finite position");
        if (!numbered)
            continue;
        dvtn_fuzz::check(s.number == i + 1, "stands are not numbered in list order");
        for (std::uint32_t n : s.neighbours)
            dvtn_fuzz::check(n >= 1 && n <= stands.size() && n != s.number, "a neighbour outside the list");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The readers take paths relative to the program folder; libFuzzer reads its seed files
    // relative to where it was started, so the work folder is the working directory only while
    // one input runs.
    static const fs::path started = fs::current_path();
    static const fs::path& work = []() -> const fs::path& {
        const fs::path& folder = dvtn_fuzz::workFolder();
        for (const char* sub : {"airports/my_thirdparty", "airports/learned/stock"})
            fs::create_directories(folder / sub);
        return folder;
    }();
    fs::current_path(work);
    struct Back {
        ~Back() { fs::current_path(started); }
    } back;
    const std::string_view bytes = dvtn_fuzz::asText(data, size);
    zeb::parkAirport.code = "FUZZ";

    // As the park airport's file.
    dvtn_fuzz::writeInput("airports/my_thirdparty/FUZZ.xml", bytes);
    {
        std::lock_guard lock(zeb::standListMutex);
        zeb::standList.clear();
    }
    zeb::ApfHeader header;
    zeb::QualityFactors factors;
    try {
        zeb::gf_readApf("airports/my_thirdparty/FUZZ.xml", header, factors);
        lf_checkStands(zeb::standList, true);
    } catch (const zeb::UserErrorException&) {
        // a missing altitude or a repeated stand id: the user's to mend
    }
    dvtn_fuzz::check(factors.real >= -1 && factors.real <= 100 && factors.soft >= -1 && factors.soft <= 100,
                     "quality factors out of range");

    // As a learned file merged into two stands.
    const fs::path learned = "airports/learned/stock/FUZZ.xml";
    dvtn_fuzz::writeInput(learned, bytes);
    std::vector<zeb::Stand> stands;
    stands.emplace_back("A1", std::vector<zeb::ParkPosOption>{}, zeb::StandPose{50, 8, 0}, 20, false, false, false);
    stands.emplace_back("A2", std::vector<zeb::ParkPosOption>{}, zeb::StandPose{50.001, 8, 0}, 20, true, false, false);
    zeb::lf_readLearned(learned, header, stands);
    lf_checkStands(stands, false);
    dvtn_fuzz::check(fs::exists(learned), "the learned file is gone");
    fs::remove(zeb::lf_keptLearnedPath(learned));

    // As a link file.
    dvtn_fuzz::writeInput("airports/my_thirdparty/FUZZ.txt", bytes);
    std::string path;
    if (zeb::lf_readRedirectFile("airports/my_thirdparty/FUZZ.txt", path)) {
        dvtn_fuzz::check(zeb::gf_isArchivePath(path) && path.find("/../") == std::string::npos &&
                             path.find("/./") == std::string::npos && path.find('\\') == std::string::npos,
                         "a link to something else than an archive path");
    }
    return 0;
}
