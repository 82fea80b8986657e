#include "airportdata/addon_scan.h"

#include <array>
#include <atomic>
#include <deque>
#include <exception>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "airportdata/addon_link.h"
#include "airportdata/airport_table.h"
#include "airportdata/apf_folders.h"
#include "airportdata/apf_queries.h"
#include "airportdata/bgl_reader.h"
#include "airportdata/publisher_detection.h"
#include "airportdata/scan_log.h"
#include "airportdata/unrecognised_airports.h"
#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/task_threads.h"
#include "base/util/file_helpers.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"
#include "base/window_status.h"
#include "base/worker_slots.h"
#include "platform/os/folder_listing.h"

namespace zeb {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 14> skippedWords = {
    "fs-base",    "tutorials",       "aircraft",      "bushtrip",           "discovery", "point-of-interest",
    "simobjects", "vcockpits",       "vav-aitraffic", "justflight-aicraft", "fsltl",     "gsx-pro",
    "gsx-world",  "landingchallenge"};
constexpr std::array<std::string_view, 3> skippedSceneryWords = {"statics", "AFCAD Updates", "_heliports"};

// Whether text from byte from on holds any of the words.
bool containsAnyFrom(const std::string& text, std::size_t from, auto words) {
    const std::string_view tail = std::string_view(text).substr(std::min(from, text.size()));
    for (const std::string_view w : words)
        if (tail.find(w) != std::string_view::npos)
            return true;
    return false;
}

bool containsAny(const std::string& text, auto words) {
    return containsAnyFrom(text, 0, words);
}

constexpr std::size_t longestWord(auto words) {
    std::size_t longest = 0;
    for (const std::string_view w : words)
        longest = std::max(longest, w.size());
    return longest;
}

// The path filter on a path whose text up to byte from was tested already (and passed): only a
// word that reaches past it can be new.
bool isSkippedPathFrom(const std::string& path, std::size_t from) {
    const std::size_t start = from >= longestWord(skippedWords) ? from - (longestWord(skippedWords) - 1) : 0;
    return path.size() >= 250 || containsAnyFrom(path, start, skippedWords);
}

// The extension of a name as a path gives it: from its last dot, none for a name that starts with
// its only dot.
std::string_view extensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 || name == ".." ? std::string_view{} : name.substr(dot);
}

// The files of one task, and the errors of those that raised one (each is reported alone).
using Batch = std::vector<std::string>;  // the files' paths
using BatchErrors = std::vector<std::exception_ptr>;
using ScanThreads = TaskThreads<std::packaged_task<BatchErrors()>>;

// A task takes up to this many files. Most files end after their section table, so one
// handover per file would cost more than the files.
constexpr std::size_t batchFiles = 16;

// Tasks handed over and not yet collected, per worker slot: the walk keeps the threads' queue
// ahead of them, so a thread that ends a task finds the next one waiting instead of waiting for
// the walk.
constexpr std::size_t tasksAheadPerSlot = 4;

// The task of some files, run on one of the scan's threads: it takes its worker slot when it
// starts running and gives it back exactly once, whatever its end. The scan's threads are as many
// as the slots, so at most workerLimit tasks run at once.
std::future<BatchErrors> startTask(ScanThreads& threads, Batch files) {
    std::packaged_task<BatchErrors()> task([files = std::move(files)] {
        gf_waitForWorkerSlot();
        runningWorkers.fetch_add(1);
        BatchErrors errors;
        try {
            for (const std::string& file : files) {
                if (exitingFlag.load() || userClosedFlag.load())
                    break;
                try {
                    lf_scanSceneryFile(file);
                } catch (...) {
                    errors.push_back(std::current_exception());
                }
            }
        } catch (...) {
            gf_workerDone();
            throw;
        }
        gf_workerDone();
        return errors;
    });
    std::future<BatchErrors> future = task.get_future();
    threads.run(std::move(task));
    return future;
}

// Waits for a task; false (with its line) when its future is not valid. Each error of its files
// goes to report; an error of the task itself is raised.
bool collect(std::future<BatchErrors>& future, const std::function<void(const std::exception&)>& report) {
    if (!future.valid()) {
        gf_addScanLogLine(fmt::format("{}futs #1 not yet valid ? ...", "===> "));
        return false;
    }
    for (const std::exception_ptr& error : future.get()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            report(e);
        }
    }
    return true;
}

using Futures = std::deque<std::future<BatchErrors>>;

// The walk of one root, which hands its scenery files to tasks and leaves their futures in the
// list. The folders being walked are kept as levels, the root first: a folder's entries are
// listed when it is entered, and its subfolders are walked where they stand among them, as a
// recursive directory walk gives them. A folder that cannot be listed ends the walk.
class RootWalk {
  public:
    RootWalk(const fs::path& root, ScanThreads& threads, Futures& futures)
        : root_(root.string()),
          threads_(threads),
          futures_(futures),
          tasksAhead_(tasksAheadPerSlot * static_cast<std::size_t>(std::max(1, workerLimit.load()))),
          path_(root_) {}

