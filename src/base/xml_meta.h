#pragma once
// The "meta" block that begins every XML file the program generates (LiveriesScanned.xml, the
// airport park files), and small XML helpers.
//
// The block is one element "meta" holding one element "info" per item, each with "name" and
// then "value", in this order:
//   author    "Dorvantine"
//   version   the program's version "10.9.8"
//   date      the UTC date, e.g. "Dec  5, 2026" (day right-aligned in two characters)
//   copyright the copyright text
//   MSFS      "2020" with MSFS_2020 on, else "2024"
// The item names are the names of the settings author, version, date, copyright and MSFS
// (base/config_params.h). Readers check only that author, date and version exist.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "base/parameters.h"

namespace zeb {

// Appends the meta block to node (a document: the block is then a top-level element). True when
// the "meta" element and all five items were appended.
bool gf_writeMeta(pugi::xml_node node);

// The text of a file written without a document tree, byte for byte what a document save with
// tab indentation gives: the XML declaration line, and the meta block as top-level element.
void gf_appendXmlDeclaration(std::string& out);
void gf_appendMetaText(std::string& out);

// Appends ` NAME="VALUE"` with the value escaped as a document save escapes it (&, <, " and the
// control characters; the value ends at a NUL character, as a C string would).
void gf_appendXmlAttribute(std::string& out, std::string_view name, std::string_view value);

// Whether an attribute holds the value as it is: no character of it is escaped (nor a NUL).
bool gf_isPlainXmlText(std::string_view value);

// Appends the line TABS<ELEMENT name="NAME" value="VALUE" />, depth tabs in front.
void gf_appendNameValueLine(std::string& out, int depth, std::string_view elementName, std::string_view name,
                            std::string_view value);

// True when the top-level meta block holds the items author, date and version (any value, the
// empty text included); otherwise logs "meta data incorrect?" highlighted and returns false.
bool gf_checkMeta(pugi::xml_node node);

// The value of one meta item of the document that holds node ("" when the item has no "value"
// attribute); nullopt when there is no such item in a top-level "meta" element.
std::optional<std::string> gf_readMetaItem(pugi::xml_node node, const StringParameter& item);

// "/meta/info[@name='NAME']".
std::string gf_metaXPath(std::string_view name);

// Appends <ELEMENT name="NAME" value="VALUE"/> (the attributes in that order) to a document or
// element node; false when parent is neither, or an append fails.
bool gf_appendNameValue(pugi::xml_node parent, const char* elementName, std::string_view name, std::string_view value);

// Appends <info name="NAME" value="VALUE"/>; false when metaElement is not a document or element
// node, or an append fails.
bool gf_appendInfo(pugi::xml_node metaElement, std::string_view name, std::string_view value);

// The date item's text for a moment: "Mmm dd, yyyy" in UTC, the day right-aligned in two
// characters.
std::string gf_metaDateText(std::time_t moment);

// The text of the node's first attribute with that name; "" when the node is null, there is no
// such attribute, or its value is empty.
std::string gf_xmlAttributeText(pugi::xml_node node, std::string_view attributeName);

// Writes the document (XML declaration, tab indentation, UTF-8) with gf_writeFileAtomically, so
// neither readers nor a crash ever leave half a file. True when it was written. Logs nothing.
bool gf_writeXmlFile(const pugi::xml_document& document, const std::filesystem::path& path);

// gf_writeXmlFile with a log line: "\"PATH\" saved" or "could not save to \"PATH\"". Never throws
// for a file problem.
bool gf_saveXml(const pugi::xml_document& document, const std::filesystem::path& path);

}  // namespace zeb
