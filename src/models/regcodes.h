#pragma once
// Registration codes: which installed livery belongs to which real aircraft, by registration.
//
// regcodeMap and specialLiveries are filled with the livery index (in-line codes of the
// installed liveries first, then VAV-regcodes.xml from the download server, then the user's
// files in input/my_regcodes, each later source replacing a code of an earlier one) and emptied
// with it by gf_clearLiveryTables. They are written on the start-up thread before the traffic
// starts and only read afterwards (by the main loop's matcher), without a lock.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "models/title_view.h"

namespace zeb {

// Registration code -> the installed title it belongs to.
extern std::unordered_map<std::string, TitleView, TextHash, TextEqual> regcodeMap;
// The installed special liveries, in the order they were named (a title may stand twice); the
// matcher gives them to no other aircraft.
extern std::vector<TitleView> specialLiveries;
// The texts of specialLiveries, for the matcher's membership test.
extern std::unordered_set<TitleView> specialTitleSet;
// Titles the livery scan leaves out (whole text, case and all): filled before a scan, emptied when
// it ends; the scan's workers look titles up in it without a lock.
extern std::unordered_set<std::string> dontUseTitles;
// The lines of output/info/OfflineRegcodes.txt, made anew by each offline processing.
extern std::vector<std::string> offlineRegcodeReport;

// One entry of a registration-code source. An entry without codes is a don't-use entry.
struct RegcodeEntry {
    std::string title;
    std::vector<std::string> codes;  // sorted ascending, without duplicates
    bool special = false;
    friend bool operator==(const RegcodeEntry&, const RegcodeEntry&) = default;
};

// Appends the entries of every *.TXT file (any letter case) directly in the folder. Each line is
// "title", "title;codes" or "title;codes;#" (codes a comma list); wrong lines are logged and
// dropped. False when any line had an error or the folder could not be read (logged).
bool gf_readRegcodesFolder(const std::filesystem::path& folder, std::vector<RegcodeEntry>& entries);

// Appends the entries of a VAV-regcodes.xml document ("VAV-regcodes"/"livery" with "title",
// "reg" in the registration coding, "special") and keeps two backup copies of the file. False
// (logged "Failed to load {}") when the file cannot be loaded. A stored registration that the
// decoder rejects throws the decoder's exception.
bool gf_readVavRegcodesXml(const std::filesystem::path& path, std::vector<RegcodeEntry>& entries);

}  // namespace zeb