    // Raises the error of a folder that cannot be listed.
    void run() {
        enter(true, containsAny(path_, skippedSceneryWords));
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.next == level.entries.size()) {
                levels_.pop_back();
                continue;
            }
            const os::FolderEntry& entry = level.entries[level.next++];
            const std::size_t nameStart = pathOf(level, entry);
            if (isPruned(level))
                continue;  // not walked into
            const bool sceneryWord = level.sceneryWordAbove || hasSceneryWord(nameStart);
            if (entry.kind == os::EntryKind::Folder) {
                enter(false, sceneryWord);
                continue;
            }
            // Linked folders and files lie outside the scanned tree; only plain files are scanned.
            if (entry.kind != os::EntryKind::File || sceneryWord || !lf_isBglFile(std::string(extensionOf(entry.name))))
                continue;
            if (exitingFlag.load() || userClosedFlag.load())
                return;
            take();
        }
        if (!batch_.empty())
            guarded([&] { hand(); });
    }

  private:
    struct Level {
        std::vector<os::FolderEntry> entries;
        std::size_t next = 0;
        std::size_t pathLength = 0;   // of the folder's path
        bool checkWholePath = false;  // the root's own path is not filtered
        bool sceneryWordAbove = false;
    };

    void enter(bool isRoot, bool sceneryWordAbove) {
        Level level;
        level.pathLength = path_.size();
        level.checkWholePath = isRoot;
        level.sceneryWordAbove = sceneryWordAbove;
        if (const int error = os::listFolder(path_, level.entries); error != 0)
            throw fs::filesystem_error("cannot open folder", path_, std::error_code(error, std::generic_category()));
        levels_.push_back(std::move(level));
    }

    // Makes path_ the entry's path; where its name starts.
    std::size_t pathOf(const Level& level, const os::FolderEntry& entry) {
        path_.resize(level.pathLength);
        if (!path_.empty() && path_.back() != '/')
            path_ += '/';
        const std::size_t nameStart = path_.size();
        path_ += entry.name;
        return nameStart;
    }

    // The path filter on the entry; the folder's own path passed it (it would not be walked
    // otherwise). A path pruned for its length is named in the scan log.
    bool isPruned(const Level& level) const {
        if (!isSkippedPathFrom(path_, level.checkWholePath ? 0 : level.pathLength))
            return false;
        if (path_.size() >= 250)
            gf_addScanLogLine(fmt::format("Path of {} bytes not scanned: {}", path_.size(), gf_escapeForLog(path_)));
        return true;
    }

    bool hasSceneryWord(std::size_t nameStart) const {
        constexpr std::size_t longest = longestWord(skippedSceneryWords);
        return containsAnyFrom(path_, nameStart >= longest ? nameStart - longest : 0, skippedSceneryWords);
    }

    // The scenery file at path_ joins the batch; a full batch goes to a task.
    void take() {
        const bool handed = guarded([&] {
            batch_.emplace_back(path_);
            if (batch_.size() >= batchFiles)
                hand();
        });
        if (handed)
            collectOldest();
    }

    void hand() {
        handed_ = batch_.back();
        Batch files;
        files.swap(batch_);
        futures_.push_back(startTask(threads_, std::move(files)));
    }

    // Runs the step; an error of it is logged as the entry's, and false.
    template <typename Step>
    bool guarded(Step step) {
        try {
            step();
            return true;
        } catch (const std::exception& e) {
            gf_addScanLogLine(fmt::format("{} airports search in folder {} aborted, cause: {}", "===> ",
                                          gf_escapeForLog(root_), gf_escapeForLog(e.what())));
            return false;
        }
    }

    // The oldest task is collected once the walk is far enough ahead of the tasks.
    void collectOldest() {
        if (futures_.size() <= tasksAhead_)
            return;
        const auto innerError = [&](const std::exception& e) {
            gf_addScanLogLine(fmt::format("{} airports search aborted, futs inner, \n{}\n{}\n{}", "===> ",
                                          gf_escapeForLog(e.what()), futures_.size(), gf_escapeForLog(handed_)));
        };
        try {
            collect(futures_.front(), lf_logUnreadSceneryFile);
        } catch (const std::exception& e) {
            innerError(e);
        }
        futures_.pop_front();
    }

    const std::string root_;
    ScanThreads& threads_;
    Futures& futures_;
    const std::size_t tasksAhead_;
    std::vector<Level> levels_;
    std::string path_;    // of the entry at hand
    std::string handed_;  // the last file handed to a task
    Batch batch_;
};

