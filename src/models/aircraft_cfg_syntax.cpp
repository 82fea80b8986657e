// The key lines of aircraft.cfg, the [fltsim.N] headers and their numbering, and the aircraft
// type of a file. Key lines are matched by hand: one pass over the line, no backtracking, so no
// line length can stall or crash a worker.
#include <algorithm>
#include <charconv>
#include <stdexcept>

#include <fmt/format.h>
#include <re2/re2.h>

#include "base/log.h"
#include "base/util/string_helpers.h"
#include "models/livery_scan_internal.h"
#include "models/model_database.h"

namespace zeb {

namespace {

// Plain comparisons accept any char value. std::isspace is undefined for negative ones, which the
// bytes of non-ASCII text are where char is signed.
bool lf_isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Changes only a to z, whatever the locale, so the bytes of non-ASCII characters pass through
// unaltered.
char lf_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string lf_upperText(std::string text) {
    for (char& c : text)
        c = lf_upper(c);
    return text;
}

// Skips blanks from i on.
std::size_t lf_skipSpace(std::string_view line, std::size_t i) {
    while (i < line.size() && lf_isSpace(line[i]))
        ++i;
    return i;
}

// The key at i, compared without ASCII case; the position after it, or npos.
std::size_t lf_matchWord(std::string_view line, std::size_t i, std::string_view word) {
    // i must not exceed line.size(), or this unsigned subtraction wraps around and the loop reads
    // past the end. The callers keep to it: they pass the result of lf_skipSpace, or one more than
    // the index of an existing character.
    if (line.size() - i < word.size())
        return std::string_view::npos;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (lf_upper(line[i + k]) != lf_upper(word[k]))
            return std::string_view::npos;
    }
    return i + word.size();
}

// The type of a candidate: itself when valid, its fix, or empty (reported).
std::string lf_resolveModel(const std::string& candidate, const std::filesystem::path& cfg) {
    // Validity is tested first, so an entry in modelFixes has no effect on a type that is already
    // valid. A fix is returned as it stands, without a validity test of its own, so the table must
    // hold usable types.
    if (gf_isValidModel(candidate))
        return candidate;
    if (const auto fix = modelFixes.find(candidate); fix != modelFixes.end()) {
        gf_addModelFix(fmt::format("Model fix: {} found in {} changed into {}", candidate, cfg.string(), fix->second));
        return fix->second;
    }
    lf_reportInvalidModel(candidate, cfg);
    return {};
}

// Fallback for a file without a type designator. A base_container that is not in
// defaultAircraftTypes gives an empty type and the walk goes on; the first known one decides, even
// if lf_resolveModel then rejects it.
std::string lf_containerModelOfCfg(const std::filesystem::path& cfg, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (std::string type = lf_baseContainerModel(line); !type.empty())
            return lf_resolveModel(type, cfg);
    }
    const std::string text = cfg.string();
    // Paths holding either of these two names end without a type and without a report; for other
    // files the missing key is reported.
    if (text.find("pmdg-aircraft-7") == std::string::npos && text.find("fnx-aircraft-3") == std::string::npos)
        gf_addInvalidCfgFile("Line icao_type_designator= is missing in [General] section of " + text);
    return {};
}

}  // namespace

// Accepts blanks, the key in any case, blanks, '=' and the value, and returns the value trimmed
// but with its quotes. The key must be followed by blanks or '=', so "atc_id_color=1" is no match
// for atc_id. An empty result means either no such key or a key without a value; callers cannot
// tell the two apart.
std::string lf_regexValue(std::string_view line, std::string_view key) {
    std::size_t i = lf_matchWord(line, lf_skipSpace(line, 0), key);
    if (i == std::string_view::npos)
        return {};
    i = lf_skipSpace(line, i);
    if (i >= line.size() || line[i] != '=')
        return {};
    i = lf_skipSpace(line, i + 1);
    std::size_t end = line.size();
    while (end > i && lf_isSpace(line[end - 1]))
        --end;
    const std::string_view value = line.substr(i, end - i);
    // The value is one line: a line end inside it makes the line no key line.
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return {};
    return std::string(value);
}

// Returns true for any title key with a value. If gf_quotedText finds no text in it, title keeps
// its old content, so a caller must still test title for being empty.
bool lf_parseTitle(std::string_view line, std::string& title) {
    const std::string value = lf_regexValue(line, "title");
    if (value.empty())
        return false;
    if (std::string quoted = gf_quotedText(value); !quoted.empty())
        title = std::move(quoted);
    return true;
}

// Unlike lf_parseTitle, a value without text counts as no key here, and texture stays as it was.
bool lf_parseTexture(std::string_view line, std::string& texture) {
    std::string quoted = gf_quotedText(lf_regexValue(line, "texture"));
    if (quoted.empty())
        return false;
    texture = std::move(quoted);
    return true;
}

