#pragma once
// Learned airport files: what the program learned at a park airport (stand use, changed stands,
// stands added by hand, the per-airport settings), kept under airports/learned and merged on top
// of the airport's park file when it is loaded again. A learned file with the parameter
// "handmade" replaces the park file's stands altogether.
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "airportdata/apf_data.h"

namespace zeb {

// The learned file of the park file at path (a server path "archive/..." or a local path
// beginning with "airports"), given the file's publisher:
//   archive/stock/X.xml                  -> airports/learned/stock/X.xml
//   archive/thirdparty/Some%20Pub/X.xml   -> airports/learned/thirdparty/Some Pub/X.xml
//   airports/my_thirdparty/X.xml         -> airports/learned/thirdparty/<publisher>/X.xml
//   airports/my_parvolan/X.xml           -> airports/learned/parvolan/X.xml
// Any other path is used as it stands. Empty for an empty path, and (logged) when the publisher
// folder would be empty, "." or "..", hold a separator, ':' or a control character, or when the
// result does not lie inside airports/learned once links are resolved.
std::filesystem::path lf_learnedApfPath(const std::string& path, const std::string& publisher);

// Where an unreadable learned file is kept: X.xml -> X.0.xml, a name without a dot gains ".0".
std::filesystem::path lf_keptLearnedPath(const std::filesystem::path& learnedPath);

// Merges the learned file into stands and the per-airport settings; sets apfHandmade for a
// handmade file. A file that cannot be loaded, fails the meta check or whose merge ends by an
// exception is kept as its ".0" copy. Never throws.
void lf_readLearned(const std::filesystem::path& learnedPath, const ApfHeader& header, std::vector<Stand>& stands);

// False when the element's "id" is not the stand's; otherwise applies its radius and cargo
// changes and adds its options that the stand does not hold yet, and returns true.
bool lf_applyLearnedParkpos(Stand& stand, pugi::xml_node parkpos);

}  // namespace zeb
