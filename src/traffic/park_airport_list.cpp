/*
 * Keeps the candidate airports in memory and carries single changes back to their text file.
 * Reading rebuilds the whole list, first from the file's lines and then from the names of
 * third-party files. Writing goes the other way for the first entry only: the file is read again,
 * that airport's line is replaced or added, and the other valid lines stay as they were. Only the
 * full read and the user-stand store lock the mutex; the other functions work on the list under
 * their caller's lock, since std::mutex cannot be locked twice by one thread.
 */
#include "traffic/park_airport_list.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "airportdata/airport_table.h"
#include "airportdata/park_file_state.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"

namespace zeb {

std::list<ParkAirport> parkAirports;
std::mutex parkAirportsMutex;

namespace {

constexpr char kListName[] = "my_park_airports.txt";
// Only a threshold for a warning: 3000 entries pass silently, 3001 give the message, and all are
// kept either way.
constexpr std::size_t kManyParkAirports = 3000;

const char* plural(std::size_t count) {
    return count > 1 ? "s" : "";
}

// The lines of the file without the CR of their line end; false when it cannot be opened.
bool lf_readListLines(std::vector<std::string>& lines) {
    TextReader reader;
    if (!reader.open(myParkAirportsFile()))
        return false;
    reader.readAll(lines);
    reader.close();
    // With the CR left in, an old "EHAM" line and a newly made one would differ, and the removal
    // of repeated lines would keep both.
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return true;
}

// Writes the lines to a temporary file beside the list and renames it over the list, so the
// list is always whole, old or new.
void lf_writeListLines(const std::vector<std::string>& lines) {
    const std::filesystem::path& file = myParkAirportsFile();
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    std::error_code ec;
    // The rename happens only after a complete write. When either step fails, control falls
    // through to remove the temporary file and log, and the old list stays in place. The
    // error_code overloads keep file errors from being thrown to the callers, which hold the mutex
    // and expect no result.
    if (gf_writeLines(lines, temporary)) {
        std::filesystem::rename(temporary, file, ec);
        if (!ec)
            return;
    }
    std::filesystem::remove(temporary, ec);
    gf_logHighlighted(fmt::format("{} could not be written", file.generic_string()));
}

std::string lf_firstEntryLine(const ParkAirport& e) {
    return e.reservedStand.empty() ? e.icao : e.icao + "," + e.reservedStand;
}

}  // namespace

bool lf_hasParkAirport(const std::string& icao) {
    return std::any_of(parkAirports.begin(), parkAirports.end(), [&](const ParkAirport& p) { return p.icao == icao; });
}

void lf_parseParkAirportLine(const std::string& line, bool& readOk) {
    const std::vector<std::string> items = gf_splitComma(line);
    if (items.empty())
        return;
    // A line with too many items, such as "EHAM,D7,X", is only logged, while an unknown airport
    // below also makes the whole read report failure. In both cases the reading goes on with the
    // next line.
    if (items.size() > 2) {
        gf_logHighlighted(fmt::format("{}:{} wrong syntax, skipped", kListName, line));
        return;
    }
    const std::optional<Airport> airport = gf_findAirport(items[0]);
    if (!airport) {
        gf_showMessage(fmt::format("airport {} is unknown", items[0]), true);
        readOk = false;
        return;
    }
    // The first line of an airport wins: after "EHAM,D7" a line "EHAM,D9" is dropped and D7 stays
    // reserved.
    if (lf_hasParkAirport(items[0])) {
        gf_logHighlighted(fmt::format("{}:{} double, skipped", kListName, items[0]));
        return;
    }
    parkAirports.push_back({items[0], items.size() > 1 ? items[1] : std::string(), airport->pos(), 0});
}

void lf_addThirdPartyParkAirports() {
    const std::size_t before = parkAirports.size();
    std::vector<std::string> stems;
    for (const auto& entry : std::filesystem::directory_iterator(myThirdpartyFolder()))
        if (entry.is_regular_file())
            stems.push_back(entry.path().stem().string());
    // The order in which a folder is listed is unspecified; sorting makes the order of the
    // appended entries repeatable.
    std::sort(stems.begin(), stems.end());
    for (const std::string& stem : stems) {
        // Catches airports already read from the text file as well as a second file with the same
        // stem, since each accepted stem is in the list before the next is tested.
        if (lf_hasParkAirport(stem))
            continue;
        if (const std::optional<Airport> airport = gf_findAirport(stem))
            parkAirports.push_back({stem, "", airport->pos(), 0});
    }
    const std::size_t added = parkAirports.size() - before;
    if (added > 0)
        gf_log(fmt::format("{} park airport{} added from my_thirdparty folder(-s) ", added, plural(added)));
}

bool lf_readMyParkAirports() {
    std::lock_guard lock(parkAirportsMutex);
    bool readOk = true;
    try {
        parkAirports.clear();
        std::vector<std::string> lines;
        if (lf_readListLines(lines)) {
            for (const std::string& line : lines)
                lf_parseParkAirportLine(line, readOk);
        } else {
            gf_log(fmt::format("{} not found", myParkAirportsFile().generic_string()));
        }
        // Counted before the third-party airports are appended, so the log and the warning speak
        // of the text file alone.
        const std::size_t count = parkAirports.size();
        if (count > 0)
            gf_log(fmt::format("{} park airport{} read from \"{}\"", count, plural(count), kListName));
        if (count > kManyParkAirports)
            gf_showMessage(fmt::format("Warning: There are a lot of airports ({}) in {}, that will cost DVTN much "
                                       "cpu time, and may give stutters",
                                       count, kListName),
                           true);
        lf_addThirdPartyParkAirports();
    } catch (const std::exception& e) {
        // A folder that cannot be listed ends here. The entries made so far stay in the list
        // although the result is false.
        gf_logHighlighted(fmt::format("{}: {}", "lf_readMyParkAirports", e.what()));
        readOk = false;
    }
    return readOk;
}

// Tests and rewrites in one go. It reads the front entry unconditionally, so the list must not be
// empty. With first entry EHAM and stand D9, "EHAM,D7" becomes "EHAM,D9" and "EDDM,A1" is left
// alone with false returned.
bool lf_updateParkAirportLine(std::string& line) {
    const ParkAirport& e = parkAirports.front();
    const std::vector<std::string> items = gf_splitComma(line);
    if (items.empty() || items[0] != e.icao)
        return false;
    line = fmt::format("{},{}", e.icao, e.reservedStand);
    gf_log(fmt::format("{}:{},{} updated stand", kListName, items[0], e.reservedStand));
    return true;
}

// Starts from the file's own lines and not from parkAirports, because the list also holds
// third-party airports and lacks the lines that the reading skipped.
void gf_updateMyParkAirports() {
    if (parkAirports.empty())
        return;
    const std::string newLine = lf_firstEntryLine(parkAirports.front());
    std::vector<std::string> lines;
    if (lf_readListLines(lines)) {
        auto updated = lines.begin();
        // The call changes the line it matches, so the loop stops at the line already updated.
        while (updated != lines.end() && !lf_updateParkAirportLine(*updated))
            ++updated;
        if (updated != lines.end()) {
            // Later lines of the same airport are doubles the reading skips; sorted, one of them
            // could come first and take the entry's place with its stand.
            const std::string& icao = parkAirports.front().icao;
            lines.erase(std::remove_if(std::next(updated), lines.end(),
                                       [&](const std::string& line) {
                                           const std::vector<std::string> items = gf_splitComma(line);
                                           // Lines of three or more items are kept: the reading
                                           // skips them, so they cannot compete with the updated
                                           // line.
                                           return items.size() <= 2 && !items.empty() && items[0] == icao;
                                       }),
                        lines.end());
        } else {
            lines.insert(lines.begin(), newLine);
            gf_log(fmt::format("{}:{} new entry", kListName, newLine));
        }
    } else {
        lines = {newLine};
        gf_log(fmt::format("{} created with {}", kListName, newLine));
    }
    // std::unique removes only neighbouring equal lines, so the sort has to come first.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    lf_writeListLines(lines);
}

void gf_reserveUserStand(const std::string& stand) {
    std::lock_guard lock(parkAirportsMutex);
    if (parkAirports.empty() || parkAirports.front().icao != parkAirport.code)
        return;
    // Without this test the file would be rewritten on each call while the user remains at one
    // stand.
    if (parkAirports.front().reservedStand == stand)
        return;
    parkAirports.front().reservedStand = stand;
    gf_updateMyParkAirports();
}

}  // namespace zeb
