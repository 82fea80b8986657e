/*
 * Turns the source tables into the texts of the download server and moves such texts to and from a
 * folder. A text is keyed by its path, and an entry of a zip by the zip's path, a colon and the
 * entry name; writing and reading use the same form, so a fresh build and a folder can be compared
 * key by key. The tables are checked while they are read, types and airlines first because later
 * tables refer to them. A bad row stops the build before anything is written.
 */
#include "server_builder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "base/zip_archive.h"
#include "models/code_decoder.h"
#include "source_table.h"

namespace fs = std::filesystem;

namespace datatool {

namespace {

// Tests plain character ranges, so the locale has no influence. An empty string passes the
// character test, so minLength must be at least 1 to refuse it.
bool isCode(const std::string& s, std::size_t minLength, std::size_t maxLength) {
    return s.size() >= minLength && s.size() <= maxLength &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

std::string joinComma(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty())
            out += ',';
        out += item;
    }
    return out;
}

// Long lists go into several elements of a section, as the reader takes all of them.
void appendChunked(pugi::xml_node section, const char* element, const char* attribute,
                   const std::vector<std::string>& items, std::size_t chunk) {
    // With a chunk of 24, 50 items give elements of 24, 24 and 2. An empty list adds no element,
    // though the section itself stays. The chunk must not be 0 or the loop would not end.
    for (std::size_t i = 0; i < items.size(); i += chunk) {
        const auto end = std::min(items.size(), i + chunk);
        section.append_child(element).append_attribute(attribute) =
            joinComma(
                std::vector<std::string>(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(end)))
                .c_str();
    }
}

std::vector<std::string> encodeTypes(const std::vector<std::string>& types) {
    std::vector<std::string> coded;
    for (const auto& t : types)
        coded.push_back(zeb::gf_encodeModel(t));
    return coded;
}

// The texts are later compared byte for byte, so another indent here would make a folder built
// earlier count as different.
std::string xmlText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Gives one line of JSON; "1.10.0" becomes major 1, minor 10, patch 0. The doubled braces are how
// fmt writes single ones.
std::string versionJson(const Row& row, const std::string& text) {
    const auto parts = split(text, '.');
    if (parts.size() != 3)
        fail(row, fmt::format("version \"{}\" is not major.minor.patch", text));
    int v[3];
    for (int i = 0; i < 3; ++i) {
        // At most nine digits fit an int, so atoi cannot overflow. isCode also lets letters
        // through, hence the second test.
        if (!isCode(parts[static_cast<std::size_t>(i)], 1, 9) ||
            parts[static_cast<std::size_t>(i)].find_first_not_of("0123456789") != std::string::npos) {
            fail(row, fmt::format("version \"{}\" is not major.minor.patch", text));
        }
        v[i] = std::atoi(parts[static_cast<std::size_t>(i)].c_str());
    }
    return fmt::format("{{\"major\": {}, \"minor\": {}, \"patch\": {}}}\n", v[0], v[1], v[2]);
}

// Builds one XML document in a fixed order of sections and then the link files. Lists keep the
// order of the sources, while sets beside them find duplicates and unknown names, so moving a
// source row changes the output.
void buildDbase(const fs::path& sources, ServerTexts& texts) {
    // Maps a category of types.txt to the names of its section and its elements. A new category
    // must also go into the list of the loop that writes the sections, or its types would be
    // accepted here and not written.
    static const std::map<std::string, std::pair<const char*, const char*>> categorySections = {
        {"highperf", {"high_performance", "hpf"}},
        {"heavy", {"heavy", "hvy"}},
        {"large", {"large", "lar"}},
        {"buzjet", {"buzjet", "bzj"}},
        {"rotorcraft", {"rotorcraft", "rot"}},
    };
    std::vector<std::string> allTypes, cargoTypes;
    std::map<std::string, std::vector<std::string>> byCategory;
    std::vector<std::pair<std::string, std::string>> spans;
    std::set<std::string> known;
    // The fourth column is optional but read on each row, so this counts on readTable giving an
    // empty field for it.
    for (const auto& row : readTable(sources, "types.txt", 3, 4)) {
        const std::string& type = row.fields[0];
        if (!isCode(type, 2, 4))
            fail(row, fmt::format("\"{}\" is no ICAO type designator", type));
        if (!known.insert(type).second)
            fail(row, fmt::format("type {} listed twice", type));
        allTypes.push_back(type);
        // A type may have several categories and is then listed in each. "light" is a valid
        // category without a section, so such a type appears just in the full list.
        for (const auto& category : split(row.fields[1], ',')) {
            if (category == "light")
                continue;
            if (!categorySections.count(category))
                fail(row, fmt::format("unknown category \"{}\"", category));
            byCategory[category].push_back(type);
        }
        // A dash means that no span is known, and the type gets no wingspan element.
        if (row.fields[2] != "-") {
            char* end = nullptr;
            // strtod sets errno on a range error but does not clear it, so an old value would look
            // like a failure. The end pointer refuses empty text and trailing characters, as in
            // "35.8m".
            errno = 0;
            const double metres = std::strtod(row.fields[2].c_str(), &end);
            if (errno != 0 || end == row.fields[2].c_str() || *end != '\0' || metres <= 0 || metres > 120) {
                fail(row, fmt::format("\"{}\" is no wing span in metres", row.fields[2]));
            }
            // Keeps the text instead of the parsed number, so the output has the digits of the
            // source.
            spans.emplace_back(type, row.fields[2]);
        }
        if (row.fields[3] == "cargo") {
            cargoTypes.push_back(type);
        } else if (!row.fields[3].empty()) {
            fail(row, fmt::format("unknown flag \"{}\"", row.fields[3]));
        }
    }
    // Refers to the set filled above, so it may be used only after types.txt has been read
    // completely.
    const auto requireType = [&known](const Row& row, const std::string& type) {
        if (!known.count(type))
            fail(row, fmt::format("type {} is not in types.txt", type));
    };

    std::vector<std::string> airlines, cargoOperators;
    std::set<std::string> knownAirlines;
    for (const auto& row : readTable(sources, "airlines.txt", 2, 3)) {
        if (!isCode(row.fields[0], 3, 3))
            fail(row, fmt::format("\"{}\" is no ICAO airline code", row.fields[0]));
        if (!knownAirlines.insert(row.fields[0]).second)
            fail(row, "airline listed twice");
        // The vector keeps the source order for the output; the set is there for the lookups.
        airlines.push_back(row.fields[0]);
        if (row.fields[2] == "cargo") {
            cargoOperators.push_back(row.fields[0]);
        } else if (!row.fields[2].empty()) {
            fail(row, fmt::format("unknown flag \"{}\"", row.fields[2]));
        }
    }
    const auto requireAirline = [&knownAirlines](const Row& row, const std::string& code) {
        if (!knownAirlines.count(code))
            fail(row, fmt::format("airline {} is not in airlines.txt", code));
    };

    pugi::xml_document doc;
    // Sections are added side by side at the top of the document, without a common root element.
    // pugixml reads that, but a parser that insists on one root would not.
    const auto typeSection = [&doc](const char* section, const char* element, const std::vector<std::string>& types) {
        appendChunked(doc.append_child(section), element, "types", encodeTypes(types), 24);
    };
    typeSection("aircrafts", "aircraft", allTypes);
    // Listed by hand because the map would give alphabetical order. Indexing byCategory makes an
    // empty list for an unused category, so its section is still written.
    for (const char* category : {"highperf", "heavy", "large", "buzjet", "rotorcraft"}) {
        const auto& [section, element] = categorySections.at(category);
        typeSection(section, element, byCategory[category]);
    }
    typeSection("cargo_types", "cargo_type", cargoTypes);

    auto similar = doc.append_child("similar_types");
    for (const auto& row : readTable(sources, "similar.txt", 1, 1)) {
        const auto group = split(row.fields[0], ',');
        for (const auto& type : group)
            requireType(row, type);
        // One element is one group, so a group is not split into chunks as the long lists are.
        similar.append_child("similar").append_attribute("types") = joinComma(encodeTypes(group)).c_str();
    }

    std::vector<std::string> codedAirlines, codedCargo;
    for (const auto& a : airlines)
        codedAirlines.push_back(zeb::gf_encodeAirline(a));
    for (const auto& a : cargoOperators)
        codedCargo.push_back(zeb::gf_encodeAirline(a));
    appendChunked(doc.append_child("ICAO_airlines"), "ICAO", "codes", codedAirlines, 20);
    appendChunked(doc.append_child("cargo_operators"), "ICAO", "codes", codedCargo, 20);

    auto publishers = doc.append_child("publishers");
    for (const auto& row : readTable(sources, "publishers.txt", 1, 1)) {
        // Publisher names go out as they are, neither encoded nor checked for duplicates.
        publishers.append_child("pub").append_attribute("names") = row.fields[0].c_str();
    }

    auto wingspans = doc.append_child("wingspans");
    for (const auto& [type, metres] : spans) {
        auto e = wingspans.append_child("wingspan");
        e.append_attribute("type") = zeb::gf_encodeModel(type).c_str();
        e.append_attribute("meters") = metres.c_str();
    }

    auto fixes = doc.append_child("fixes");
    for (const auto& row : readTable(sources, "fixes.txt", 2, 2)) {
        // Only the second column must be a known type; the first is copied unchecked.
        requireType(row, row.fields[1]);
        auto e = fixes.append_child("fx");
        e.append_attribute("wro") = row.fields[0].c_str();
        e.append_attribute("cor") = row.fields[1].c_str();
    }

    // Used twice below, for the list in the database and for the link files, so the two name the
    // same airports.
    std::vector<std::string> packageAirports;
    for (const auto& row : readTable(sources, "airports.txt", 1, 1)) {
        if (!isCode(row.fields[0], 4, 4))
            fail(row, fmt::format("\"{}\" is no ICAO airport code", row.fields[0]));
        packageAirports.push_back(row.fields[0]);
    }
    doc.append_child("parvolans20").append_child("parvolan20").append_attribute("arpts") =
        joinComma(packageAirports).c_str();

    auto third20 = doc.append_child("thirdparties20");
    auto third24 = doc.append_child("thirdparties24");
    for (const auto& row : readTable(sources, "thirdparties.txt", 3, 3)) {
        if (row.fields[0] != "2020" && row.fields[0] != "2024")
            fail(row, "the simulator is 2020 or 2024");
        for (const auto& entry : split(row.fields[2], ',')) {
            // "EDDF45" passes, "EDDF" and "EDDF4x" do not. The length test must come first: it
            // makes sure that at least one digit follows the code. buildAirportTexts splits
            // entries at the same place without testing them again.
            if (entry.size() < 5 || !isCode(entry.substr(0, 4), 4, 4) ||
                entry.find_first_not_of("0123456789", 4) != std::string::npos) {
                fail(row, fmt::format("\"{}\" is not an ICAO code followed by a stand count", entry));
            }
        }
        const bool is2020 = row.fields[0] == "2020";
        // The row goes into the section of its simulator, with the stand counts left in the list.
        // Both sections exist even when one has no rows.
        auto e = (is2020 ? third20 : third24).append_child(is2020 ? "thirdpartie20" : "thirdpartie24");
        e.append_attribute("pub") = row.fields[1].c_str();
        e.append_attribute("arpts") = row.fields[2].c_str();
    }

    auto dbase = doc.append_child("dbase");
    std::set<std::string> registrations;
    for (const auto& row : readTable(sources, "registrations.txt", 4, 5)) {
        // std::tie makes a tuple of references, so the five names refer to the fields of the row
        // without copying them.
        const auto& [reg, airline, type, opr, flags] =
            std::tie(row.fields[0], row.fields[1], row.fields[2], row.fields[3], row.fields[4]);
        // The limit comes from the decoder's header, so a registration longer than the coding
        // allows is refused before it is encoded.
        if (reg.empty() || reg.size() > zeb::maxCodedRegcodeLength)
            fail(row, fmt::format("bad registration \"{}\"", reg));
        if (!registrations.insert(reg).second)
            fail(row, fmt::format("registration {} listed twice", reg));
        requireAirline(row, airline);
        requireType(row, type);
        // The operator may be empty, and its attribute is then left out; when given, it must be a
        // listed airline like the one before it.
        if (!opr.empty())
            requireAirline(row, opr);
        if (!flags.empty() && flags != "cargo")
            fail(row, fmt::format("unknown flag \"{}\"", flags));
        auto e = dbase.append_child("db");
        e.append_attribute("reg") = zeb::gf_encodeRegcode(reg).c_str();
        e.append_attribute("airl") = zeb::gf_encodeAirline(airline).c_str();
        e.append_attribute("type") = zeb::gf_encodeModel(type).c_str();
        if (!opr.empty())
            e.append_attribute("opr") = zeb::gf_encodeAirline(opr).c_str();
        if (flags == "cargo")
            e.append_attribute("cargo") = "true";
    }

    texts["dbase.zip:dbase.xml"] = xmlText(doc);

    // The data package: one link file per airport, pointing at its archived park file.
    for (const auto& icao : packageAirports) {
        // The link leaves out the "MSFS/" with which buildAirportTexts starts the key of the same
        // park file.
        texts["myparvolan24/my_parvolan2024.zip:" + icao + ".txt"] = "archive/parvolan/" + icao + ".xml\n";
    }
}

// Makes one livery element for each title. Registrations are optional, and a title without them is
// still written, with no further attribute.
void buildRegcodes(const fs::path& sources, ServerTexts& texts) {
    pugi::xml_document doc;
    auto root = doc.append_child("VAV-regcodes");
    for (const auto& row : readTable(sources, "regcodes.txt", 1, 3)) {
        if (row.fields[0].empty())
            fail(row, "empty title");
        auto e = root.append_child("livery");
        e.append_attribute("title") = row.fields[0].c_str();
        const auto codes = row.fields[1].empty() ? std::vector<std::string>{} : split(row.fields[1], ',');
        // The mark says something about the registrations, so a row that has a mark but no
        // registrations is refused.
        if (codes.empty()) {
            if (!row.fields[2].empty())
                fail(row, "a mark without registrations");
            continue;
        }
        std::vector<std::string> coded;
        for (const auto& code : codes) {
            if (code.size() < 2 || code.size() > 12)
                fail(row, fmt::format("bad registration \"{}\"", code));
            coded.push_back(zeb::gf_encodeRegcode(code));
        }
        e.append_attribute("reg") = joinComma(coded).c_str();
        if (!row.fields[2].empty() && row.fields[2] != "#")
            fail(row, "the mark of a special livery is '#'");
        // A livery with a single registration is special without a mark; one with two or more
        // needs the '#'.
        if (codes.size() == 1 || row.fields[2] == "#")
            e.append_attribute("special") = "true";
    }
    texts["VAV-regcodes.zip:VAV-regcodes.xml"] = xmlText(doc);
}

// Reads name=version lines in either order and makes one JSON file for each. If a name is given
// twice, the later line wins.
void buildVersions(const fs::path& sources, ServerTexts& texts) {
    bool program = false, package = false;
    for (const auto& row : readTable(sources, "versions.txt", 1, 1)) {
        // Splits at the first '=' and trims both sides, so "program = 1.4.0" is accepted.
        const auto eq = row.fields[0].find('=');
        if (eq == std::string::npos)
            fail(row, "expected name=version");
        const std::string name = trim(row.fields[0].substr(0, eq));
        const std::string value = trim(row.fields[0].substr(eq + 1));
        if (name == "program") {
            texts["release/version.json"] = versionJson(row, value);
            program = true;
        } else if (name == "package") {
            texts["myparvolan24/version.json"] = versionJson(row, value);
            package = true;
        } else {
            fail(row, fmt::format("unknown version \"{}\"", name));
        }
    }
    // Without this test a forgotten line would go unnoticed, and its version file would just be
    // absent from the build.
    if (!program || !package)
        throw SourceError("versions.txt needs program= and package=");
}

}  // namespace

