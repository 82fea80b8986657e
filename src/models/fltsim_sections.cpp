// The [fltsim.N] section processors: one section of a standard or an IVAO aircraft.cfg becomes at
// most one livery, or a report or Log.txt line.
#include <algorithm>
#include <exception>
#include <optional>

#include <fmt/format.h>
#include <re2/re2.h>

#include "base/config_params.h"
#include "base/log.h"
#include "base/util/string_helpers.h"
#include "models/livery_scan_internal.h"
#include "models/model_database.h"
#include "models/regcodes.h"

namespace zeb {

namespace {

// The section without its trailing empty and comment lines.
SectionLines lf_withoutTrailingComments(SectionLines section) {
    // Only the view gets shorter; the lines themselves stay. Comments between keys remain in the
    // section. The result can be empty, so both processors test for that before they read front().
    while (!section.empty() && (section.back().empty() || section.back().starts_with("//")))
        section = section.first(section.size() - 1);
    return section;
}

bool lf_isDontUseTitle(const std::string& title) {
    return dontUseTitles.contains(title);
}

std::string lf_upperText(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The database record of a registration, looked up in its spellings; a record without an
// airline counts as none (it names nobody to fly the livery).
std::optional<RegcodeData> lf_dbaseRecordWithAirline(const std::string& atcId) {
    // The first spelling whose record names an airline wins. The record is declared inside the
    // loop, so nothing from one spelling carries over to the next.
    for (const std::string& spelling : gf_regcodeSpellings(atcId)) {
        std::optional<RegcodeData> record;
        if (gf_lookupRegcode(record, spelling) && record && !record->airline.empty())
            return record;
    }
    return std::nullopt;
}

// In IVAO packages this code is never taken: a list that holds it loses its atc id, without a
// log line.
constexpr std::string_view ivaoPlaceholderCode = "G-BAFM";

// Checks an atc_id code list: one good code stays, a list or a bad code empties it.
void lf_checkCodeList(std::string& atcId, const std::string& title, bool ivao) {
    // In standard files the text from the first semicolon on is dropped: "D-ABCD;x" becomes
    // "D-ABCD". IVAO files keep it as part of the code.
    if (!ivao) {
        if (const auto cut = atcId.find(';'); cut != std::string::npos)
            atcId.resize(cut);
    }
    const std::vector<std::string> items = gf_splitComma(atcId);
    if (items.empty()) {
        if (!ivao)
            gf_log(fmt::format("invalid atc_id={} ==> in: {}", atcId, title));
        return;
    }
    // A good item leaves through the continue in the last branch. Every other branch falls out of
    // the chain to the clear below, so the first bad item empties the code and later ones are not
    // examined or logged.
    for (const std::string& item : items) {
        if (item.empty()) {
            gf_log(ivao ? fmt::format(" empty regcode in: {}", atcId)
                        : fmt::format("empty regcode in {} {}", title, atcId));
        } else if (item.size() > 12) {
            gf_log(ivao ? fmt::format("regcode: {}, has more than 12 chars in title: {}", item, title)
                        : fmt::format("regcode: {}, has more than 12 chars or contains UTF16 chars in \"{}\"?", item,
                                      title));
        } else if (item.find('*') != std::string::npos) {
            gf_logHighlighted(fmt::format("{} {} wild cards no longer supported, atc_id skipped ", title, item));
        } else if (!(ivao && item == ivaoPlaceholderCode)) {
            continue;
        }
        atcId.clear();
        return;
    }
    // Several good codes do not say which aircraft the livery shows, so "D-AAAA,D-BBBB" ends up
    // empty just like a bad code.
    atcId = items.size() == 1 ? items.front() : std::string();
}

// What a key did with one line of a section.
enum class KeyStep { Passed, Taken, Repeated };

// The atc_parking_types key of both processors: the first line sets the types (a comma list,
// upper-cased), a later one is a repetition.
KeyStep lf_collectParkingTypes(const std::string& line, std::string& parking) {
    // A non-empty text means the key was already taken; from then on a line is only tested for a
    // repetition.
    if (!parking.empty())
        return lf_hasParkingTypesKey(line) ? KeyStep::Repeated : KeyStep::Passed;
    if (!lf_parseParkingTypes(line, parking))
        return KeyStep::Passed;
    gf_normaliseCommaList(parking);
    // The later search for CARGO and GATE is case-sensitive and relies on this upper-casing.
    parking = lf_upperText(std::move(parking));
    return KeyStep::Taken;
}

// The atc_id key of both processors: the first line sets the checked code, a later one is a
// repetition.
KeyStep lf_collectAtcId(const std::string& line, std::string& atcId, const std::string& title, bool ivao) {
    // The code itself serves as the "already seen" mark. When lf_checkCodeList has emptied it, a
    // further atc_id line is read as a first one and can still supply the code. The title is
    // needed just for the log and may be empty if atc_id comes before it.
    if (!atcId.empty())
        return lf_hasAtcIdKey(line) ? KeyStep::Repeated : KeyStep::Passed;
    if (!lf_parseAtcId(line, atcId))
        return KeyStep::Passed;
    lf_checkCodeList(atcId, title, ivao);
    return KeyStep::Taken;
}

std::string lf_repeatedParkingTypes(const std::string& where, const std::string& header) {
    return where + " " + header + " has more than one atc_parking_types key";
}

std::string lf_repeatedAtcId(const std::string& where, const std::string& header) {
    return fmt::format("{}, {}, has more than one atc_id key", where, header);
}

// The standard processor's walk over the section's lines; sets title, airline, parking types
// and atc id, or returns the reject line (nullopt: go on; "" : drop without report).
std::optional<std::string> lf_readStandardKeys(SectionLines section, const std::string& where,
                                               const std::filesystem::path& cfg, std::string& title,
                                               std::string& airline, std::string& parking, std::string& atcId) {
    // The section must not be empty; lf_standardSection makes sure of that before the call.
    const std::string& header = section.front();
    std::string scratch;
    // Each line is offered to the keys in turn, and the key that takes it ends the turn. Keys may
    // come in any order.
    for (const std::string& line : section) {
        if (title.empty()) {
            if (lf_parseTitle(line, title)) {
                title = gf_trim(title);
                // These sections are dropped through the empty reject line, so nothing about them
                // reaches the report. Titles ending in "-STUB" join them only while SUPPRESS_STUB
                // is on.
                if (title.find("FenixA320") != std::string::npos || title.find("PMDG 737") != std::string::npos ||
                    (SUPPRESS_STUB.value && title.ends_with("-STUB")))
                    return std::string();
                continue;
            }
        } else if (lf_parseTitle(line, scratch)) {
            return fmt::format("{} {} has more than one title key", where, header);
        }
        if (airline.empty()) {
            if (lf_parseIcaoAirline(line, airline)) {
                gf_normaliseCommaList(airline);
                // A four-character code ending in X or C loses that letter before the lookup:
                // "DLHX" becomes "DLH".
                if (airline.size() == 4 && (airline[3] == 'X' || airline[3] == 'C'))
                    airline.resize(3);
                // An unknown airline is reported, but the section goes on with the airline
                // emptied. A later icao_airline line, or the registration in lf_standardSection,
                // can still supply one. "RFO" drops the section without a report if it is not a
                // known airline.
                if (airline.empty() || !icaoAirlines.contains(airline)) {
                    if (airline == "RFO")
                        return std::string();
                    lf_reportInvalidAirline(airline, cfg, header);
                    airline.clear();
                }
                continue;
            }
        } else if (line.find("icao_airline") != std::string::npos) {
            return fmt::format("{} {} has more than one ", where, header) + "icao_airline" + " key";
        }
        if (const KeyStep step = lf_collectParkingTypes(line, parking); step != KeyStep::Passed) {
            if (step == KeyStep::Repeated)
                return lf_repeatedParkingTypes(where, header);
            continue;
        }
        // This is the last key tried, so taken and passed lines need no distinction; only a
        // repetition matters.
        if (lf_collectAtcId(line, atcId, title, false) == KeyStep::Repeated)
            return lf_repeatedAtcId(where, header);
    }
    return std::nullopt;
}

// Returns one livery or none. The airline comes from the first source that has it: the
// icao_airline key, the database record of the registration, or "PVT" for types that are neither
// Large nor Heavy.
std::vector<LiveryData> lf_standardSection(std::int32_t folderIndex, SectionLines lines, const std::string& type,
                                           const std::filesystem::path& cfg, const std::filesystem::path& folder) {
    const SectionLines section = lf_withoutTrailingComments(lines);
    if (section.empty())
        return {};
    const std::string where = folder.string();
    const std::string& header = section.front();
    std::string title, airline, parking, atcId;
    // An empty line means the section is dropped silently; any other text goes into the report of
    // incomplete sections.
    const auto reject = [](std::string line) {
        if (!line.empty())
            gf_addIncompleteSection(std::move(line));
        return std::vector<LiveryData>();
    };
    // The optional is set for a silent drop as well, so the test is for its presence, not for text
    // in it.
    if (auto line = lf_readStandardKeys(section, where, cfg, title, airline, parking, atcId))
        return reject(std::move(*line));
    if (title.empty())
        return reject(fmt::format("{} {} misses title", where, header));
    if (lf_isDontUseTitle(title))
        return {};
    // This must come before the lookup and before gf_makeLiveryData, so that a "ZZZ" livery is
    // built without a registration.
    if (airline == "ZZZ")
        atcId.clear();
    if (airline.empty()) {
        const AcCategory category = gf_modelCategory(type);
        // A large or heavy aircraft must have a real airline and is rejected without one; the
        // other categories fall back to "PVT".
        const bool big = category == catLarge || category == catHeavy;
        if (!atcId.empty()) {
            if (const auto record = lf_dbaseRecordWithAirline(atcId))
                airline = record->airline;
            else if (big)
                return reject(fmt::format(
                    "\"{}\" \"{}\" has no airline and its regcode is not in my dbase (very old liv?)", where, header));
            else
                airline = "PVT";
        } else if (big) {
            return reject(fmt::format("\"{}\" \"{}\" has no airline and no regcode info", where, header));
        } else {
            airline = "PVT";
            // With neither airline nor registration given by keys, the title is the last place
            // searched for a registration.
            atcId = gf_pvtRegcodeInTitle(title);
        }
    }
    // "CARGO" alone, or with other types, makes a cargo livery and passes 0; "CARGO,GATE" passes
    // 1, because a gate entry rules cargo out.
    const bool cargo = parking.find("CARGO") != std::string::npos && parking.find("GATE") == std::string::npos;
    LiveryData livery = gf_makeLiveryData(folderIndex, airline, type, cargo ? 0 : 1, title, atcId);
    // An empty airline in the result is how gf_makeLiveryData signals a title that is already
    // taken.
    if (livery.airline.empty())
        return reject(fmt::format("{} {} title \"{}\" already exists", where, header, title));
    return {std::move(livery)};
}

// In these folders the titles carry a W right after the type. Without allowing for it, "B738WDLH"
// would yield "WDL" as airline instead of "DLH".
bool lf_takesWAfterType(const std::string& folder) {
    for (const char* name : {"IVAO_B738WLfa", "IVAO_B739WLfa", "IVAO_A320wCFM", "IVAO_A320wIAE", "IVAO_A319fIAEw"}) {
        if (folder.find(name) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

std::vector<LiveryData> lf_procesFltSimSection(std::int32_t folderIndex, SectionLines section, const std::string& type,
                                               const std::filesystem::path& cfg, const std::filesystem::path& folder) {
    try {
        return lf_standardSection(folderIndex, section, type, cfg, folder);
    } catch (const std::exception& e) {
        // Logged here because the file's path is known at this point; the same exception then goes
        // on to the caller, so no livery is returned.
        gf_log(fmt::format("exception in lf_procesFltSimSection: {}, file: {}", gf_escapeForLog(e.what()),
                           gf_escapeForLog(cfg.string())));
        throw;
    }
}

// Differs from the standard processor in where the airline comes from: first the title, then the
// registration's record, with no "PVT" fallback. The section's texture folder must also exist.
// Rejected and skipped sections give a default LiveryData.
LiveryData lf_processIvaoFltSimSection(std::int32_t folderIndex, SectionLines lines, const std::string& type,
                                       const std::filesystem::path& cfg, const std::filesystem::path& folder) {
    const SectionLines section = lf_withoutTrailingComments(lines);
    if (section.empty())
        return {};
    const std::string where = folder.string();
    const std::string& header = section.front();
    const auto reject = [](std::string line) {
        gf_addIncompleteSection(std::move(line));
        return LiveryData();
    };
    const bool withW = lf_takesWAfterType(where);
    std::string title, parking, atcId, texture, scratch;
    bool haveTexture = false;
    for (const std::string& line : section) {
        if (title.empty()) {
            if (lf_parseTitle(line, title)) {
                std::string trimmed = gf_trim(title);
                // Trimming can only shorten the title, so a smaller size is enough to tell that
                // blanks were removed.
                if (trimmed.size() < title.size())
                    gf_log(fmt::format("removed spaces around title \"{}\" --> \"{}\"", title, trimmed));
                title = std::move(trimmed);
                continue;
            }
        } else if (lf_parseTitle(line, scratch)) {
            return reject(where + " " + header + " has more than one title key");
        }
        if (const KeyStep step = lf_collectParkingTypes(line, parking); step != KeyStep::Passed) {
            if (step == KeyStep::Repeated)
                return reject(lf_repeatedParkingTypes(where, header));
            continue;
        }
        if (const KeyStep step = lf_collectAtcId(line, atcId, title, true); step != KeyStep::Passed) {
            if (step == KeyStep::Repeated)
                return reject(lf_repeatedAtcId(where, header));
            continue;
        }
        // The first texture key with text counts; later ones are neither read nor treated as a
        // repetition.
        if (!haveTexture)
            haveTexture = lf_parseTexture(line, texture);
    }
    const std::filesystem::path textureFolder = folder / ("texture." + texture);
    std::error_code error;
    // The overload with an error code returns false for a missing or unreachable folder instead of
    // throwing. This test precedes the one for the title, so a section that fails both is reported
    // for its folder.
    if (!std::filesystem::is_directory(textureFolder, error))
        return reject(textureFolder.string() + " " + header + " does not exist");
    if (title.empty())
        return reject(where + " " + header + " misses title");
    if (lf_isDontUseTitle(title))
        return {};
    // The title must begin with the type, in any case, then optional blanks and three word
    // characters: for type A320, "A320 DLH retro" gives "DLH". QuoteMeta keeps characters of the
    // type from acting as pattern syntax.
    const RE2 pattern("(?i)" + RE2::QuoteMeta(type) + (withW ? "W" : "") + R"(\s*(\w\w\w).*)");
    std::string airline;
    if (RE2::FullMatch(title, pattern, &airline)) {
        // A title that fits the pattern is decisive: if its code is no known airline, the section
        // ends here and the registration is not consulted.
        if (!gf_isIcaoAirline(airline)) {
            lf_reportInvalidAirline(airline, cfg, header);
            return {};
        }
        if (airline == "ZZZ")
            atcId.clear();
    } else if (atcId.empty()) {
        return reject(where + " " + header + " misses airlinecode in title: " + title + ", and no regcode");
    } else {
        // Reached when the title does not fit the pattern but a registration is present. A record
        // without an airline is as useless here as no record.
        const std::optional<RegcodeData> record = gf_findRegcodeData(atcId);
        if (!record || record->airline.empty())
            return reject(where + " " + header + " misses airlinecode in title: " + title + ", and regcode unknown" +
                          atcId);
        airline = record->airline;
    }
    // The fourth argument is 1 whatever the parking types say; in this processor they only serve
    // to detect a repeated key.
    LiveryData livery = gf_makeLiveryData(folderIndex, airline, type, 1, title, atcId);
    if (livery.airline.empty())
        return reject(where + " " + header + " title already exists: " + title);
    return livery;
}

}  // namespace zeb
