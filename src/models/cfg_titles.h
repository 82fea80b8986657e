#pragma once
// The titles of an aircraft.cfg as the livery scan reads them (any of its encodings, a bare
// title kept whole), for the embedded simulator's list of creatable containers.
#include <filesystem>
#include <set>
#include <string>

namespace zeb {

// Adds the title of every [fltsim.N] section of one aircraft.cfg; a file that cannot be read
// adds the titles read before the failure.
void gf_addCfgTitles(const std::filesystem::path& cfg, std::set<std::string>& titles);

}  // namespace zeb
