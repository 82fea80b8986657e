#include "airportdata/airport_table.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "airportdata/apf_folders.h"
#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"

namespace zeb {

std::vector<Airport> airportTable;
bool airportTableRead = false;
std::unordered_map<std::string, std::string> airportNames;

namespace {
constexpr std::size_t tableReserve = 44000;
}  // namespace

std::string Airport::icaoAndIata() const {
    std::string text = code.empty() ? "?" : code;
    if (!iata.empty())
        text += fmt::format(" ({})", iata);
    return text;
}

void lf_readAirportRecord(pugi::xml_node element, const std::string& code) {
    Airport row;
    row.code = code;
    row.iata = element.attribute("iata").value();
    row.alt = std::stof(element.attribute("alt").value());
    row.lat = std::stod(element.attribute("lat").value());
    row.lon = std::stod(element.attribute("lon").value());
    airportTable.push_back(std::move(row));
}

bool gf_readAirports() {
    if (airportTableRead)
        return !airportTable.empty();
    airportTable.clear();  // a retried read after a failure starts afresh
    airportTable.reserve(tableReserve);
    const std::string path = (inputFolder() / airportsTableFileName).string();
    try {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_file(path.c_str());
        if (!result)
            throw std::runtime_error(path + " not loaded " + result.description());
        const pugi::xml_node root = doc.child("airports");
        if (!root)
            throw std::runtime_error(path + " not found");
        for (pugi::xml_node element : root.children("airport"))
            lf_readAirportRecord(element, element.attribute("code").value());
        std::sort(airportTable.begin(), airportTable.end(),
                  [](const Airport& a, const Airport& b) { return a.code < b.code; });
        gf_log(fmt::format("{} airports read from \"{}\"", airportTable.size(), path));
        airportTable.shrink_to_fit();
        airportTableRead = true;
    } catch (const std::exception& e) {
        throw UserErrorException(88, e.what());
    }
    return !airportTable.empty();
}

bool gf_readAirportNames() {
    const std::string path = (inputFolder() / "airports_msfs_names.xml").string();
    pugi::xml_document doc;
    if (doc.load_file(path.c_str())) {
        for (pugi::xml_node element : doc.child("AirportNames").children("airport"))
            airportNames.emplace(element.attribute("ICAO").value(), element.attribute("name").value());
    }
    gf_log(fmt::format("{} airport names read from \"{}\"", airportNames.size(), path));
    return !airportNames.empty();
}

std::optional<Airport> gf_findAirport(const std::string& code) {
    for (const Airport& a : airportTable) {
        if (a.code == code)
            return a;
    }
    return std::nullopt;
}

bool lf_pathContainsCode(const std::string& path, const Airport& airport) {
    if (airport.code.empty())
        return false;
    std::string pattern = fmt::format("-{}-", airport.code);
    if (path.find(pattern) != std::string::npos)
        return true;
    for (char& c : pattern) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return path.find(pattern) != std::string::npos;
}

}  // namespace zeb
