/*
 * Loads the aircraft and airline reference database from its XML file into process-wide tables and
 * answers lookups from them. A read empties the tables, parses the document and fills them section
 * by section; later sections rely on earlier ones, since wingspans and fixes are checked against
 * the valid types and the span averages need the category sets. Stored type, airline and
 * registration codes of most sections pass through the decoders on the way in, so lookups work on
 * plain text. The registration queries share one search that tries several spellings, and a short
 * list of private registrations is derived from the registration table and must follow its
 * changes.
 */
#include "models/model_database.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>

#include <fmt/format.h>

#include "base/downloader.h"
#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/file_helpers.h"
#include "base/util/geodesy.h"
#include "base/util/string_helpers.h"
#include "models/code_decoder.h"

namespace zeb {

// Before the first read the tables are empty, and the queries then answer false, catLight or 0
// instead of failing.
std::set<std::string> validModels;
std::set<std::string> highPerfModels;
std::set<std::string> heavyModels;
std::set<std::string> largeModels;
std::set<std::string> buzjetModels;
std::set<std::string> rotorcraftModels;
std::vector<std::vector<std::string>> similarGroups;
std::set<std::string> icaoAirlines;
std::vector<std::vector<std::string>> publisherGroups;
std::map<std::string, double> halfWingspans;
// Indexed by the AcCategory value, so acCategoryCount has to cover every enumerator.
std::array<double, acCategoryCount> categoryHalfWingspans{};
double maxHalfWingspan = 0;
std::unordered_map<std::string, std::string> modelFixes;
std::set<std::string> parvolanAirports;
std::vector<PublisherAirports> thirdParties20;
std::vector<PublisherAirports> thirdParties24;
std::unordered_map<std::string, RegcodeData> dbaseRegcodes;
std::vector<std::string> shortPvtRegcodes;

namespace {

// The readers insert or append, so without this a second read would merge with the first. A table
// added to the database has to be emptied here too.
void lf_clearTables() {
    for (auto* s : {&validModels, &highPerfModels, &heavyModels, &largeModels, &buzjetModels, &rotorcraftModels,
                    &icaoAirlines, &parvolanAirports}) {
        s->clear();
    }
    similarGroups.clear();
    publisherGroups.clear();
    halfWingspans.clear();
    categoryHalfWingspans.fill(0);
    maxHalfWingspan = 0;
    modelFixes.clear();
    thirdParties20.clear();
    thirdParties24.clear();
    dbaseRegcodes.clear();
    shortPvtRegcodes.clear();
}

// Calls f for every child named element of the first top-level element named section.
void lf_forEach(const pugi::xml_document& doc, const char* section, const char* element,
                const std::function<void(const pugi::xml_node&)>& f) {
    // A missing section gives pugixml's null node, which has no children: f is then not called,
    // and it is up to the caller to treat that as an error.
    for (const auto& child : doc.child(section).children(element))
        f(child);
}

// Collects the comma-list items of every matching element; a required list that yields no
// item is the user's error (the database is incomplete).
void lf_readDbaseList(const pugi::xml_document& doc, const char* section, std::set<std::string>& target,
                      const char* element, const char* attribute) {
    lf_forEach(doc, section, element, [&](const pugi::xml_node& node) {
        for (auto& item : gf_splitComma(node.attribute(attribute).value()))
            target.insert(std::move(item));
    });
    // Tests the whole set, not the single elements, so the check works only when target comes in
    // empty; one element that yields an item is enough to pass.
    if (target.empty()) {
        throw UserErrorException(61,
                                 fmt::format("In an xml file section {} {} {} is empty ", section, element, attribute));
    }
}

void lf_readDbaseTypes(const pugi::xml_document& doc, const char* section, std::set<std::string>& target,
                       const char* element) {
    // The stored texts go into a set of their own first: the empty check then sees only this
    // section, and a text listed twice is decoded once.
    std::set<std::string> stored;
    lf_readDbaseList(doc, section, stored, element, "types");
    for (const auto& s : stored)
        target.insert(gf_decodeModel(s));
}

void lf_readDbaseAirlines(const pugi::xml_document& doc, const char* section, std::set<std::string>& target) {
    std::set<std::string> stored;
    lf_readDbaseList(doc, section, stored, "ICAO", "codes");
    for (const auto& s : stored)
        target.insert(gf_decodeAirline(s));
}

// Decodes each item in place, so the order of the text is kept.
std::vector<std::string> lf_decodeModelList(const std::string& text) {
    auto items = gf_splitComma(text);
    for (auto& item : items)
        item = gf_decodeModel(item);
    return items;
}

void lf_readSimilarGroups(const pugi::xml_document& doc) {
    similarGroups.reserve(64);
    lf_forEach(doc, "similar_types", "similar", [](const pugi::xml_node& node) {
        auto group = lf_decodeModelList(node.attribute("types").value());
        // Sorted after decoding, because the order of the stored texts need not be that of the
        // decoded types.
        std::sort(group.begin(), group.end());
        similarGroups.push_back(std::move(group));
    });
    similarGroups.shrink_to_fit();
}

void lf_readPublishers(const pugi::xml_document& doc) {
    publisherGroups.reserve(640);
    std::vector<std::string> texts;
    lf_forEach(doc, "publishers", "pub",
               [&texts](const pugi::xml_node& node) { texts.emplace_back(node.attribute("names").value()); });
    // Duplicates are removed on the whole attribute text, before splitting. The order of names
    // inside a group therefore survives, which matters because the first name is the reported one,
    // and "A,B" and "B,A" stay two groups.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    for (const auto& text : texts)
        publisherGroups.push_back(gf_splitComma(text));
    publisherGroups.shrink_to_fit();
}

// Needs the category sets filled, since gf_modelCategory picks the sum each span goes to. The map
// holds a type once, so a repeated element does not weigh twice: half spans of 0.010 and 0.014 in
// one category give 0.012.
void lf_averageHalfWingspans() {
    std::array<double, acCategoryCount> sum{};
    std::array<int, acCategoryCount> count{};
    for (const auto& [type, half] : halfWingspans) {
        const auto c = static_cast<std::size_t>(gf_modelCategory(type));
        sum[c] += half;
        ++count[c];
    }
    // A category without any span keeps 0 rather than 0 / 0.
    for (std::size_t c = 0; c < acCategoryCount; ++c)
        categoryHalfWingspans[c] = count[c] > 0 ? sum[c] / count[c] : 0;
}

void lf_readWingspans(const pugi::xml_document& doc) {
    bool anyValid = false;
    lf_forEach(doc, "wingspans", "wingspan", [&anyValid](const pugi::xml_node& node) {
        const std::string type = gf_decodeModel(node.attribute("type").value());
        // Skipped types are logged only; they enter neither the table nor the maximum nor an
        // average.
        if (!gf_isValidModel(type)) {
            gf_logHighlighted(fmt::format("wingspan model {} is no valid model, skipped", type));
            return;
        }
        // A missing or non-numeric attribute arrives as 0 and passes the test below, while the
        // texts "nan" and "inf" are converted as such and are caught there.
        const double metres = gf_attrAsDouble(node, "meters");
        if (!std::isfinite(metres) || metres < 0) {
            // Not a length: it would spoil every average and maximum, so the database is refused.
            throw std::invalid_argument(
                fmt::format("wingspan of {} is no length: {}", type, node.attribute("meters").value()));
        }
        // Half the span in nautical miles: 60 m gives 30 / 1852, about 0.0162.
        const double half = metres * 0.5 / metresPerNm;
        halfWingspans.emplace(type, half);  // the first element of a type wins
        // Takes in every accepted element, also a repeated one whose span was not stored.
        maxHalfWingspan = std::max(maxHalfWingspan, half);
        anyValid = true;
    });
    if (anyValid)
        lf_averageHalfWingspans();
}

void lf_readFixes(const pugi::xml_document& doc) {
    lf_forEach(doc, "fixes", "fx", [](const pugi::xml_node& node) {
        const std::string wro = node.attribute("wro").value();
        const std::string cor = node.attribute("cor").value();
        // Unlike the types of the other sections, cor is compared as it stands, without decoding.
        // validModels must already be filled, or every fix would be refused.
        if (!cor.empty() && validModels.count(cor)) {
            // emplace leaves an existing entry alone, so the first fix for a wrong text stays in
            // force.
            if (!modelFixes.emplace(wro, cor).second) {
                gf_logHighlighted(fmt::format("wrong part of fix: \"{}\", already exists, skipped", wro));
            }
        } else {
            gf_logHighlighted(fmt::format("wrong fix {}->{}, the latter is not a valid model", wro, cor));
        }
    });
}

// Appends in document order; a missing section leaves the list empty without an error.
void lf_readDbaseThirdParties(const pugi::xml_document& doc, const char* section, const char* element,
                              std::vector<PublisherAirports>& target) {
    lf_forEach(doc, section, element, [&target](const pugi::xml_node& node) {
        target.push_back(
            PublisherAirports{node.attribute("pub").value(), gf_splitComma(node.attribute("arpts").value())});
    });
}

// Keeps the decoder away from empty text, so an attribute that is absent simply becomes an empty
// field of the record.
std::string lf_decodeIfSet(const char* stored, std::string (*decoder)(const std::string&)) {
    const std::string text = stored;
    return text.empty() ? std::string() : decoder(text);
}

void lf_readRegistrations(const pugi::xml_document& doc) {
    dbaseRegcodes.clear();
    lf_forEach(doc, "dbase", "db", [](const pugi::xml_node& node) {
        std::string key = gf_decodeRegcode(node.attribute("reg").value());
        RegcodeData record;
        record.airline = lf_decodeIfSet(node.attribute("airl").value(), gf_decodeAirline);
        record.type = lf_decodeIfSet(node.attribute("type").value(), gf_decodeModel);
        record.opr = lf_decodeIfSet(node.attribute("opr").value(), gf_decodeAirline);
        record.cargo = node.attribute("cargo").as_bool();
        // Looked up before the insertion because key is moved into the map there and is still
        // needed for the message. The first record of a registration is kept.
        if (dbaseRegcodes.count(key)) {
            gf_logHighlighted(fmt::format("regcode {} already exists", key));
            return;
        }
        dbaseRegcodes.emplace(std::move(key), std::move(record));
    });
    // Derived from the finished map, so it has to come last.
    gf_listShortPvtRegcodes();
}

}  // namespace

std::filesystem::path gf_dbaseTempPath() {
    return inputFolder() / "temp2.xml";
}

bool gf_readDbase() {
    const auto path = gf_dbaseTempPath();
    if (!gf_downloadDbase(path))
        throw SysErrorException(23, "data base could not be read from on-line?");
    gf_readDbaseFile(path);
    return true;
}

void gf_readDbaseFile(const std::filesystem::path& file) {
    // Emptied before loading: an unparsable file leaves all tables empty, and a later exception
    // leaves them partly filled, so after a throw the tables must not be used.
    lf_clearTables();
    const std::string pathText = file.string();
    pugi::xml_document doc;
    const auto result = doc.load_file(file.c_str());
    if (!result)
        throw UserErrorException(60, fmt::format("\"{}\" not read because of {}", pathText, result.description()));

    // The type lists come first: lf_readWingspans and lf_readFixes check against validModels, and
    // the averages sort types by the category sets.
    lf_readDbaseTypes(doc, "aircrafts", validModels, "aircraft");
    lf_readDbaseTypes(doc, "high_performance", highPerfModels, "hpf");
    lf_readDbaseTypes(doc, "heavy", heavyModels, "hvy");
    lf_readDbaseTypes(doc, "large", largeModels, "lar");
    lf_readDbaseTypes(doc, "buzjet", buzjetModels, "bzj");
    lf_readDbaseTypes(doc, "rotorcraft", rotorcraftModels, "rot");
    std::set<std::string> cargoTypes;  // checked, then not used
    lf_readDbaseTypes(doc, "cargo_types", cargoTypes, "cargo_type");
    lf_readSimilarGroups(doc);
    lf_readDbaseAirlines(doc, "ICAO_airlines", icaoAirlines);
    std::set<std::string> cargoOperators;  // checked, then not used
    lf_readDbaseAirlines(doc, "cargo_operators", cargoOperators);
    try {
        lf_readPublishers(doc);
    } catch (const std::exception& e) {
        throw SysErrorException(299, fmt::format("exception {} in reading publishers from \"{}\"", e.what(), pathText));
    }
    // Gives whatever std::exception the reader raises, the refused span as well as a decoder's
    // error, the number 288 and the file's name.
    try {
        lf_readWingspans(doc);
    } catch (const std::exception& e) {
        throw SysErrorException(288, fmt::format("exception {} in reading wingspans from \"{}\"", e.what(), pathText));
    }
    lf_readFixes(doc);
    lf_readDbaseList(doc, "parvolans20", parvolanAirports, "parvolan20", "arpts");
    thirdParties20.reserve(600);
    lf_readDbaseThirdParties(doc, "thirdparties20", "thirdpartie20", thirdParties20);
    lf_readDbaseThirdParties(doc, "thirdparties24", "thirdpartie24", thirdParties24);
    lf_readRegistrations(doc);
    // Reached only after a complete read; when a step above throws, the file stays on disk.
    gf_removeFileIfExists(file);
}

// The order of the tests decides for a type in several sets: one listed as both large and heavy is
// catLarge. A type in none of them, even an unknown one, is catLight.
AcCategory gf_modelCategory(const std::string& type) {
    if (largeModels.count(type))
        return catLarge;
    if (heavyModels.count(type))
        return catHeavy;
    if (buzjetModels.count(type))
        return catBuzjets;
    if (rotorcraftModels.count(type))
        return catRotorcraft;
    if (highPerfModels.count(type))
        return catHighPerf;
    return catLight;
}

bool gf_isValidModel(const std::string& type) {
    // The empty text is refused outright, whatever the table holds; the comparison is exact and
    // case-sensitive.
    return !type.empty() && validModels.count(type) > 0;
}

bool gf_isIcaoAirline(const std::string& code) {
    return !code.empty() && icaoAirlines.count(code) > 0;
}

double gf_halfWingspan(const std::string& type) {
    if (auto it = halfWingspans.find(type); it != halfWingspans.end())
        return it->second;
    // A type without a span of its own gets its category's average, so an unknown type gets that
    // of the light aircraft.
    return categoryHalfWingspans[static_cast<std::size_t>(gf_modelCategory(type))];
}

std::vector<std::string> gf_regcodeSpellings(const std::string& registration) {
    std::vector<std::string> spellings;
    spellings.reserve(3);
    // The size test comes first and so also guards front() against an empty text. "DABCD" gives
    // "DA-BCD", "D-ABCD" and "DABCD"; "N12345", a text with a hyphen or one under five characters
    // gives only itself.
    if (registration.size() >= 5 && registration.front() != 'N' && registration.find('-') == std::string::npos) {
        spellings.push_back(registration.substr(0, 2) + "-" + registration.substr(2));
        spellings.push_back(registration.substr(0, 1) + "-" + registration.substr(1));
    }
    spellings.push_back(registration);
    return spellings;
}

// On a miss out is left untouched, which lets gf_findRegcodeData reuse one optional for all its
// trials.
bool gf_lookupRegcode(std::optional<RegcodeData>& out, const std::string& regcode) {
    const auto it = dbaseRegcodes.find(regcode);
    if (it == dbaseRegcodes.end())
        return false;
    out = it->second;
    return true;
}

std::optional<RegcodeData> gf_findRegcodeData(const std::string& registration) {
    std::optional<RegcodeData> record;
    if (registration.empty())
        return record;
    // The first spelling found wins, so a record under a two-character prefix goes before one
    // under a single character.
    for (const auto& spelling : gf_regcodeSpellings(registration)) {
        if (gf_lookupRegcode(record, spelling))
            break;
    }
    return record;
}

// An empty result means either no record or a record without that field. This and the two
// functions below each search anew and copy the record; for several fields call gf_findRegcodeData
// once.
std::string gf_operatorOfRegcode(const std::string& registration) {
    const auto record = gf_findRegcodeData(registration);
    return record ? record->opr : std::string();
}

std::string gf_airlineOfRegcode(const std::string& registration) {
    const auto record = gf_findRegcodeData(registration);
    return record ? record->airline : std::string();
}

std::string gf_modelOfRegcode(const std::string& registration) {
    const auto record = gf_findRegcodeData(registration);
    return record ? record->type : std::string();
}

void gf_listShortPvtRegcodes() {
    shortPvtRegcodes.clear();
    for (const auto& [registration, record] : dbaseRegcodes) {
        // The length is that of the stored spelling, hyphen included: "D-AB" counts as 4 and is
        // listed.
        if (record.airline == "PVT" && registration.size() <= 4)
            shortPvtRegcodes.push_back(registration);
    }
}

std::string gf_pvtRegcodeInTitle(const std::string& title) {
    for (const std::string& registration : shortPvtRegcodes) {
        // A case-sensitive search anywhere in the title, without word limits: "N12" is also found
        // inside "N123". When several registrations occur, the unordered map's iteration order
        // decides which is returned.
        if (title.find(registration) != std::string::npos)
            return registration;
    }
    return {};
}

double gf_attrAsDouble(const pugi::xml_node& node, const char* name) {
    if (!node)
        return 0;
    const auto attribute = node.attribute(name);
    if (!attribute)
        return 0;
    // strtod converts the leading number and ignores what follows, so "35.8 m" gives 35.8; the
    // decimal sign it accepts is that of the current C locale.
    return std::strtod(attribute.value(), nullptr);
}

}  // namespace zeb
