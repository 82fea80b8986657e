#pragma once
// The "parameters" block of an airport park file: one <parameter name="" value=""/> per item
// under the top-level "parameters" element; the first element of a name counts.
#include <cstdint>
#include <optional>
#include <string>

#include <pugixml.hpp>

namespace zeb {

// Each: nullopt when the document has no such parameter; otherwise its "value" converted (a
// missing "value" gives false, 0 or ""). Booleans are true when the text begins with 1, t, T, y
// or Y; integers are decimal, limited to the range of the type.
std::optional<bool> lf_readBoolParameter(const pugi::xml_document& doc, const std::string& name);
std::optional<std::int32_t> lf_readIntParameter(const pugi::xml_document& doc, const std::string& name);
std::optional<std::uint32_t> lf_readUnsignedParameter(const pugi::xml_document& doc, const std::string& name);
std::optional<std::string> lf_readStringParameter(const pugi::xml_document& doc, const std::string& name);

}  // namespace zeb
