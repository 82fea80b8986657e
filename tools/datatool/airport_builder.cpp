/*
 * Makes the XML texts of the airport table and of the archived park files in memory, and checks
 * park files that exist already. The airport table is read first, since each later list looks its
 * airports up there. Stands come either from a computed grid or from a source list with a computed
 * week of use, and then pass through the program's own writer, whose output is parsed again and
 * completed. The simulator choice travels through a global flag that is set around the writer
 * call.
 */
#include "airport_builder.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <unordered_set>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airportdata/apf_parameters.h"
#include "airportdata/apf_reader.h"
#include "airportdata/apf_writer.h"
#include "airportdata/quality_factors.h"
#include "base/config_params.h"
#include "base/parameters_xml.h"
#include "base/xml_meta.h"
#include "source_table.h"

namespace fs = std::filesystem;

namespace datatool {

namespace {

// The meta date of every archived file, so that a build gives the same bytes on any day.
constexpr char kArchiveDate[] = "Dec  1, 2026";
// Airports of the stock branch besides EDDF, with generated stands.
const char* const kStockAirports[] = {"EDDB", "EDDH", "EDDL", "EDDS", "LEBL", "LIRF"};

// The numbers serve the stand positions and the park files, while the airport table in XML copies
// the source text, so its digits stay as they were typed.
struct AirportRow {
    std::string icao, iata, name;
    double lat = 0, lon = 0, alt = 0;
};

std::string xmlText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Checks each row and adds it to the lookup map and to both XML documents in the same pass, so the
// three hold the same airports. Nothing goes into input until the whole table has been read.
std::map<std::string, AirportRow> readAirports(const fs::path& sources, ServerTexts& input) {
    std::map<std::string, AirportRow> airports;
    pugi::xml_document table, names;
    auto tableRoot = table.append_child("airports");
    auto namesRoot = names.append_child("AirportNames");
    for (const Row& row : readTable(sources, "airport_table.txt", 6, 6)) {
        AirportRow a{row.fields[0], row.fields[1], row.fields[5], number(row, 2), number(row, 3), number(row, 4)};
        // The length test comes first, so a code of the wrong length never enters the map; emplace
        // then refuses a code that is already there.
        if (a.icao.size() != 4 || !airports.emplace(a.icao, a).second)
            fail(row, fmt::format("\"{}\" is no new ICAO code", a.icao));
        if (std::fabs(a.lat) > 90 || std::fabs(a.lon) > 180)
            fail(row, "position out of range");
        auto e = tableRoot.append_child("airport");
        e.append_attribute("code") = a.icao.c_str();
        e.append_attribute("alt") = row.fields[4].c_str();
        e.append_attribute("lat") = row.fields[2].c_str();
        e.append_attribute("lon") = row.fields[3].c_str();
        e.append_attribute("iata") = a.iata.c_str();
        auto n = namesRoot.append_child("airport");
        n.append_attribute("ICAO") = a.icao.c_str();
        n.append_attribute("name") = a.name.c_str();
    }
    input["airports_msfs.xml"] = xmlText(table);
    input["airports_msfs_names.xml"] = xmlText(names);
    return airports;
}

// The result refers into the map and is valid as long as the map is. The row serves just to place
// the error message.
const AirportRow& airportOf(const std::map<std::string, AirportRow>& airports, const Row& row,
                            const std::string& icao) {
    const auto it = airports.find(icao);
    // fail must not return here, because the next statement would use the end iterator.
    if (it == airports.end())
        fail(row, fmt::format("airport {} is not in airport_table.txt", icao));
    return it->second;
}

// count stands in rows of ten north of the airport's reference point: 80 m apart, the rows 100 m
// apart; every tenth a cargo stand, the last row ramp parking.
std::vector<zeb::Stand> generatedStands(const AirportRow& a, int count) {
    std::vector<zeb::Stand> stands;
    // A minute of latitude is taken as one nautical mile of 1852 m. Degrees of longitude shrink
    // with the cosine of the latitude, so at 60 degrees a metre is twice as many of them.
    const double degLatPerMetre = 1.0 / 1852.0 / 60.0;
    const double degLonPerMetre = degLatPerMetre / std::cos(a.lat * zeb::degToRad);
    // Rounds up, so 30 stands make three rows and 31 make four.
    const int rows = (count + 9) / 10;
    for (int i = 0; i < count; ++i) {
        const int r = i / 10, c = i % 10;
        // The first row is 556 m north of the reference point. Taking 4.5 from the column centres
        // the row, with stands from 360 m west to 360 m east.
        const zeb::StandPose pose{a.lat + (556 + 100.0 * r) * degLatPerMetre, a.lon + (c - 4.5) * 80 * degLonPerMetre,
                                  zeb::pi};
        // Letters repeat after 26 rows with numbers ten higher, which keeps the names unique:
        // stand 0 is A1 and stand 260 is A11. The last flags are cargo, ramp and heli, so of 30
        // stands C10 is both cargo and ramp.
        stands.emplace_back(fmt::format("{}{}", static_cast<char>('A' + r % 26), c + 1 + 10 * (r / 26)),
                            std::vector<zeb::ParkPosOption>{}, pose, 30, c == 9, r == rows - 1, false);
    }
    return stands;
}

struct Visitor {
    std::string callsign, type, registration, airline;
};

std::vector<Visitor> readVisitors(const fs::path& sources, const std::string& name) {
    std::vector<Visitor> visitors;
    for (const Row& row : readTable(sources, name, 4, 4))
        visitors.push_back({row.fields[0], row.fields[1], row.fields[2], row.fields[3]});
    // standUse takes an index modulo the size of this list, so an empty one would divide by zero.
    if (visitors.empty())
        throw SourceError(name + " lists no aircraft");
    return visitors;
}

// Two options a stand-day, each six half-hours long; over the stands every half-hour of every day
// is taken. Every fifth stand-day is soft, every third option carries a coupled callsign.
std::vector<zeb::ParkPosOption> standUse(std::size_t standIndex, const std::vector<Visitor>& visitors) {
    std::vector<zeb::ParkPosOption> options;
    for (std::uint32_t day = 1; day <= 7; ++day) {
        // The day has eight blocks of six half-hours. Stand 0 on day 1 gets block 2, half-hours 12
        // to 17, and with k = 1 block 6, half-hours 36 to 41. The second option is always four
        // blocks away, so the two never overlap, and four neighbouring stand indexes fill the day.
        const std::size_t block = (standIndex + 2 * day) % 8;
        for (std::size_t k = 0; k < 2; ++k) {
            // The choice is computed from stand, day and option instead of drawn at random, so the
            // same sources give the same text.
            const Visitor& v = visitors[(standIndex * 3 + day * 5 + k * 7) % visitors.size()];
            zeb::ParkPosOption o;
            o.airline = v.airline;
            o.type = v.type;
            o.registration = v.registration;
            o.callsign1 = v.callsign;
            if ((standIndex + day + k) % 3 == 0)
                o.callsign2 = v.callsign + "A";
            const std::size_t first = ((block + 4 * k) % 8) * 6;
            for (std::size_t s = first; s < first + 6; ++s)
                o.halfHours.set(s);
            // Taken before the option is added, so a stand's serials run from 1 to 14 through the
            // week.
            o.serial = static_cast<std::int32_t>(options.size() + 1);
            o.day = day;
            o.fromFile = 1;
            o.real = (standIndex + day) % 5 == 0 ? 0 : 1;
            options.push_back(std::move(o));
        }
    }
    return options;
}

// Reads the stands in source order and gives each its week of use. The use depends on a stand's
// position in the list, so a row inserted in the middle changes the use of the stands below it.
std::vector<zeb::Stand> eddfStands(const fs::path& sources) {
    const auto passengers = readVisitors(sources, "stand_use_EDDF.txt");
    const auto cargo = readVisitors(sources, "cargo_use_EDDF.txt");
    std::vector<zeb::Stand> stands;
    std::set<std::string> ids;
    for (const Row& row : readTable(sources, "stands_EDDF.txt", 6, 7)) {
        const std::string& kind = row.fields[5];
        if (kind != "gate" && kind != "ramp" && kind != "cargo" && kind != "heli")
            fail(row, fmt::format("unknown kind \"{}\"", kind));
        if (!ids.insert(row.fields[0]).second)
            fail(row, "stand listed twice");
        // The source gives the heading in degrees, the pose needs radians.
        const zeb::StandPose pose{number(row, 1), number(row, 2), number(row, 3) * zeb::degToRad};
        std::vector<zeb::ParkPosOption> options;
        // A heli stand gets no options but still counts in stands.size(), so it moves the pattern
        // on for the next stand.
        if (kind != "heli")
            options = standUse(stands.size(), kind == "cargo" ? cargo : passengers);
        stands.emplace_back(row.fields[0], std::move(options), pose, number(row, 4), kind == "cargo", kind == "ramp",
                            kind == "heli");
    }
    return stands;
}

// One archived file: the writer's generated form, plus the options of the stands and, where
// given, quality factors and the RT traffic week.
std::string archiveText(const AirportRow& a, const std::string& publisher, std::vector<zeb::Stand> stands,
                        bool msfs2020, bool withUse) {
    zeb::ApfData data;
    data.icao = a.icao;
    data.airportName = a.name;
    data.publisher = publisher;
    data.altitude = static_cast<std::int32_t>(std::lround(a.alt));
    // Must come before the move below, which takes the stands away.
    const zeb::QualityFactors factors = zeb::gf_qualityFactor(stands);
    data.stands = std::move(stands);
    // The flag is global, so its former value is kept and put back for whatever runs next.
    const bool was2020 = zeb::MSFS_2020.value;
    zeb::MSFS_2020.value = msfs2020;
    std::string generated;
    zeb::gf_appendApfText(data, 1, generated);
    zeb::MSFS_2020.value = was2020;
    pugi::xml_document doc;
    if (!doc.load_string(generated.c_str()))
        throw SourceError("the park file of " + a.icao + " cannot be built");
    // If the meta block has no date entry, pugixml gives an empty attribute and the assignment
    // does nothing.
    doc.child("meta").find_child_by_attribute("info", "name", "date").attribute("value") = kArchiveDate;
    if (withUse) {
        auto parameters = doc.child("parameters");
        zeb::gf_appendIntParameter(parameters, "Qf_real", factors.real);
        zeb::gf_appendIntParameter(parameters, "Qf_soft", factors.soft);
        zeb::gf_appendIntParameter(parameters, "RT_traffic_week", 51);
        std::size_t i = 0;
        // Elements and stands are paired by position alone. The writer must give one parkpos for
        // each stand, in the order of data.stands, or options land on the wrong stand.
        for (pugi::xml_node parkpos : doc.child("parkpositions").children("parkpos")) {
            for (const zeb::ParkPosOption& o : data.stands[i].options) {
                std::string opt;
                zeb::lf_appendOptText(opt, o, 0);
                // Each option is parsed in a document of its own and copied over, as a node cannot
                // outlive its document. An option with empty or unreadable text is left out.
                pugi::xml_document element;
                if (!opt.empty() && element.load_string(opt.c_str()))
                    parkpos.append_copy(element.first_child());
            }
            ++i;
        }
    }
    return xmlText(doc);
}

}  // namespace

// The airport table must be read before the rest, which finds positions and names in it. The
// server keys made here join those that buildServerTexts has put into the same map.
void buildAirportTexts(const fs::path& sources, ServerTexts& server, ServerTexts& input) {
    const auto airports = readAirports(sources, input);
    // Airports named in the code have no source line, so errors about them name the builder
    // instead.
    const Row none{"airport_builder", 0, {}};
    server["MSFS/archive/stock/EDDF.xml"] =
        archiveText(airportOf(airports, none, "EDDF"), "stock", eddfStands(sources), true, true);
    for (const char* icao : kStockAirports) {
        const AirportRow& a = airportOf(airports, none, icao);
        server["MSFS/archive/stock/" + a.icao + ".xml"] = archiveText(a, "stock", generatedStands(a, 30), true, false);
    }
    // buildDbase reads the same list and writes a link to archive/parvolan/ for each airport; the
    // path here must keep matching it.
    for (const Row& row : readTable(sources, "airports.txt", 1, 1)) {
        const AirportRow& a = airportOf(airports, row, row.fields[0]);
        server["MSFS/archive/parvolan/" + a.icao + ".xml"] =
            archiveText(a, "parvolan", generatedStands(a, 40), true, false);
    }
    for (const Row& row : readTable(sources, "thirdparties.txt", 3, 3)) {
        // Anything but "2020" counts as 2024 here. buildDbase refuses other values, which is why
        // it has to run first.
        const bool is2020 = row.fields[0] == "2020";
        for (const std::string& entry : split(row.fields[2], ',')) {
            const AirportRow& a = airportOf(airports, row, entry.substr(0, 4));
            // An entry is a four letter code with the stand count behind it: "EDDF45" gives 45
            // stands, A1 to E5. The row built here carries the file and line, so an error in the
            // number points at the source.
            const int count = static_cast<int>(number({row.file, row.line, {entry.substr(4)}}, 0));
            // The folder has the publisher's blanks; the program asks for them as %20.
            server[fmt::format("{}/archive/thirdparty/{}/{}.xml", is2020 ? "MSFS" : "MSFS2024", row.fields[1],
                               a.icao)] = archiveText(a, row.fields[1], generatedStands(a, count), is2020, false);
        }
    }
}

// Takes the map made by readServer. A file that fails one step is counted once and left, since the
// later steps need what the earlier ones found.
int checkArchive(const ServerTexts& existing) {
    int problems = 0;
    for (const auto& entry : existing) {
        // Named references, not a structured binding: clang 14 cannot capture one in a lambda.
        const std::string& name = entry.first;
        const std::string& text = entry.second;
        // The test looks at the key, not the text, so the link files in the data package are
        // skipped although they contain an archive path.
        if (name.find("/archive/") == std::string::npos)
            continue;
        const auto problem = [&](const std::string& what) {
            fmt::print(stderr, "{}: {}\n", name, what);
            ++problems;
        };
        pugi::xml_document doc;
        if (!doc.load_string(text.c_str())) {
            problem("not XML");
            continue;
        }
        if (!zeb::gf_checkMeta(doc)) {
            problem("meta block incomplete");
            continue;
        }
        if (!zeb::lf_readIntParameter(doc, "altitude")) {
            problem("no altitude");
            continue;
        }
        // New for each file, so the same stand name at two airports is no duplicate.
        std::vector<zeb::Stand> stands;
        std::unordered_set<std::string> seen;
        // Turns an exception from the reader into one counted problem, so a broken file does not
        // end the check of the others.
        try {
            zeb::lf_readParkpositions(doc, 1, stands, seen);
        } catch (const std::exception& e) {
            problem(e.what());
            continue;
        }
        const auto count = zeb::lf_readUnsignedParameter(doc, "num_parkpos");
        // A file without stands is a problem even when num_parkpos is 0. A missing count is
        // printed as 0.
        if (stands.empty() || !count || *count != stands.size())
            problem(fmt::format("{} stands read, num_parkpos {}", stands.size(), count.value_or(0)));
    }
    return problems;
}

}  // namespace datatool
