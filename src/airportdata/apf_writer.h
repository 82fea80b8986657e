#pragma once
// The one writer of airport park files: mode 1 a generated file in the full form (every stand
// with its position, no options), mode 0 a learned file (the per-airport settings; hand-added
// stands and every stand of a handmade airport in full form, changed stands in change form,
// the others by id alone; each with its options).
#include <cstddef>
#include <filesystem>
#include <string_view>

#include <pugixml.hpp>

#include "airportdata/apf_data.h"

namespace zeb {

// Builds the document of the data into doc (which must be empty); false when the meta block or
// the parameters cannot be appended.
bool gf_buildApfDocument(const ApfData& apfData, int mode, pugi::xml_document& doc);
// Writes the data as a park file at path, replacing an existing file only once the new one is
// complete. False when the document cannot be built or saved (the folder must exist).
bool gf_writeApf(const ApfData& apfData, const std::filesystem::path& path, int mode);

bool lf_writeApfParameters(pugi::xml_node doc, const ApfData& apfData, int mode);
void lf_writeParkpos(pugi::xml_node parkpositions, const Stand& stand, int mode);
// An option with serial 0 is left out.
void lf_writeOpt(pugi::xml_node parkpos, const ParkPosOption& option);
bool lf_appendSizeParameter(pugi::xml_node node, std::string_view name, std::size_t count);

}  // namespace zeb
