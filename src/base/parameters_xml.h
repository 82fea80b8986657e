#pragma once
// parameters.xml: the user's settings between runs, and the "parameter" element form that the
// airport park files use too.
//
// The file holds one top-level element "parameters" with one element
//   <parameter name="KEY" value="TEXT" />
// per setting (bool "true"/"false", int in decimal, text as it stands). At every start and
// restart gf_readParameters reads every loaded setting, writes a file of defaults when there is
// none, completes a file that lacks settings and drops empty library-folder entries. After that
// each setting is saved alone at the moment it changes (Parameter::save).
//
// Every load-modify-save of the file runs under one process-wide lock, and every write goes to a
// temporary file in the same folder that is flushed to the disk and then replaces parameters.xml
// (gf_writeFileAtomically), so neither two saves at the same moment nor a crash in the middle of
// a save lose settings; the temporary files of a save cut short are removed at the next start. A file that cannot be
// parsed is kept as parameters.xml.bad before it is replaced, and the user is told so.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "base/parameters.h"

namespace zeb {

// "/parameters/parameter[@name='NAME']", the name inserted as it stands.
std::string gf_parameterXPath(std::string_view name);

// Each appends one child element "parameter" with "name" and then "value" to a document or
// element node; false when the node is null or neither a document nor an element, or an append
// fails.
bool gf_appendStringParameter(pugi::xml_node node, std::string_view name, std::string_view value);
bool gf_appendBoolParameter(pugi::xml_node node, std::string_view name, bool value);
bool gf_appendIntParameter(pugi::xml_node node, std::string_view name, std::int32_t value);

// LATERAL_RANGE := n limited to its limits, then both derived ranges (lateralRangeNm,
// lateralRangeMetres in base/config_params.h) from the limited value.
// Does not save.
void gf_setLateralRange(int n);

// The start-up's read of parameters.xml: the load lists of base/config_params.h loaded by
// gf_loadParameters, then the version check (a program update forces a new scan of liveries
// and airports and deletes the installer), then LATERAL_RANGE limited and the derived ranges
// set. An installer that cannot be deleted is logged; the forced scans stay.
void gf_readParameters();

// Loads the six lists from parameters.xml in this order (or writes a file of their defaults when
// there is none or it cannot be parsed), between two banner lines in Log.txt, and saves the
// completed file once. Check marks and edit fields are set from the values read.
void gf_loadParameters(const std::vector<BoolParameter*>& plainSwitches,
                       const std::vector<GuiBoolParameter*>& checkBoxes,
                       const std::vector<NumParameter<int>*>& plainNumbers,
                       const std::vector<GuiNumParameter<int>*>& editNumbers,
                       const std::vector<StringParameter*>& texts, const std::vector<GuiStringParameter*>& editTexts);

// The file itself: the settings folder's parameters.xml, and where an unparsable one is kept.
std::filesystem::path gf_parametersFile();
std::filesystem::path gf_badParametersFile();

// One setting's save: loads parameters.xml, sets (or appends) the element `name` to valueText,
// writes the file back. Logs "saving xml did not work?" when it cannot be written; never
// throws. Parameter::save calls it.
void gf_saveParameterText(const std::string& name, const std::string& valueText);
// The same, with the text taken from currentText under the file lock (Parameter::save passes
// its current value, so concurrent changes of one setting leave the file with the last value).
void gf_saveParameter(const std::string& name, const std::function<std::string()>& currentText);

// Removes the first element `name` from parameters.xml; true when one was removed.
bool gf_removeParameterElement(const std::string& name);

// The setting's element in a loaded document: the first match of gf_parameterXPath(name), or a
// null node.
pugi::xml_node gf_findParameterElement(const pugi::xml_document& doc, const std::string& name);

}  // namespace zeb