// Whether the stock file of each code is suitable for off line learning (each test downloads
// it), the tests side by side on up to the worker limit of threads; an error of a test is raised
// once all have ended. Codes marked in skip are not tested.
std::vector<char> stockSuitability(const std::vector<std::string>& codes, const std::vector<char>& skip) {
    std::vector<char> suitable(codes.size(), 0);
    std::atomic<std::size_t> next{0};
    std::mutex errorMutex;
    std::exception_ptr error;  // guarded by errorMutex
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < codes.size();) {
            if (skip[i])
                continue;
            try {
                suitable[i] = gf_isStockApfSuitable(codes[i]);
            } catch (...) {
                std::lock_guard lock(errorMutex);
                if (!error)
                    error = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        try {
            for (int k = 1; k < std::min<int>(std::max(1, workerLimit.load()), static_cast<int>(codes.size())); ++k)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // fewer helpers: this thread tests the rest
        }
        work();
    }
    if (error)
        std::rethrow_exception(error);
    return suitable;
}

bool exitRequested() {
    return exitingFlag.load() || userClosedFlag.load();
}

// The whole file; false when it cannot be read.
bool readWholeFile(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Copies the generated third party files worth learning off line into TBLO; the number copied.
// The scan's fresh folders are read and written; the log lines name the places the files take
// when the scan ends.
int copyToTblo(const std::vector<std::string>& codes) {
    const fs::path& thirdparty = gf_scanThirdpartyFolder();
    const fs::path& tblo = gf_scanTbloFolder();
    fs::create_directories(tblo);
    std::vector<char> skip(codes.size(), 0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const fs::path file = thirdparty / (codes[i] + ".xml");
        if (codes[i] == "KMCI" && gf_apfPublisher(file.string()) == "TropicalSim") {
            fs::remove(file);
            skip[i] = 1;
        }
    }
    const std::vector<char> suitable = stockSuitability(codes, skip);
    int copies = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string name = codes[i] + ".xml";
        const fs::path file = thirdparty / name;
        if (skip[i] || !suitable[i] || !gf_checkApfMaker(file.string()).empty())
            continue;
        const fs::path shownFile = myThirdpartyFolder() / name, shownTarget = tbloFolder() / name;
        std::string bytes;
        if (readWholeFile(file, bytes) && gf_writeFileAtomically(tblo / name, bytes)) {
            gf_log(fmt::format("{} copied to {}", codes[i], gf_escapeForLog(shownTarget.string())));
            ++copies;
            if (fs::exists(thirdparty / (codes[i] + ".txt")))
                fs::remove(file);
        } else {
            gf_logHighlighted(fmt::format("\"{}\" failed to copy \"{}\"", gf_escapeForLog(shownFile.string()),
                                          gf_escapeForLog(shownTarget.string())));
        }
    }
    return copies;
}

// The off-line learning step of the scan's end, in the fresh folders.
void learningCopies() {
    const std::vector<std::string> codes = [] {
        std::error_code error;
        return fs::is_directory(gf_scanThirdpartyFolder(), error) ? gf_listIcaoFiles(".XML", gf_scanThirdpartyFolder())
                                                                  : std::vector<std::string>{};
    }();
    const int copies = codes.empty() ? 0 : copyToTblo(codes);
    if (copies > 0) {
        tbloAirportCount.fetch_add(copies);
        gf_log("\n");
        const std::string address = SUPPORT_EMAIL.value;
        gf_logHighlighted(fmt::format("Please zip the folder \"{}\" and mail it to {} for off line learning\\n",
                                      gf_escapeForLog(fs::absolute(tbloFolder()).string()),
                                      address.empty() ? std::string("the maker's support") : address));
    } else {
        gf_log("All your third party airports are done, no off line learning needed.");
    }
}

// The scan log replaces the previous one whole.
void writeScanLogFile(const std::vector<std::string>& lines) {
    const fs::path logFile = outputInfoFolder() / "AirportsScanLog.txt";
    const fs::path fresh = gf_freshSibling(logFile);
    std::error_code error;
    const bool written = gf_writeLines(lines, fresh) && (fs::rename(fresh, logFile, error), !error);
    if (!written) {
        fs::remove(fresh, error);
        gf_log("problems with removing previous files (maybe still open?)");
    }
    gf_log(gf_escapeForLog(logFile.string()) + (written ? " written" : " could not be written"));
}

enum class ScanEnd { Linked, NothingLinked, CutShort };

