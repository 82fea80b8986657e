/*
 * Looks up a named parameter in a loaded park file and converts its value to the type asked for.
 * The typed readers share one search and differ only in the conversion, so absence is reported
 * alike by each.
 */
#include "airportdata/apf_parameters.h"

namespace zeb {

namespace {
// The first "parameter" named so under a top-level "parameters" element, in document order (what
// the query "/parameters/parameter[@name='NAME']" selects first), without compiling a query.
std::optional<pugi::xml_attribute> lf_parameterValue(const pugi::xml_document& doc, const std::string& name) {
    // The search goes on into further "parameters" elements when an earlier one lacks the name.
    for (pugi::xml_node parameters = doc.child("parameters"); parameters;
         parameters = parameters.next_sibling("parameters")) {
        for (pugi::xml_node p = parameters.child("parameter"); p; p = p.next_sibling("parameter")) {
            if (name == p.attribute("name").value())
                return p.attribute("value");
        }
    }
    return std::nullopt;
}
}  // namespace

std::optional<bool> lf_readBoolParameter(const pugi::xml_document& doc, const std::string& name) {
    if (auto value = lf_parameterValue(doc, name))
        return value->as_bool();
    return std::nullopt;
}

std::optional<std::int32_t> lf_readIntParameter(const pugi::xml_document& doc, const std::string& name) {
    if (auto value = lf_parameterValue(doc, name))
        return value->as_int();
    return std::nullopt;
}

std::optional<std::uint32_t> lf_readUnsignedParameter(const pugi::xml_document& doc, const std::string& name) {
    if (auto value = lf_parameterValue(doc, name))
        return value->as_uint();
    return std::nullopt;
}

std::optional<std::string> lf_readStringParameter(const pugi::xml_document& doc, const std::string& name) {
    // The text is copied, so the result outlives the document.
    if (auto value = lf_parameterValue(doc, name))
        return std::string(value->value());
    return std::nullopt;
}

}  // namespace zeb
