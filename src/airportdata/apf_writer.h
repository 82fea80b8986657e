#pragma once
// The one writer of airport park files: mode 1 a generated file in the full form (every stand
// with its position, no options), mode 0 a learned file (the per-airport settings; hand-added
// stands and every stand of a handmade airport in full form, changed stands in change form,
// the others by id alone; each with its options).
//
// The text is written straight into one buffer, without a document tree: the XML declaration,
// the meta block, the "parameters" element and the "parkpositions" element, indented by tabs,
// empty elements closed by " />", attribute values escaped as base/xml_meta.h says.
#include <filesystem>
#include <string>

#include "airportdata/apf_data.h"

namespace zeb {

// Appends the park file's text of the data to out.
void gf_appendApfText(const ApfData& apfData, int mode, std::string& out);
// Writes the data as a park file at path in one write, replacing an existing file only once the
// new one is complete. False when it cannot be written (the folder must exist).
bool gf_writeApf(const ApfData& apfData, const std::filesystem::path& path, int mode);

// Appends one "opt" element line at that depth (tabs); an option with serial 0 is left out.
void lf_appendOptText(std::string& out, const ParkPosOption& option, int depth);

}  // namespace zeb
