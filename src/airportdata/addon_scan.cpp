#include "airportdata/addon_scan.h"

#include <array>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "airportdata/addon_link.h"
#include "airportdata/airport_table.h"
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

// The walk of one root; the futures of its tasks are left in the list.
void walkRoot(const fs::path& root, ScanThreads& threads, std::deque<std::future<BatchErrors>>& futures) {
    const int slots = std::max(1, workerLimit.load());
    const std::size_t tasksAhead = tasksAheadPerSlot * static_cast<std::size_t>(slots);
    std::string handed;
    const auto aborted = [&](const std::exception& e) {
        gf_addScanLogLine(fmt::format("{} airports search in folder {} aborted, cause: {}", "===> ",
                                      gf_escapeForLog(root.string()), gf_escapeForLog(e.what())));
    };
    const auto innerError = [&](const std::exception& e) {
        gf_addScanLogLine(fmt::format("{} airports search aborted, futs inner, \n{}\n{}\n{}", "===> ",
                                      gf_escapeForLog(e.what()), futures.size(), gf_escapeForLog(handed)));
    };
    Batch batch;
    const auto hand = [&] {
        handed = batch.back();
        Batch files;
        files.swap(batch);
        futures.push_back(startTask(threads, std::move(files)));
    };
    const auto collectOldest = [&] {
        if (futures.size() <= tasksAhead)
            return;
        try {
            collect(futures.front(), lf_logUnreadSceneryFile);
        } catch (const std::exception& e) {
            innerError(e);
        }
        futures.pop_front();
    };
    // The folders being walked, the root first: a folder's entries are listed when it is
    // entered, and its subfolders are walked where they stand among them, as a recursive
    // directory walk gives them. A folder that cannot be listed ends the walk.
    struct Level {
        std::vector<os::FolderEntry> entries;
        std::size_t next = 0;
        std::size_t pathLength = 0;   // of the folder's path
        bool checkWholePath = false;  // the root's own path is not filtered
        bool sceneryWordAbove = false;
    };
    std::vector<Level> levels;
    std::string path = root.string();
    const auto enter = [&](bool isRoot, bool sceneryWordAbove) {
        Level level;
        level.pathLength = path.size();
        level.checkWholePath = isRoot;
        level.sceneryWordAbove = sceneryWordAbove;
        if (const int error = os::listFolder(path, level.entries); error != 0)
            throw fs::filesystem_error("cannot open folder", path, std::error_code(error, std::generic_category()));
        levels.push_back(std::move(level));
    };
    enter(true, containsAny(path, skippedSceneryWords));
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            continue;
        }
        const os::FolderEntry& entry = level.entries[level.next++];
        path.resize(level.pathLength);
        if (!path.empty() && path.back() != '/')
            path += '/';
        const std::size_t nameStart = path.size();
        path += entry.name;
        // The folder's own path passed the filter (it would not be walked otherwise).
        if (isSkippedPathFrom(path, level.checkWholePath ? 0 : level.pathLength))
            continue;  // not walked into
        const std::size_t sceneryFrom =
            nameStart >= longestWord(skippedSceneryWords) ? nameStart - longestWord(skippedSceneryWords) : 0;
        const bool sceneryWord = level.sceneryWordAbove || containsAnyFrom(path, sceneryFrom, skippedSceneryWords);
        if (entry.kind == os::EntryKind::Folder) {
            enter(false, sceneryWord);
            continue;
        }
        // Linked folders and files lie outside the scanned tree; only plain files are scanned.
        if (entry.kind != os::EntryKind::File || sceneryWord || !lf_isBglFile(std::string(extensionOf(entry.name))))
            continue;
        if (exitingFlag.load() || userClosedFlag.load())
            return;
        try {
            batch.emplace_back(path);
            if (batch.size() >= batchFiles)
                hand();
        } catch (const std::exception& e) {
            aborted(e);
            continue;
        }
        collectOldest();
    }
    if (batch.empty())
        return;
    try {
        hand();
    } catch (const std::exception& e) {
        aborted(e);
    }
}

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

