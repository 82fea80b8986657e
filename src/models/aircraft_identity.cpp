/*
 * Builds the texts that show an aircraft's identity, the longer ones out of the shorter: acText
 * joins csRegRouteText, which ends with routeText, and oprTypeText, which uses the template shared
 * with other records. Field widths pad short values but do not cut long ones, so a long value
 * shifts what follows it. The category names come from a fixed table, range-tested before the
 * index is cast.
 */
#include "models/aircraft_identity.h"

#include <array>
#include <stdexcept>

namespace zeb {

std::string_view gf_categoryName(std::int32_t category) {
    static constexpr std::array<std::string_view, 6> names{"Light", "Buzjets",  "Large",
                                                           "Heavy", "HighPerf", "Rotorcraft"};
    if (category < 0 || category >= static_cast<std::int32_t>(names.size()))
        throw std::out_of_range("gf_categoryName: no category " + std::to_string(category));
    return names[static_cast<std::size_t>(category)];
}

std::string AcIdentity::oprTypeText() const {
    return gf_oprTypeText(*this);
}

std::string AcIdentity::routeText() const {
    // Eight blanks are as wide as a route of two three-letter codes, 3 + 2 + 3, so the text after
    // it stays in its column.
    if (origin.empty() && destination.empty())
        return std::string(8, ' ');
    return fmt::format("{:3}->{:3}", origin, destination);
}

std::string AcIdentity::csText() const {
    return fmt::format("{:8}", callsign);
}

std::string AcIdentity::csRegRouteText() const {
    return fmt::format("{:8} {:8} {}", callsign, registration, routeText());
}

std::string AcIdentity::acText() const {
    return csRegRouteText() + ' ' + oprTypeText();
}

std::string AcIdentity::csRegOprTypeText() const {
    return fmt::format("{:8} {} {}", callsign, registration, oprTypeText());
}

std::string AcIdentity::oprTypeRegText() const {
    return oprTypeText() + ' ' + registration;
}

bool AcIdentity::isCsUsable() const {
    // The upper limit of eight is also the width of the callsign column in the texts above.
    return !callsign.empty() && callsign != "@@@@@@@@" && callsign.size() <= 8;
}

std::string gf_acText(const AcIdentity& identity) {
    return identity.acText();
}

}  // namespace zeb
