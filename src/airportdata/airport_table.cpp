/*
 * Loads the airport XML into one in-memory vector, sorts it by code and answers lookups against
 * it; airport names go into a separate map from a second XML file. gf_readAirports drives the
 * load: it parses the document, has one row appended per matching element, sorts, and only then
 * sets airportTableRead. The lookups search the vector as it stands and do not trigger a read, so
 * the load has to come first.
 */
#include "airportdata/airport_table.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

#include "airportdata/apf_folders.h"
#include "airportdata/xml_text.h"
#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"

namespace zeb {

std::vector<Airport> airportTable;
bool airportTableRead = false;
std::unordered_map<std::string, std::string> airportNames;

namespace {
// Spares the vector repeated growth while it fills; it is no limit, and the spare capacity is
// given back after the sort.
constexpr std::size_t tableReserve = 44000;
}  // namespace

// Only the code is replaced by "?", so an empty code with IATA "AMS" gives "? (AMS)".
std::string Airport::icaoAndIata() const {
    std::string text = code.empty() ? "?" : code;
    if (!iata.empty())
        text += fmt::format(" ({})", iata);
    return text;
}

// The row is complete before it is appended, so a number that fails to convert leaves the table
// unchanged. It goes at the end, without regard to the sort order.
void lf_readAirportRecord(pugi::xml_node element, const std::string& code) {
    Airport row;
    row.code = code;
    row.iata = element.attribute("iata").value();
    row.alt = lf_stof(element.attribute("alt").value());
    row.lat = lf_stod(element.attribute("lat").value());
    row.lon = lf_stod(element.attribute("lon").value());
    airportTable.push_back(std::move(row));
}

namespace {

// The row of one "airport" element, its attributes found in one pass (the first of a name
// counts, as a lookup by name gives it) and its numbers read in the order alt, lat, lon.
void lf_readAirportElement(pugi::xml_node element) {
    const char *code = "", *iata = "", *alt = "", *lat = "", *lon = "";
    // Flags rather than a test for empty text: a first attribute that is present but empty still
    // counts, and a later duplicate must not replace it.
    bool haveCode = false, haveIata = false, haveAlt = false, haveLat = false, haveLon = false;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        if (!haveCode && lf_is(n, "code"))
            code = a.value(), haveCode = true;
        else if (!haveIata && lf_is(n, "iata"))
            iata = a.value(), haveIata = true;
        else if (!haveAlt && lf_is(n, "alt"))
            alt = a.value(), haveAlt = true;
        else if (!haveLat && lf_is(n, "lat"))
            lat = a.value(), haveLat = true;
        else if (!haveLon && lf_is(n, "lon"))
            lon = a.value(), haveLon = true;
    }
    // The row is built in place, hence the pop_back below, which keeps a half-filled row out of
    // the table when a conversion throws.
    Airport& row = airportTable.emplace_back();
    row.code = code;
    row.iata = iata;
    try {
        row.alt = lf_stof(alt);
        row.lat = lf_stod(lat);
        row.lon = lf_stod(lon);
    } catch (...) {
        airportTable.pop_back();
        throw;
    }
}

// The first eight bytes of a code, big-endian, so that keys order as the codes do whenever
// they differ (no code holds a 0 byte: XML texts cannot).
std::uint64_t lf_codeKey(const std::string& code) {
    // "EHAM" gives 0x4548414D00000000. The zero padding puts a code before any longer one that
    // begins with it. The cast to unsigned char keeps bytes above 0x7F from being sign-extended
    // over the earlier ones.
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = key << 8 | (i < code.size() ? static_cast<unsigned char>(code[i]) : 0u);
    return key;
}

// Sorts the table by code; rows of equal code keep their file order.
void lf_sortByCode() {
    const std::size_t n = airportTable.size();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = {lf_codeKey(airportTable[i].code), static_cast<std::uint32_t>(i)};
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        const std::string &ca = airportTable[a.second].code, &cb = airportTable[b.second].code;
        // Equal keys can hide different codes only beyond eight bytes, as with "ABCDEFGH1" and
        // "ABCDEFGH2"; the full texts decide then.
        if ((ca.size() > 8 || cb.size() > 8) && ca != cb)
            return ca < cb;
        // std::sort is not stable, so the original index settles ties.
        return a.second < b.second;
    });
    // Moves each row to its place, one cycle of the permutation at a time.
    std::vector<bool> placed(n);
    for (std::size_t start = 0; start < n; ++start) {
        if (placed[start])
            continue;
        // order[to].second is the old index of the row that belongs at to. With codes C, A, B the
        // indices are 1, 2, 0: C is held, A moves to 0, B to 1, and C goes into the gap at 2.
        Airport held = std::move(airportTable[start]);
        std::size_t to = start;
        for (;;) {
            placed[to] = true;
            const std::size_t from = order[to].second;
            if (from == start)
                break;
            airportTable[to] = std::move(airportTable[from]);
            to = from;
        }
        airportTable[to] = std::move(held);
    }
}

}  // namespace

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
        for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
            if (lf_is(element.name(), "airport"))
                lf_readAirportElement(element);
        }
        lf_sortByCode();
        gf_log(fmt::format("{} airports read from \"{}\"", airportTable.size(), path));
        airportTable.shrink_to_fit();
        airportTableRead = true;
    } catch (const std::exception& e) {
        // Conversion errors arrive here too, so a single bad row fails the whole read.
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

// A linear search, so it does not depend on the sort order; the caller gets a copy of the row.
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
    // The hyphens keep a code from matching inside a longer word: "EHAM" is not found in
    // "-EHAMX-".
    std::string pattern = fmt::format("-{}-", airport.code);
    if (path.find(pattern) != std::string::npos)
        return true;
    // Only the pattern is lowered, not the path, so for "EHAM" a mixed-case "-Eham-" matches
    // neither search.
    for (char& c : pattern) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return path.find(pattern) != std::string::npos;
}

}  // namespace zeb
