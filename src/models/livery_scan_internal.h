#pragma once
// The parts of the livery scan that its files, tests, benchmark and fuzz targets share: the
// aircraft.cfg key lines and aircraft type, the [fltsim.N] section processors, the per-file
// workers and the per-folder search, the scan's report lists and LiveriesScanned.xml.
//
// Threads: the workers run the key, type and section operations many at once; they write only
// the report lists (each under its own mutex), Log.txt and seenTitles. Everything else runs on
// the start-up thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "models/liveries_internal.h"

namespace zeb {

// ---- aircraft.cfg key lines ------------------------------------------------------------------

// The value of a key line "<key> = <value>" (key compared without ASCII case, blanks around the
// key, the equals sign and the value allowed), from the value's first to its last non-blank
// character; empty when the line is no line of that key.
std::string lf_regexValue(std::string_view line, std::string_view key);

// True when the line is a title line; the title is assigned only when its quoted text is not
// empty.
bool lf_parseTitle(std::string_view line, std::string& title);
bool lf_parseTexture(std::string_view line, std::string& texture);
// The default aircraft's type of a base_container line, upper-cased; empty when the line is no
// such line or names no default aircraft. Raises std::out_of_range for a value under three
// characters.
std::string lf_baseContainerModel(std::string_view line);
// The first four characters of an icao_type_designator value, upper-cased; empty otherwise.
std::string lf_typeDesignator(std::string_view line);
bool lf_parseAtcId(std::string_view line, std::string& atcId);
bool lf_parseIcaoAirline(std::string_view line, std::string& airline);
bool lf_parseParkingTypes(std::string_view line, std::string& parkingTypes);
bool lf_hasAtcIdKey(std::string_view line);
bool lf_hasParkingTypesKey(std::string_view line);

// The number of a [fltsim.N] header as digits; "10000" for a header without a usable number;
// empty for any other line (comments included).
std::string lf_fltsimNumber(std::string_view line);
// True when the file's sections are numbered 0, 1, 2, ... (in any order); reports the file
// otherwise. A file without sections is listed among the empty files and passes.
bool lf_checkFltsimNumbering(const std::vector<std::string>& lines, const std::filesystem::path& cfg);

// Base-container name of a default aircraft -> its type.
extern const std::unordered_map<std::string, std::string> defaultAircraftTypes;

// The aircraft type of a standard file: its icao_type_designator, else its base_container;
// resolved against the database's types and fixes. Empty when none.
std::string lf_modelOfCfg(const std::filesystem::path& cfg, const std::vector<std::string>& lines);
// The aircraft type of an IVAO file from its folder name IVAO_<type...>; empty when none.
std::string lf_ivaoFolderModel(const std::filesystem::path& cfg);
void lf_reportInvalidModel(const std::string& type, const std::filesystem::path& cfg);
void lf_reportInvalidAirline(const std::string& airline, const std::filesystem::path& cfg, const std::string& header);

// ---- sections and workers --------------------------------------------------------------------

// The lines of one [fltsim.N] section, its header first.
using SectionLines = std::span<const std::string>;

// One [fltsim.N] section of a standard file: no or one livery.
std::vector<LiveryData> lf_procesFltSimSection(std::int32_t folderIndex, SectionLines section, const std::string& type,
                                               const std::filesystem::path& cfg, const std::filesystem::path& folder);
// One section of an IVAO file: the livery, or the empty record.
LiveryData lf_processIvaoFltSimSection(std::int32_t folderIndex, SectionLines section, const std::string& type,
                                       const std::filesystem::path& cfg, const std::filesystem::path& folder);

// The liveries of one file, in section order (the workers' bodies). The caller holds a worker
// slot; these functions do not give it back.
std::vector<LiveryData> lf_searchLiveriesinFile(std::int32_t folderIndex, const std::filesystem::path& cfg);
std::vector<LiveryData> lf_searchIvaoLiveriesInFile(std::int32_t folderIndex, const std::filesystem::path& cfg);
// The liveries of the file's lines (a worker after the reading; the fuzz target's entry).
std::vector<LiveryData> lf_liveriesOfLines(std::int32_t folderIndex, const std::filesystem::path& cfg,
                                           const std::vector<std::string>& lines, bool ivao);

// Searches the folder's tree for aircraft.cfg files, one worker task per file, and appends the
// records to scannedLiveries in the order the walk met the files.
void lf_scanLiveryFolderTree(std::int32_t folderIndex, const std::filesystem::path& folder);

// ---- report lists ----------------------------------------------------------------------------

// A report list filled by the workers under its own mutex.
struct ReportList {
    std::mutex mutex;
    std::vector<std::string> lines;  // written on the start-up thread once every worker ended
    void add(std::string line);
};
extern ReportList invalidAirlineReport;     // errors/InvalidAirlineCodes.txt
extern ReportList invalidModelReport;       // errors/InvalidAircraftCodes.txt
extern ReportList modelFixReport;           // errors/Fixes.txt (not sorted)
extern ReportList invalidCfgReport;         // errors/InvalidAircraftCfgFiles.txt
extern ReportList incompleteSectionReport;  // errors/IncompleFltsimSections.txt
extern ReportList noFltsimReport;           // info/AircraftCfgWithNoFltsimSection.txt
// info/AirlineModelConversions.txt; start-up thread only.
extern std::vector<std::string> conversionReport;

void gf_addModelFix(std::string line);
void gf_addInvalidCfgFile(std::string line);
void gf_addIncompleteSection(std::string line);

// Writes the texts as lines; false when the file cannot be opened for writing.
bool gf_writeListToFile(const std::vector<std::string>& lines, const std::filesystem::path& file);
// Deletes the previous scan's reports and an empty errors folder (LiveriesScanned.xml stays).
void lf_deleteScanReports();
// Corrects cargo flag, airline and type from the database record of the livery's atcId.
void lf_correctLiveryFromDbase(LiveryData& livery);
// Writes every non-empty report list to its file and logs the summary.
void lf_writeScanReports();
// Empties the report lists, seenTitles and dontUseTitles.
void gf_resetLiveryScanState();

// ---- LiveriesScanned.xml ---------------------------------------------------------------------

// Writes scannedLiveries (when not empty) to output/LiveriesScanned.xml.
void gf_writeLiveriesScanned();
// Writes the liveries in that order (indices into the list) to output/LiveriesScanned.xml, with
// skipRepeated each run of equal records once; nothing when the order is empty. True when the
// file was saved.
bool gf_writeLiveriesScanned(const std::vector<LiveryData>& liveries, const std::vector<std::uint32_t>& order,
                             bool skipRepeated);
// Fills scannedLiveries from output/LiveriesScanned.xml, sorted; raises UserErrorException 51
// (not loadable; the file is then kept as LiveriesScanned.xml.bad), 52 or 533.
void lf_readLiveriesScanned();

// ---- the driver ------------------------------------------------------------------------------

void lf_findVavFolders(const std::filesystem::path& community, std::vector<std::string>& folders);
void lf_findFsltlFolders(const std::filesystem::path& community, std::vector<std::string>& folders);
void lf_findJfFolders(const std::filesystem::path& community, std::vector<std::string>& folders);
void lf_findUserAiTrafficFolders(const std::filesystem::path& community, std::vector<std::string>& folders);
// Runs the jobs on threads of their own (a job whose thread does not start runs on the caller's,
// and a single job too) and waits for all of them.
void gf_runTogether(std::vector<std::function<void()>>& jobs);
// The indices of the liveries in the order gf_sortLiveries gives them.
std::vector<std::uint32_t> gf_sortedOrder(const std::vector<LiveryData>& liveries);
// Sorts liveries stably by airline, type and title (LiveryData's order), on workerLimit threads
// for a long list.
void gf_sortLiveries(std::vector<LiveryData>& liveries);
// How a scan ended: its files written; nothing found (the previous files removed); cut short by
// an exit before it had walked every folder (the previous files kept, nothing written); its
// LiveriesScanned.xml could not be saved (the previous one kept, the reports written).
enum class LiveryScanEnd { Written, NothingFound, CutShort, NotSaved };
// The scan pipeline.
LiveryScanEnd lf_runLiveryScan(const std::vector<std::string>& folders);
// The same; false when no livery was found.
bool lf_scanAllLiveryFolders(const std::vector<std::string>& folders);
// Once per process: reads LiveriesScanned.xml and builds the livery index.
void lf_processScannedLiveries();

}  // namespace zeb
