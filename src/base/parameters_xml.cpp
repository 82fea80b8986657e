// parameters.xml: loading, completing with defaults, saving one setting, and the derived
// lateral range.
#include "base/parameters_xml.h"

#include <functional>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/file_helpers.h"
#include "base/util/geodesy.h"
#include "base/util/version.h"
#include "base/xml_meta.h"

namespace zeb {

namespace {

// Serialises every load-modify-save of parameters.xml in the process. Recursive: the start-up's
// load holds it throughout and removes library-folder entries with their own load and save.
std::recursive_mutex& lf_fileMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The first top-level element "parameters", or a null node.
pugi::xml_node lf_parametersElement(const pugi::xml_document& doc) {
    for (pugi::xml_node child : doc.children())
        if (child.type() == pugi::node_element && std::string_view(child.name()) == "parameters")
            return child;
    return {};
}

// A file that exists but cannot be parsed is about to be replaced: keep it as
// parameters.xml.bad and tell the user.
void lf_keepUnparsableFile(const pugi::xml_parse_result& result) {
    if (result.status == pugi::status_ok || result.status == pugi::status_file_not_found)
        return;
    const std::filesystem::path file = gf_parametersFile();
    const std::filesystem::path bad = gf_badParametersFile();
    std::error_code ec;
    std::filesystem::copy_file(file, bad, std::filesystem::copy_options::overwrite_existing, ec);
    const std::string text = ec ? fmt::format("{} could not be read ({}) and is replaced by default values",
                                              file.string(), result.description())
                                : fmt::format("{} could not be read ({}): kept as {}, default values taken",
                                              file.string(), result.description(), bad.string());
    gf_logHighlighted(text);
    gf_showMessage(text, false);
}

pugi::xml_parse_result lf_loadFile(pugi::xml_document& doc) {
    return doc.load_file(gf_parametersFile().c_str());
}

void lf_saveOrComplain(const pugi::xml_document& doc) {
    if (!gf_writeXmlFile(doc, gf_parametersFile()))
        gf_log("saving xml did not work?");
}

void lf_checkVersionUpdate() {
    const Version& running = programVersion();
    if (PROGRAM_VERSION.value.empty()) {
        // A first start forces no scan.
        PROGRAM_VERSION.setValue(running.text());
        return;
    }
    // A text that is no version reads as 0.0.0, so it counts as an update.
    const Version stored(PROGRAM_VERSION.getValue());
    if (stored != running)
        PROGRAM_VERSION.setValue(running.text());
    if (!(stored < running))
        return;

    gf_log(fmt::format("This is a version update from {} -> {}", stored.text(), running.text()));
    // The rescans are forced first, so an installer that cannot be removed does not cost them.
    for (GuiBoolParameter* scan : {&SCAN_LIVERIES, &SCAN_AIRPORTS}) {
        scan->value = true;
        scan->save();
        scan->showValue();
    }
    const std::filesystem::path& installer = installerFile();
    std::error_code ec;
    if (std::filesystem::exists(installer, ec) && !std::filesystem::remove(installer, ec)) {
        gf_logHighlighted(fmt::format("{} could not be removed: {}", installer.string(), ec.message()));
    }
}

}  // namespace

std::string gf_parameterXPath(std::string_view name) {
    return fmt::format("/parameters/parameter[@name='{}']", name);
}

bool gf_appendStringParameter(pugi::xml_node node, std::string_view name, std::string_view value) {
    return gf_appendNameValue(node, "parameter", name, value);
}

bool gf_appendBoolParameter(pugi::xml_node node, std::string_view name, bool value) {
    return gf_appendNameValue(node, "parameter", name, value ? "true" : "false");
}

bool gf_appendIntParameter(pugi::xml_node node, std::string_view name, std::int32_t value) {
    return gf_appendNameValue(node, "parameter", name, fmt::format("{}", value));
}

pugi::xml_node gf_findParameterElement(const pugi::xml_document& doc, const std::string& name) {
    try {
        return doc.select_node(gf_parameterXPath(name).c_str()).node();
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

std::filesystem::path gf_parametersFile() {
    return parametersPath();
}

std::filesystem::path gf_badParametersFile() {
    std::filesystem::path bad = gf_parametersFile();
    bad += ".bad";
    return bad;
}

void gf_setLateralRange(int n) {
    // Limited first, so the derived ranges always match the setting.
    LATERAL_RANGE.setClamped(n);
    const int nm = LATERAL_RANGE.value;
    lateralRangeNm = static_cast<double>(nm);
    lateralRangeMetres = static_cast<int>(nm * metresPerNm);
}

void gf_saveParameterText(const std::string& name, const std::string& valueText) {
    gf_saveParameter(name, [&valueText] { return valueText; });
}

void gf_saveParameter(const std::string& name, const std::function<std::string()>& currentText) {
    try {
        std::lock_guard lock(lf_fileMutex());
        // Read under the file lock: when two threads change one setting at once, the save that
        // writes last writes the value that was set last.
        const std::string valueText = currentText();
        pugi::xml_document doc;
        const pugi::xml_parse_result result = lf_loadFile(doc);
        pugi::xml_node parameters = result ? lf_parametersElement(doc) : pugi::xml_node();
        if (parameters) {
            if (pugi::xml_node element = gf_findParameterElement(doc, name)) {
                pugi::xml_attribute value = element.attribute("value");
                // An element without the attribute gains it, so the change persists.
                if (!value)
                    value = element.append_attribute("value");
                value.set_value(valueText.c_str());
            } else {
                gf_appendStringParameter(parameters, name, valueText);
            }
        } else {
            lf_keepUnparsableFile(result);
            gf_appendStringParameter(doc.append_child("parameters"), name, valueText);
        }
        gf_log(fmt::format("{}={}", name, valueText));
        lf_saveOrComplain(doc);
    } catch (const std::exception& e) {
        gf_log(fmt::format("saving xml did not work? {}", e.what()));
    }
}

bool gf_removeParameterElement(const std::string& name) {
    std::lock_guard lock(lf_fileMutex());
    pugi::xml_document doc;
    if (!lf_loadFile(doc))
        return false;
    bool removed = false;
    if (pugi::xml_node parameters = lf_parametersElement(doc)) {
        pugi::xml_node element = gf_findParameterElement(doc, name);
        if (element && element.parent() == parameters) {
            parameters.remove_child(element);
            gf_log("Parameter " + name + " removed");
            removed = true;
        }
    }
    lf_saveOrComplain(doc);
    return removed;
}

namespace {

// The six lists that gf_loadParameters loads, in its order.
struct LoadLists {
    const std::vector<BoolParameter*>& plainSwitches;
    const std::vector<GuiBoolParameter*>& checkBoxes;
    const std::vector<NumParameter<int>*>& plainNumbers;
    const std::vector<GuiNumParameter<int>*>& editNumbers;
    const std::vector<StringParameter*>& texts;
    const std::vector<GuiStringParameter*>& editTexts;
};

// No file, or one that cannot be parsed: a new document of every default, saved as the file.
void lf_writeDefaults(const LoadLists& lists, pugi::xml_document& doc, const std::filesystem::path& file) {
    doc.reset();
    pugi::xml_node parameters = doc.append_child("parameters");
    if (!parameters)
        return;
    for (BoolParameter* p : lists.plainSwitches)
        p->addDefault(parameters);
    for (GuiBoolParameter* p : lists.checkBoxes) {
        p->addDefault(parameters);
        p->showValue();
    }
    for (NumParameter<int>* p : lists.plainNumbers)
        p->addDefault(parameters);
    for (GuiNumParameter<int>* p : lists.editNumbers) {
        p->addDefault(parameters);
        gf_refreshIntEdit(*p);
    }
    // Library folders are written only once the user sets them; a restart's read forgets those
    // of the run before, as the file does.
    for (StringParameter* p : lists.texts) {
        if (!p->isFolder())
            p->addDefault(parameters);
        else
            p->value = p->defaultValue;
    }
    for (GuiStringParameter* p : lists.editTexts) {
        p->addDefault(parameters);
        gf_refreshStringEdit(*p);
    }
    gf_saveXml(doc, file);
}

// A library folder's setting. An empty one leaves the file, and the loaded document, so the save
// after the load does not write it back; a missing one is never appended. A later element of the
// same name (a hand-edited file) then counts now, as it would at the next start.
void lf_readFolder(StringParameter& p, pugi::xml_document& doc) {
    p.readFolder(doc);
    while (p.value.empty()) {
        pugi::xml_node element = gf_findParameterElement(doc, p.name);
        if (!element)
            break;
        p.removeFromFile();
        element.parent().remove_child(element);
        p.readFolder(doc);
    }
}

// Every setting read from the document; a setting missing from it keeps its default, which is
// appended to the document.
void lf_readAndComplete(const LoadLists& lists, pugi::xml_document& doc) {
    const pugi::xml_node parameters = lf_parametersElement(doc);
    auto complete = [&](bool found, const std::string& name, const std::string& valueText) {
        if (!found && parameters)
            gf_appendStringParameter(parameters, name, valueText);
    };
    auto boolText = [](bool v) -> std::string { return v ? "true" : "false"; };
    for (BoolParameter* p : lists.plainSwitches)
        complete(p->read(doc), p->name, boolText(p->value));
    for (GuiBoolParameter* p : lists.checkBoxes) {
        complete(p->read(doc), p->name, boolText(p->value));
        p->showValue();
    }
    for (NumParameter<int>* p : lists.plainNumbers)
        complete(p->read(doc, true), p->name, fmt::format("{}", p->value.load()));
    for (GuiNumParameter<int>* p : lists.editNumbers) {
        complete(p->read(doc, true), p->name, fmt::format("{}", p->value.load()));
        gf_refreshIntEdit(*p);
    }
    for (StringParameter* p : lists.texts) {
        if (p->isFolder())
            lf_readFolder(*p, doc);
        else
            complete(p->read(doc), p->name, p->getValue());
    }
    for (GuiStringParameter* p : lists.editTexts) {
        complete(p->read(doc), p->name, p->getValue());
        gf_refreshStringEdit(*p);
    }
}

}  // namespace

void gf_loadParameters(const std::vector<BoolParameter*>& plainSwitches,
                       const std::vector<GuiBoolParameter*>& checkBoxes,
                       const std::vector<NumParameter<int>*>& plainNumbers,
                       const std::vector<GuiNumParameter<int>*>& editNumbers,
                       const std::vector<StringParameter*>& texts, const std::vector<GuiStringParameter*>& editTexts) {
    const LoadLists lists{plainSwitches, checkBoxes, plainNumbers, editNumbers, texts, editTexts};
    std::lock_guard lock(lf_fileMutex());
    gf_log(gf_bannerLine(70, 0, true, false, "parameters"));
    const std::filesystem::path file = gf_parametersFile();
    gf_removeStaleTempFiles(file);  // left by a save that was cut short
    pugi::xml_document doc;
    const pugi::xml_parse_result result = lf_loadFile(doc);
    if (!result) {
        gf_log(file.string() + " not found, default values taken:");
        lf_keepUnparsableFile(result);
        lf_writeDefaults(lists, doc, file);
    } else {
        gf_log(fmt::format("from \"{}\"", file.string()));
        lf_readAndComplete(lists, doc);
        gf_saveXml(doc, file);
    }
    gf_log(gf_bannerLine(70, 10, false, true, ""));
}

void gf_readParameters() {
    const ParameterLoadLists lists = gf_parameterLoadLists();
    gf_loadParameters(lists.plainSwitches, lists.checkBoxes, lists.plainNumbers, lists.editNumbers, lists.texts,
                      lists.editTexts);
    lf_checkVersionUpdate();
    gf_setLateralRange(LATERAL_RANGE.value);
}

}  // namespace zeb
