#include "airportdata/apf_parameters.h"

#include "base/parameters_xml.h"

namespace zeb {

namespace {
std::optional<pugi::xml_attribute> lf_parameterValue(const pugi::xml_document& doc, const std::string& name) {
    const pugi::xml_node element = gf_findParameterElement(doc, name);
    if (!element)
        return std::nullopt;
    return element.attribute("value");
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
    if (auto value = lf_parameterValue(doc, name))
        return std::string(value->value());
    return std::nullopt;
}

}  // namespace zeb