// Drops the first three characters of the path and looks up the rest: "..\Asobo_C152" becomes
// Asobo_C152 and gives C152. Exactly three characters leave an empty name, which is not in the
// table and gives an empty type. Shorter text throws, and lf_modelOfCfg lets the exception through
// to its caller.
std::string lf_baseContainerModel(std::string_view line) {
    const std::string value = lf_regexValue(line, "base_container");
    if (value.empty())
        return {};
    const std::string quoted = gf_quotedText(value);
    if (quoted.size() < 3)
        throw std::out_of_range(fmt::format("base_container value \"{}\" too short", gf_logExcerpt(quoted)));
    const auto row = defaultAircraftTypes.find(quoted.substr(3));
    return row == defaultAircraftTypes.end() ? std::string() : lf_upperText(row->second);
}

// Keeps at most four characters before upper-casing, so "a320neo" gives A320.
std::string lf_typeDesignator(std::string_view line) {
    const std::string value = lf_regexValue(line, "icao_type_designator");
    if (value.empty())
        return {};
    std::string quoted = gf_quotedText(value);
    if (quoted.size() > 4)
        quoted.resize(4);
    return lf_upperText(std::move(quoted));
}

// Text under five characters is not taken as a registration; atcId then keeps its content and the
// line counts as no atc_id key.
bool lf_parseAtcId(std::string_view line, std::string& atcId) {
    std::string quoted = gf_quotedText(lf_regexValue(line, "atc_id"));
    if (quoted.size() < 5)
        return false;
    atcId = std::move(quoted);
    return true;
}

// A key whose text is empty or "ZZZZ" still gives an airline, "ZZZ", for which the section
// processors discard the registration. A key without a value returns false, which leaves the
// airline open to be found another way.
bool lf_parseIcaoAirline(std::string_view line, std::string& airline) {
    const std::string value = lf_regexValue(line, "icao_airline");
    if (value.empty())
        return false;
    std::string quoted = gf_quotedText(value);
    airline = quoted.empty() || quoted == "ZZZZ" ? std::string("ZZZ") : lf_upperText(std::move(quoted));
    return true;
}

bool lf_parseParkingTypes(std::string_view line, std::string& parkingTypes) {
    std::string quoted = gf_quotedText(lf_regexValue(line, "atc_parking_types"));
    if (quoted.empty())
        return false;
    parkingTypes = std::move(quoted);
    return true;
}

// Looser than lf_parseAtcId: it finds the lower-case key anywhere in the line and does not look at
// the value. The section processors use it once a code is set, to detect a second key.
bool lf_hasAtcIdKey(std::string_view line) {
    return line.find("atc_id=") != std::string_view::npos;
}

bool lf_hasParkingTypesKey(std::string_view line) {
    return line.find("atc_parking_types") != std::string_view::npos;
}

// Returns the number as text, so that empty can mean "no such header". "[FLTSIM.3]" gives "3",
// "[General]" gives "", and a header without a proper number, such as "[fltsim.x]", gives the
// marker "10000".
std::string lf_fltsimNumber(std::string_view line) {
    if (line.size() >= 2 && line[0] == '/' && line[1] == '/')
        return {};
    // Cheap test first: most lines hold no '['.
    if (line.find('[') == std::string_view::npos)
        return {};
    std::size_t i = lf_skipSpace(line, 0);
    if (i < line.size() && line[i] == '[') {
        std::size_t k = lf_matchWord(line, i + 1, "fltsim.");
        if (k != std::string_view::npos) {
            const std::size_t digits = k;
            while (k < line.size() && line[k] >= '0' && line[k] <= '9')
                ++k;
            // At least one digit is needed, and only blanks may follow the bracket. "[fltsim.0]
            // abc" fails here and gets the marker from the search below.
            if (k > digits && k < line.size() && line[k] == ']' && lf_skipSpace(line, k + 1) == line.size())
                return std::string(line.substr(digits, k - digits));
        }
    }
    if (line.find("[fltsim.") != std::string_view::npos || line.find("[FLTSIM.") != std::string_view::npos)
        return "10000";
    return {};
}