// The scan of the roots into fresh folders, which take the previous ones' places only when every
// root has been walked and the end-of-scan work is done, with no exit requested meanwhile.
ScanEnd scanIntoFreshFolders(const std::vector<fs::path>& roots) {
    const ScanManifestCache manifests;  // each package's manifest read once in this scan
    tbloAirportCount.store(0);
    gf_clearScanLog();
    FreshScanFolders fresh(!MSFS_2020.value);  // my_parvolan is only emptied while MSFS_2020 is on
    for (const fs::path& root : roots)
        lf_scanRoot(root);
    if (!exitRequested()) {
        const std::vector<std::string> lines = gf_scanLogLines();
        gf_clearMessage();
        gf_clearScanLog();
        learningCopies();
        if (!exitRequested()) {
            fresh.commit();
            writeScanLogFile(lines);
            const bool linked = airportsLinkedFlag.load();
            if (linked)
                gf_log("Airports scan successful");
            return linked ? ScanEnd::Linked : ScanEnd::NothingLinked;
        }
    }
    gf_clearMessage();
    gf_clearScanLog();
    return ScanEnd::CutShort;
}

// The number of entries the TBLO folder holds.
std::int64_t tbloEntries() {
    std::error_code error;
    return fs::is_directory(tbloFolder(), error) ? gf_countFiles(tbloFolder()) : 0;
}

}  // namespace

bool lf_isSkippedScanPath(const std::string& path) {
    return isSkippedPathFrom(path, 0);
}

bool lf_isBglFile(const std::string& extension) {
    return extension == ".BGL" || extension == ".bgl";
}

void lf_scanAirportFolder(const fs::path& root) {
    gf_addScanLogLine("Scanning for addon airports in " + gf_escapeForLog(root.string()));
    // The folders of the links, park files and off-line learning entries are flushed once, after
    // the tasks have ended.
    const FolderSyncBatch folderSyncs({gf_scanThirdpartyFolder(), gf_scanParvolanFolder(), gf_scanTbloFolder()});
    ScanThreads threads(std::max(1, workerLimit.load()), "airports search");
    Futures futures;
    try {
        RootWalk(root, threads, futures).run();
    } catch (const std::exception& e) {
        gf_addScanLogLine(fmt::format("{} airports search in folder {} aborted because of iterator problem: {}",
                                      "===> ", gf_escapeForLog(root.string()), gf_escapeForLog(e.what())));
    }
    const auto outerError = [&](const std::exception& e) {
        gf_addScanLogLine(fmt::format("{} airports search in {} aborted, futs outer error: {}", "===> ",
                                      gf_escapeForLog(root.string()), gf_escapeForLog(e.what())));
    };
    for (; !futures.empty(); futures.pop_front()) {
        try {
            collect(futures.front(), lf_logUnreadSceneryFile);
        } catch (const std::exception& e) {
            outerError(e);
        }
    }
}

void lf_scanRoot(const fs::path& root) {
    if (root.empty())
        return;
    std::error_code error;
    if (!fs::exists(root, error))
        gf_showMessage(gf_escapeForLog(root.string()) + " does not exist, skipped!", true);
    else if (!fs::is_directory(root, error))
        gf_showMessage(gf_escapeForLog(root.string()) + " is not a folder name, skipped!", true);
    else
        lf_scanAirportFolder(root);
}

bool lf_scanAirportRoots(const std::vector<fs::path>& roots) {
    return scanIntoFreshFolders(roots) == ScanEnd::Linked;
}

void gf_scanAddonAirports() {
    gf_showMessage("Scanning for addon airports ...", false);
    gf_log(fmt::format("\n++++++++++++++++++++++++ airports scan {} starts +++++++++++++++++++++++++++++", ""));
    std::vector<fs::path> roots;
    roots.reserve(10);
    if (MSFS_2020.value)
        roots.push_back(gf_installSubPath(officialFolderName));
    roots.push_back(gf_installSubPath(communityFolderName));
    gf_readAirportNames();
    ScanEnd end = ScanEnd::CutShort;
    try {
        end = scanIntoFreshFolders(roots);
    } catch (const std::exception& e) {
        airportNames.clear();
        tbloAirportCount.store(tbloEntries());
        gf_log(fmt::format("Airports scan cut short by an error ({}); the previous add-on airport files are kept",
                           e.what()));
        throw;
    }
    if (end == ScanEnd::CutShort) {
        tbloAirportCount.store(tbloEntries());
        gf_log("Airports scan cut short; the previous add-on airport files are kept");
    } else {
        if (end == ScanEnd::NothingLinked)
            gf_showMessage("Warning: Scan has not found any add-on airports", true);
        SCAN_AIRPORTS.value = false;
        SCAN_AIRPORTS.save();
        SCAN_AIRPORTS.showValue();
        gf_invalidateRegion(WindowRegion::SettingsArea);
    }
    airportNames.clear();
    gf_log("-------------------------- airports scan ends    ----------------------------\n");
}

void gf_resetAddonScanState() {
    airportsLinkedFlag.store(false);
}

}  // namespace zeb
