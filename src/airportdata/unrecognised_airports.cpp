/*
 * Works out which airport a scenery file belongs to and, when that airport cannot be linked,
 * leaves a small text entry named after its code. lf_handleUnrecognisedAirport gets the code from
 * recogniseAirport, which tries the file stem, then the manifest title, then the path, and stops
 * at the first hit. The code goes into an ApfData for lf_linkAddonAirport, and the remaining
 * ApfData fields are used afterwards to describe the file in the entry.
 */
#include "airportdata/unrecognised_airports.h"

#include <cctype>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "airportdata/addon_link.h"
#include "airportdata/airport_table.h"
#include "airportdata/apf_folders.h"
#include "airportdata/publisher_detection.h"
#include "airportdata/scan_log.h"
#include "base/folders.h"
#include "base/util/file_helpers.h"
#include "base/util/string_helpers.h"
#include "base/window_status.h"
#include "platform/os/text_mode.h"

namespace zeb {

// A reference, not a copy: adding to it changes the main window's own counter.
std::atomic<int>& tbloAirportCount = mainWindow.tbloAirportCount;

namespace {

// The file's stem in capitals when it is the code of an airport of the table.
std::optional<std::string> codeOfStem(const std::filesystem::path& bglPath) {
    std::string stem = bglPath.stem().string();
    // Only a to z are changed, whatever the locale, so "egll.bgl" gives the stem "EGLL" and digits
    // stay as they are.
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (stem.size() != 4)
        return std::nullopt;
    for (const Airport& airport : airportTable)
        if (airport.code.size() == 4 && airport.code == stem)
            return stem;
    return std::nullopt;
}

// The first airport whose code begins the title as a word of its own.
std::optional<std::string> codeOfTitle(const std::string& title) {
    // Table order decides when several codes fit. For the code EGLL, the titles "EGLL" and
    // "EGLL-London" match, but "EGLLX" does not, because a letter or digit follows the code.
    for (const Airport& airport : airportTable) {
        const std::string& code = airport.code;
        if (code.empty() || title.compare(0, code.size(), code) != 0)
            continue;
        // The size test comes first, so the character after the code is read only when there is
        // one. The cast is needed because isalnum is undefined for negative char values, which
        // non-ASCII titles can produce.
        if (title.size() == code.size() || !std::isalnum(static_cast<unsigned char>(title[code.size()])))
            return code;
    }
    return std::nullopt;
}

std::optional<std::string> codeOfPath(const std::string& path) {
    for (const Airport& airport : airportTable)
        if (lf_pathContainsCode(path, airport))
            return airport.code;
    return std::nullopt;
}

// The airport the file belongs to, with its scan-log line; nothing when it cannot be told.
std::optional<std::string> recogniseAirport(const std::filesystem::path& bglPath) {
    const std::string path = bglPath.string();
    if (auto code = codeOfStem(bglPath)) {
        gf_addScanLogLine(fmt::format("Not recognised airport has ICAO code \"{}\" as BGL stem", *code));
        return code;
    }
    // The path is tried only for a file with a manifest; without one the search ends here, with no
    // further log line.
    const auto manifest = lf_searchManifest(path);
    if (!manifest)
        return std::nullopt;
    if (auto code = codeOfTitle(manifest->title)) {
        gf_addScanLogLine(fmt::format("Not recognised airport has ICAO \"{}\" in title \"{}\" of manifest", *code,
                                      gf_escapeForLog(manifest->title)));
        return code;
    }
    if (auto code = codeOfPath(path)) {
        gf_addScanLogLine(
            fmt::format("Not recognised airport has ICAO \"{}\" in BGL path \"{}\"", *code, gf_escapeForLog(path)));
        return code;
    }
    gf_addScanLogLine(fmt::format("==================> Not recognised airport lost ... \"{}\"", gf_escapeForLog(path)));
    return std::nullopt;
}

}  // namespace

void lf_handleUnrecognisedAirport(const std::filesystem::path& bglPath) {
    gf_addScanLogLine(fmt::format("\n==> Not recognised airport {}", gf_escapeForLog(bglPath.string())));
    const auto code = recogniseAirport(bglPath);
    if (!code)
        return;
    ApfData apfData;
    apfData.icao = *code;
    int archived = 0;
    // The link call must stay on the left: it runs first, and the publisher is compared only when
    // it returned false.
    if (lf_linkAddonAirport(apfData, archived, bglPath) || apfData.publisher == "parvolan")
        return;
    std::filesystem::create_directories(gf_scanTbloFolder());
    const std::string name = *code + ".xml";
    // The first line of the entry is the file's path, the second the code and the package details.
    const std::string entry = fmt::format("{}\n{} by {}, title: {} crea: {} manu: {}", bglPath.string(), *code,
                                          apfData.publisher, apfData.title, apfData.creator, apfData.manufacturer);
    if (!gf_writeFileAtomically(gf_scanTbloFolder() / name, entry + std::string(os::textLineEnd))) {
        gf_addScanLogLine(fmt::format("{}TBLO entry {} could not be written", "===> ", name));
        return;
    }
    gf_addScanLogLine(fmt::format("==> TBLO entry {} created ", name));
    // Counted only once the entry is written; linked airports and failed writes return earlier.
    tbloAirportCount.fetch_add(1);
}

}  // namespace zeb