// False means the numbering is wrong and has been logged or reported. A file without any section
// is noted in noFltsimReport but passes.
bool lf_checkFltsimNumbering(const std::vector<std::string>& lines, const std::filesystem::path& cfg) {
    std::vector<std::int32_t> numbers;
    for (const std::string& line : lines) {
        const std::string digits = lf_fltsimNumber(line);
        if (digits.empty())
            continue;
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The text holds digits only, so the conversion fails just for a number too large for 32
        // bits, such as 99999999999.
        if (error != std::errc() || end != digits.data() + digits.size()) {
            gf_logHighlighted(fmt::format("fltsim num {} incorrect", gf_logExcerpt(line)));
            return false;
        }
        numbers.push_back(number);
    }
    if (numbers.empty()) {
        noFltsimReport.add(cfg.string());
        return true;
    }
    // Sorting makes the order of the sections in the file irrelevant: 2, 0, 1 passes. After it the
    // numbers must run 0, 1, 2 without gap or repetition: 0, 1, 3 fails at 3, and 0, 1, 1 fails at
    // the second 1.
    std::sort(numbers.begin(), numbers.end());
    std::int32_t expected = 0;
    for (const std::int32_t number : numbers) {
        if (number != expected) {
            gf_addInvalidCfgFile(cfg.string() + " contains " +
                                 (number == 10000
                                      ? std::string("a [fltsim.] section without a number")
                                      : fmt::format("non-consecutive [fltsim.x] numbers at .x={}", number)));
            return false;
        }
        ++expected;
    }
    return true;
}

// A designator anywhere in the file goes before any base_container. The first one found is final:
// if lf_resolveModel rejects it, the result is empty and the container is not tried.
std::string lf_modelOfCfg(const std::filesystem::path& cfg, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (std::string type = lf_typeDesignator(line); !type.empty())
            return lf_resolveModel(type, cfg);
    }
    return lf_containerModelOfCfg(cfg, lines);
}

// Takes the type from the package's folder name, not from the file's lines. The patterns are
// static, so each is compiled once and then shared by later calls.
std::string lf_ivaoFolderModel(const std::filesystem::path& cfg) {
    // The folder separators of either system.
    static const RE2 mtl(R"((?i).+[\\/]IVAO_MTL[\\/]SimObjects[\\/]Airplanes[\\/]IVAO_(\w+)[\\/]aircraft.cfg)");
    static const RE2 csl(R"((?i).+[\\/]ivao_x-csl[\\/]SimObjects[\\/]Airplanes[\\/]IVAO_(\w+)[\\/]aircraft.cfg)");
    const std::string text = cfg.string();
    std::string name;
    if (!RE2::FullMatch(text, mtl, &name) && !RE2::FullMatch(text, csl, &name)) {
        // Two blanks stand in for the type, so the report line shows just the path.
        lf_reportInvalidModel("  ", cfg);
        return {};
    }
    // The folder name may carry more than the type: IVAO_B738WLfa captures B738WLfa, which is cut
    // to B738.
    if (name.size() > 4)
        name.resize(4);
    return lf_resolveModel(name, cfg);
}

void lf_reportInvalidModel(const std::string& type, const std::filesystem::path& cfg) {
    invalidModelReport.add(fmt::format("{:16} in {}", type, cfg.string()));
}

void lf_reportInvalidAirline(const std::string& airline, const std::filesystem::path& cfg, const std::string& header) {
    invalidAirlineReport.add(fmt::format("{:12} in {} ", airline, cfg.string()) + header);
}

// Keys are container names without the three characters that lf_baseContainerModel removes, and
// must match in case. Its result still passes through lf_resolveModel, so a type added here must
// be valid or have an entry in modelFixes.
const std::unordered_map<std::string, std::string> defaultAircraftTypes = {
    {"Asobo_FlightDesignCT", "FDCT"},
    {"Asobo_Longitude", "C700"},
    {"Asobo_VL3", "VL3"},
    {"Asobo_Savage_Cub", "SAVG"},
    {"Asobo_Savage_ShockUltra", "SAVG"},
    {"Asobo_XCub", "CC19"},
    {"Asobo_Pitts", "PTS2"},
    {"Asobo_SR22", "SR22"},
    {"Asobo_Icon", "A5"},
    {"Asobo_TBM930", "TBM9"},
    {"Asobo_KingAir350", "B350"},
    {"Asobo_E330", "E300"},
    {"Asobo_DV20", "DV20"},
    {"Asobo_DR400", "DR40"},
    {"Asobo_DA62", "DA62"},
    {"Asobo_DA40_TDI", "DA40"},
    {"Asobo_DA40_NG", "DA40"},
    {"Asobo_Cap10C", "CP10"},
    {"Asobo_CJ4", "C25C"},
    {"Asobo_C152", "C152"},
    {"Asobo_C152_Aerobat", "C152"},
    {"Asobo_C172sp_AS1000", "C172"},
    {"Asobo_C172sp_classic", "C172"},
    {"Asobo_Bonanza_G36", "BE36"},
    {"Asobo_Baron_G58", "B58T"},
    {"Asobo_B747_8i", "B748"},
    {"Asobo_B787_10", "B78X"},
    {"Asobo_208B_GRAND_CARAVAN_EX", "C208"},
    {"Asobo_A320_NEO", "A20N"},
    {"FlyByWire_A320_NEO", "A20N"},
};

}  // namespace zeb