// Copies the generated third party files worth learning off line into TBLO; the number copied.
int copyToTblo(const std::vector<std::string>& codes) {
    fs::create_directories(tbloFolder());
    std::vector<char> skip(codes.size(), 0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const fs::path file = myThirdpartyFolder() / (codes[i] + ".xml");
        if (codes[i] == "KMCI" && gf_apfPublisher(file.string()) == "TropicalSim") {
            fs::remove(file);
            skip[i] = 1;
        }
    }
    const std::vector<char> suitable = stockSuitability(codes, skip);
    int copies = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string& code = codes[i];
        const fs::path file = myThirdpartyFolder() / (code + ".xml");
        if (skip[i] || !suitable[i] || !gf_checkApfMaker(file.string()).empty())
            continue;
        const fs::path target = tbloFolder() / (code + ".xml");
        const fs::path temporary = tbloFolder() / (code + ".xml.copy.tmp");
        if (fs::copy_file(file, temporary, fs::copy_options::overwrite_existing)) {
            fs::rename(temporary, target);
            gf_log(fmt::format("{} copied to {}", code, gf_escapeForLog(target.string())));
            ++copies;
            if (fs::exists(myThirdpartyFolder() / (code + ".txt")))
                fs::remove(file);
        } else {
            gf_logHighlighted(fmt::format("\"{}\" failed to copy \"{}\"", gf_escapeForLog(file.string()),
                                          gf_escapeForLog(target.string())));
        }
    }
    return copies;
}

void endOfScan() {
    const fs::path logFile = outputInfoFolder() / "AirportsScanLog.txt";
    const bool written = gf_writeLines(gf_scanLogLines(), logFile);
    gf_log(gf_escapeForLog(logFile.string()) + (written ? " written" : " could not be written"));
    gf_clearMessage();
    gf_clearScanLog();
    const std::vector<std::string> codes = [] {
        std::error_code error;
        return fs::is_directory(myThirdpartyFolder(), error) ? gf_listIcaoFiles(".XML") : std::vector<std::string>{};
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
        if (tbloAirportCount.load() == 0)
            fs::remove_all(tbloFolder());
    }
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
    const FolderSyncBatch folderSyncs({myThirdpartyFolder(), myParvolanFolder(), tbloFolder()});
    ScanThreads threads(std::max(1, workerLimit.load()), "airports search");
    std::deque<std::future<BatchErrors>> futures;
    try {
        walkRoot(root, threads, futures);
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
    const ScanManifestCache manifests;  // each package's manifest read once in this scan
    const fs::path logFile = outputInfoFolder() / "AirportsScanLog.txt";
    std::error_code error;
    if (fs::exists(logFile, error) && !fs::remove(logFile, error))
        gf_log("problems with removing previous files (maybe still open?)");
    tbloAirportCount.store(0);
    gf_clearScanLog();
    fs::remove_all(tbloFolder());  // entries of this scan's unrecognised airports stay to the end
    for (const fs::path& root : roots)
        lf_scanRoot(root);
    endOfScan();
    const bool linked = airportsLinkedFlag.load();
    if (linked)
        gf_log("Airports scan successful");
    return linked;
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
    if (MSFS_2020.value)
        gf_removeFolderFiles(myParvolanFolder());
    gf_removeFolderFiles(myThirdpartyFolder());
    if (!lf_scanAirportRoots(roots))
        gf_showMessage("Warning: Scan has not found any add-on airports", true);
    SCAN_AIRPORTS.value = false;
    SCAN_AIRPORTS.save();
    SCAN_AIRPORTS.showValue();
    gf_invalidateRegion(WindowRegion::SettingsArea);
    airportNames.clear();
    gf_log("-------------------------- airports scan ends    ----------------------------\n");
}

void gf_resetAddonScanState() {
    airportsLinkedFlag.store(false);
}

}  // namespace zeb
