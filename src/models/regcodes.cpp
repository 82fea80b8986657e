// The registration-code map: the in-line codes of the installed liveries, then the offline
// sources merged over them, and the don't-use titles a scan leaves out.
#include "models/regcodes.h"

#include <fmt/format.h>

#include "base/downloader.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/file_helpers.h"
#include "base/util/text_files.h"
#include "models/aircraft_identity.h"
#include "models/liveries_internal.h"

namespace zeb {

// Holds the tables that tie registration codes to installed titles, and fills them from the
// scanned liveries and from the offline sources. The offline sources are read twice for different
// ends: lf_readDontUseTitles takes the entries without codes before a scan, and
// lf_processOfflineRegcodes merges the codes once the installed titles are known. In-line codes
// keep the first title that claims a code, while the offline merge lets the last one win. Clashes
// and replacements end up in report files.
std::unordered_map<std::string, TitleView, TextHash, TextEqual> regcodeMap;
std::vector<TitleView> specialLiveries;
std::unordered_set<TitleView> specialTitleSet;
std::unordered_set<std::string> dontUseTitles;
std::vector<std::string> offlineRegcodeReport;

namespace {

constexpr char lf_vavZip[] = "VAV-regcodes.zip";

std::string lf_pluralS(std::size_t n) {
    return n == 1 ? "" : "s";
}

std::filesystem::path lf_vavXmlPath() {
    return inputFolder() / "VAV-regcodes.xml";
}

// input/VAV-regcodes.xml exists only while it is read: removed when the reading ends, also by
// an exception of the decoder.
struct VavFileRemover {
    ~VavFileRemover() {
        // The overload with an error code does not throw. The destructor may run while an
        // exception is unwinding the stack, and a second one leaving it would end the program.
        std::error_code ec;
        std::filesystem::remove(lf_vavXmlPath(), ec);
    }
};

struct MergeCounts {
    std::size_t added = 0;
    std::size_t replaced = 0;
    std::size_t special = 0;
};

// Three outcomes: a new code is added, a code held by another title is moved to this one, and a
// code already held by the same title changes neither the map nor the counts.
void lf_putRegcode(const std::string& code, TitleView title, MergeCounts& counts) {
    const auto [it, inserted] = regcodeMap.try_emplace(code, title);
    if (inserted) {
        ++counts.added;
    } else if (it->second != title) {
        // The report line is made before the assignment because it names the title that loses the
        // code.
        offlineRegcodeReport.push_back(
            fmt::format("   regcode {} for \"{}\", instead of the same for \"{}\"", code, title, it->second));
        it->second = title;
        ++counts.replaced;
    }
}

// The counts start at zero with each call, so every source gets its own summary line. If a source
// only moves one known code to another title, the line reads "0 new regcodes added, 1 regcode
// replaced".
void lf_mergeRegcodeFile(const std::vector<RegcodeEntry>& entries) {
    MergeCounts counts;
    for (const RegcodeEntry& entry : entries) {
        // An empty result stands for a title that is not installed. Such entries are passed over
        // without a report line, since the sources may name liveries the user does not have.
        const TitleView title = lf_findInstalledTitle(entry.title);
        if (title.empty())
            continue;
        for (const std::string& code : entry.codes)
            lf_putRegcode(code, title, counts);
        // The list and the set must be filled together, as the set serves the membership test for
        // the list. The count goes by entry, not by code: a special entry with three codes adds
        // one.
        if (entry.special) {
            specialLiveries.push_back(title);
            specialTitleSet.insert(title);
            ++counts.special;
        }
    }
    std::string line = fmt::format("{} new regcode{} added", counts.added, lf_pluralS(counts.added));
    if (counts.replaced > 0)
        line += fmt::format(", {} regcode{} replaced", counts.replaced, counts.replaced > 1 ? "s" : "");
    if (counts.special > 0)
        line += fmt::format(", {} regcode{} defined as special", counts.special, counts.special > 1 ? "s" : "");
    offlineRegcodeReport.push_back(std::move(line));
}

// The titles are stored as the source spells them, without a look-up among the installed ones. The
// result counts entries, not new titles, so a title named in both sources is counted in each.
std::size_t lf_appendDontUse(const std::vector<RegcodeEntry>& entries) {
    std::size_t n = 0;
    for (const RegcodeEntry& entry : entries) {
        if (entry.codes.empty()) {
            dontUseTitles.insert(entry.title);
            ++n;
        }
    }
    return n;
}

void lf_addInlineRegcode(std::vector<std::string>& report, const LiveryData& livery) {
    if (livery.atcId.empty())
        return;
    // The title index must be filled before this runs; a livery it does not know is reported and
    // its code is not entered.
    const TitleView title = lf_findInstalledTitle(livery.title);
    if (title.empty()) {
        report.push_back(fmt::format("==> [{}] {} \"{}\" not available, system error, should not happen?",
                                     gf_oprTypeText(livery), livery.atcId, livery.title));
        return;
    }
    // An existing code is left alone, so the earlier livery in the list keeps it and the later one
    // is only reported. The same title coming again with the same code is no clash.
    const auto [it, inserted] = regcodeMap.try_emplace(livery.atcId, title);
    if (!inserted && it->second != title)
        report.push_back(fmt::format("{} \"{}\" => already in use by \"{}\"", livery.atcId, livery.title, it->second));
}

}  // namespace

void lf_addInlineRegcodes(const std::vector<LiveryData>& liveries) {
    std::vector<std::string> report;
    for (const LiveryData& livery : liveries)
        lf_addInlineRegcode(report, livery);
    if (report.empty())
        return;
    // The folder may be gone, because lf_deleteScanReports removes it once it is empty.
    std::filesystem::create_directories(outputErrorsFolder());
    const std::filesystem::path file = outputErrorsFolder() / "InlineRegcodes.txt";
    gf_writeLines(report, file);
    gf_log(fmt::format("{} in-line regcode clashes, see \"{}\"", report.size(), file.string()));
}

void lf_readDontUseTitles() {
    const std::filesystem::path xml = lf_vavXmlPath();
    if (gf_downloadAndUnzip(lf_vavZip, xml)) {
        VavFileRemover remover;
        std::vector<RegcodeEntry> entries;
        // The result needs no test: a failed load leaves the vector empty, and the line below then
        // logs 0 titles.
        gf_readVavRegcodesXml(xml, entries);
        const std::size_t n = lf_appendDontUse(entries);
        gf_log(fmt::format("{} don't use title{} read", n, lf_pluralS(n)));
    } else {
        gf_logHighlighted(fmt::format("reading {} failed?", xml.string()));
    }
    if (gf_countFiles(myRegcodesFolder()) > 0) {
        std::vector<RegcodeEntry> entries;
        gf_readRegcodesFolder(myRegcodesFolder(), entries);
        const std::size_t n = lf_appendDontUse(entries);
        gf_log(
            fmt::format("{} don't use title{} read from files in {}", n, lf_pluralS(n), myRegcodesFolder().string()));
    }
}

// Only the report is cleared here. The code map and the special liveries are added to, so a second
// run without emptying them first would list special liveries again.
void lf_processOfflineRegcodes() {
    offlineRegcodeReport.clear();
    const std::filesystem::path xml = lf_vavXmlPath();
    if (gf_downloadAndUnzip(lf_vavZip, xml)) {
        VavFileRemover remover;
        offlineRegcodeReport.push_back("Processing file " + xml.string());
        std::vector<RegcodeEntry> entries;
        if (!gf_readVavRegcodesXml(xml, entries))
            offlineRegcodeReport.push_back(fmt::format(
                "There were errors in processing the VAV-regcode file \"{}\", see the Log.txt", xml.string()));
        lf_mergeRegcodeFile(entries);
    } else {
        gf_logHighlighted("reading VAV-regcodes failed?");
    }
    const std::filesystem::path& folder = myRegcodesFolder();
    if (gf_countFiles(folder) > 0) {
        offlineRegcodeReport.push_back("Processing files in " + folder.string());
        std::vector<RegcodeEntry> entries;
        if (!gf_readRegcodesFolder(folder, entries))
            gf_showMessage(fmt::format("There were errors in processing the regcode files in folder \"{}\", see the "
                                       "Log.txt",
                                       folder.string()),
                           true);
        // Merged also after an error, so the good lines of the user's files still count. Coming
        // after the XML file, they take over codes that it assigned.
        lf_mergeRegcodeFile(entries);
    }
    const std::filesystem::path report = outputInfoFolder() / "OfflineRegcodes.txt";
    // The old report goes before the test for an empty one, so that a run without any source does
    // not leave outdated results behind. Each source that is processed adds a heading, so the list
    // is empty only when there was none.
    gf_removeFileIfExists(report);
    if (offlineRegcodeReport.empty())
        return;
    std::filesystem::create_directories(outputInfoFolder());
    gf_writeLines(offlineRegcodeReport, report);
    gf_log(fmt::format("Offline regcode files processed, results can be found in \"{}\"", report.string()));
    if (!specialLiveries.empty())
        gf_log(fmt::format("{} special liveries", specialLiveries.size()));
}

}  // namespace zeb