// The three builders write different keys and do not depend on each other. An exception from one
// leaves the caller without a partial result.
ServerTexts buildServerTexts(const fs::path& sources) {
    ServerTexts texts;
    buildDbase(sources, texts);
    buildRegcodes(sources, texts);
    buildVersions(sources, texts);
    return texts;
}

// Writes plain files at once and zips afterwards. Files in the folder that the texts do not name
// stay there, and an exception leaves what was written before it.
void writeServer(const ServerTexts& texts, const fs::path& out) {
    // Entries are gathered by zip first, because each archive is written in one go by a single
    // writer.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> zips;
    for (const auto& [name, text] : texts) {
        const auto colon = name.find(':');
        if (colon != std::string::npos) {
            zips[name.substr(0, colon)].emplace_back(name.substr(colon + 1), text);
            continue;
        }
        const fs::path file = out / name;
        fs::create_directories(file.parent_path());
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << text;
        // A failed write may show only when the buffer is flushed, so the stream is tested after
        // that.
        if (!f.flush())
            throw std::runtime_error("cannot write " + file.string());
    }
    for (const auto& [zipName, entries] : zips) {
        const fs::path file = out / zipName;
        fs::create_directories(file.parent_path());
        zeb::ZipWriter writer(file);
        for (const auto& [entry, text] : entries) {
            if (!writer.addFile(entry, text))
                throw std::runtime_error("cannot add " + entry + " to " + file.string());
        }
        if (!writer.commit())
            throw std::runtime_error("cannot write " + file.string());
    }
}

