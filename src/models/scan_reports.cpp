// The livery scan's report lists and files under output/errors and output/info, and the
// corrections of scanned liveries from the model database.
#include <algorithm>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "base/folders.h"
#include "base/log.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"
#include "models/livery_scan_internal.h"
#include "models/model_database.h"
#include "models/regcodes.h"

namespace zeb {

namespace fs = std::filesystem;

// Gathers the messages of a livery scan in lists, writes the filled ones to report files and logs
// a count for each. Lines enter through ReportList::add under the list's own lock; the writing
// reads the lists without it, so it must wait until the workers have ended. The order over one
// scan is: delete the old files, collect, lf_writeScanReports, then gf_resetLiveryScanState, which
// would lose the lines if it came earlier. The database corrections of liveries also live here and
// report into conversionReport.
ReportList invalidAirlineReport;
ReportList invalidModelReport;
ReportList modelFixReport;
ReportList invalidCfgReport;
ReportList incompleteSectionReport;
ReportList noFltsimReport;
// A plain vector without a mutex, unlike the lists above: lf_correctLiveryFromDbase must not run
// on two threads at once.
std::vector<std::string> conversionReport;

void ReportList::add(std::string line) {
    std::string text = gf_escapeForLog(line);  // names and texts from the disk, one line each
    // The escaping is done before the lock is taken, so threads wait for each other only during
    // the push.
    std::lock_guard lock(mutex);
    lines.push_back(std::move(text));
}

void gf_addModelFix(std::string line) {
    modelFixReport.add(std::move(line));
}

void gf_addInvalidCfgFile(std::string line) {
    invalidCfgReport.add(std::move(line));
}

void gf_addIncompleteSection(std::string line) {
    incompleteSectionReport.add(std::move(line));
}

bool gf_writeListToFile(const std::vector<std::string>& lines, const fs::path& file) {
    return gf_writeLines(lines, file);
}

namespace {

// One report file: where it goes, its count line, whether it is sorted.
struct ReportFile {
    ReportList* list;
    const char* name;
    const char* countLine;  // "{count}{plural}{path}" or "{count}{path}"
    // Must agree with countLine: true passes count, plural ending and path, false only count and
    // path. The format strings are checked at run time only. A third placeholder with plural false
    // makes fmt throw, and a missing one with plural true puts the ending where the path belongs.
    bool plural;
    bool sorted;
};

// The order here is the order of the log lines. The file names stand again in lf_deleteScanReports
// and must be changed in both places; otherwise an old report stays and keeps the errors folder
// from being removed.
const ReportFile errorReports[] = {
    {&invalidAirlineReport, "InvalidAirlineCodes.txt", "{} invalid airline code{}, see {}", true, true},
    {&invalidModelReport, "InvalidAircraftCodes.txt", "{} invalid model code{}, see {}", true, true},
    {&modelFixReport, "Fixes.txt", "{} code fixes, see {}", false, false},
    {&invalidCfgReport, "InvalidAircraftCfgFiles.txt", "{} invalid aircraft.cfg files, see {}", false, true},
    {&incompleteSectionReport, "IncompleFltsimSections.txt", "{} incomplete [fltsim.x] sections, see {}", false, true},
};

void lf_writeReport(const ReportFile& report, const fs::path& folder) {
    std::vector<std::string>& lines = report.list->lines;
    // Lines arrive in whatever order the threads add them; sorting in place makes the file
    // independent of that. The unsorted report keeps the order of arrival.
    if (report.sorted)
        std::sort(lines.begin(), lines.end());
    if (!fs::exists(folder))
        fs::create_directories(folder);
    const fs::path file = folder / report.name;
    gf_writeListToFile(lines, file);
    const std::size_t n = lines.size();
    // For the first report, n = 1 gives "1 invalid airline code, see ..." and n = 2 gives "2
    // invalid airline codes, see ...".
    gf_log(report.plural ? fmt::format(fmt::runtime(report.countLine), n, n == 1 ? "" : "s", file.string())
                         : fmt::format(fmt::runtime(report.countLine), n, file.string()));
}

void lf_writeReportFiles() {
    // Only the error lists decide between the two headings; files without a section and database
    // conversions are information and may follow "No errors".
    const bool errors = std::any_of(std::begin(errorReports), std::end(errorReports),
                                    [](const ReportFile& r) { return !r.list->lines.empty(); });
    gf_log(errors ? "\nErrors:" : "\nNo errors");
    for (const ReportFile& report : errorReports) {
        if (!report.list->lines.empty())
            lf_writeReport(report, outputErrorsFolder());
    }
    gf_log("\nInformation:");
    if (!noFltsimReport.lines.empty())
        lf_writeReport(
            {&noFltsimReport, "AircraftCfgWithNoFltsimSection.txt", "{} empty aircraft.cfg files, see {}", false, true},
            outputInfoFolder());
    if (!conversionReport.empty()) {
        if (!fs::exists(outputInfoFolder()))
            fs::create_directories(outputInfoFolder());
        const fs::path file = outputInfoFolder() / "AirlineModelConversions.txt";
        gf_writeLines(conversionReport, file);
        gf_log(fmt::format("{} liveries updated with real live data from dbase, see {}", conversionReport.size(),
                           file.string()));
    }
}

}  // namespace

// Reports are written only when they have lines, so without this a report of an earlier scan would
// look like a result of the new one.
void lf_deleteScanReports() {
    const fs::path files[] = {
        outputInfoFolder() / "AircraftCfgWithNoFltsimSection.txt",
        outputInfoFolder() / "LiveriesSkippedOnPriority.txt",
        outputErrorsFolder() / "InlineRegcodes.txt",
        outputErrorsFolder() / "InvalidAirlineCodes.txt",
        outputErrorsFolder() / "InvalidAircraftCodes.txt",
        outputErrorsFolder() / "Fixes.txt",
        outputErrorsFolder() / "InvalidAircraftCfgFiles.txt",
        outputErrorsFolder() / "IncompleFltsimSections.txt",
    };
    try {
        for (const fs::path& file : files) {
            if (fs::exists(file))
                fs::remove(file);
        }
        // remove deletes a folder only when it is empty. If some other file lies in it, the call
        // throws, the handler logs that and the folder stays.
        if (fs::exists(outputErrorsFolder()))
            fs::remove(outputErrorsFolder());
    } catch (const std::exception& e) {
        gf_log(fmt::format("problems with removing previous files: {}", e.what()));
    }
}

void lf_correctLiveryFromDbase(LiveryData& livery) {
    if (livery.atcId.empty())
        return;
    std::optional<RegcodeData> record;
    // The spellings are tried in the order given and the first one found decides. The reset after
    // a miss makes sure that the test below sees a record only after a hit.
    for (const std::string& spelling : gf_regcodeSpellings(livery.atcId)) {
        if (gf_lookupRegcode(record, spelling))
            break;
        record.reset();
    }
    if (!record)
        return;
    // Each field that differs adds its own line, so one livery can add up to three. The line is
    // made before the assignment because it shows the old value. The title is padded to 80
    // columns, and a longer one is not cut.
    if (livery.cargo != record->cargo) {
        conversionReport.push_back(
            fmt::format("{:80} {} cargo {} => {}", livery.title, livery.atcId, livery.cargo, record->cargo));
        livery.cargo = record->cargo;
    }
    // The record's opr goes before its airline: with opr "BBB" and airline "AAA" the livery gets
    // "BBB", with an empty opr it gets "AAA".
    const std::string& target = record->opr.empty() ? record->airline : record->opr;
    if (livery.airline != target) {
        conversionReport.push_back(
            fmt::format("{:80} {} airl {} => {}", livery.title, livery.atcId, livery.airline, target));
        livery.airline = target;
    }
    if (livery.type != record->type) {
        conversionReport.push_back(
            fmt::format("{:80} {} model {} => {}", livery.title, livery.atcId, livery.type, record->type));
        livery.type = record->type;
    }
}

// A failure in writing is logged and goes no further, so it cannot stop the caller; the reports
// after the failed one are not written.
void lf_writeScanReports() {
    try {
        lf_writeReportFiles();
    } catch (const std::exception& e) {
        gf_log(fmt::format("lf_writeScanReports: {}", e.what()));
    }
}

// Each list is cleared under its own lock, but the two title sets are cleared without one, so no
// worker may still be running. As the don't-use titles go too, lf_readDontUseTitles has to fill
// them again before the next scan.
void gf_resetLiveryScanState() {
    conversionReport.clear();
    for (ReportList* list : {&invalidAirlineReport, &invalidModelReport, &incompleteSectionReport, &noFltsimReport,
                             &invalidCfgReport, &modelFixReport}) {
        std::lock_guard lock(list->mutex);
        list->lines.clear();
    }
    seenTitles.clear();
    dontUseTitles.clear();
}

}  // namespace zeb