// Gives the folder in the form that writeServer takes. A missing folder gives an empty map, so a
// comparison reports its files as missing instead of failing.
ServerTexts readServer(const fs::path& out) {
    ServerTexts texts;
    if (!fs::exists(out))
        return texts;
    for (const auto& item : fs::recursive_directory_iterator(out)) {
        if (!item.is_regular_file())
            continue;
        // Forward slashes on every platform, so the keys match those of the builders on Windows
        // too.
        const std::string name = fs::relative(item.path(), out).generic_string();
        // A zip is taken apart into its entries, so a comparison sees their contents and not the
        // bytes of the archive, which can differ for the same contents.
        if (item.path().extension() == ".zip") {
            zeb::ZipArchive zip(item.path());
            if (!zip.open())
                throw std::runtime_error("cannot open " + item.path().string());
            for (const auto& entry : zip.entries()) {
                auto text = zip.readText(entry);
                if (!text)
                    throw std::runtime_error("cannot read " + entry.name + " in " + item.path().string());
                texts[name + ":" + entry.name] = *text;
            }
        } else {
            // Binary mode keeps line ends as they are on disk; a translation would hide or invent
            // differences.
            std::ifstream f(item.path(), std::ios::binary);
            std::ostringstream s;
            s << f.rdbuf();
            texts[name] = s.str();
        }
    }
    return texts;
}

}  // namespace datatool
