// The livery scan driver: scans the installed AI liveries when SCAN_LIVERIES is on, writes
// LiveriesScanned.xml and the reports, and once per process builds the livery index from the file.
#include "models/livery_scan.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <numeric>
#include <string_view>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/errors.h"
#include "base/exit_restart.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/file_helpers.h"
#include "base/util/string_helpers.h"
#include "base/window_status.h"
#include "base/worker_slots.h"
#include "models/aircraft_identity.h"
#include "models/livery_scan_internal.h"
#include "models/model_database.h"

namespace zeb {

namespace fs = std::filesystem;

namespace {

// Counters of one scan.
struct ScanCounters {
    std::int32_t folderIndex = 0;
    std::int64_t total = 0;
    std::int64_t sizeBefore = 0;
};

bool lf_exitDuringScan() {
    return exitingFlag.load() || userClosedFlag.load();
}

// The Community entries in name order (the listing order of the simulator's own file system).
std::vector<fs::path> lf_communityEntries(const fs::path& community) {
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(community))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Appends the first Community entry whose path text holds one of the names (tried in order on
// each entry) and logs it.
void lf_findPackage(const fs::path& community, std::vector<std::string>& folders,
                    std::initializer_list<const char*> names, const char* label) {
    for (const fs::path& entry : lf_communityEntries(community)) {
        const std::string text = entry.string();
        if (text.find("_CVT_") != std::string::npos)
            continue;
        for (const char* name : names) {
            if (text.find(name) != std::string::npos) {
                gf_log(fmt::format("Automatic {} scan found folder: \"{}\"", label, gf_escapeForLog(text)));
                folders.push_back(text);
                return;
            }
        }
    }
}

void lf_scanLiveryFolder(ScanCounters& counters, const std::string& text) {
    if (text.empty())
        return;
    const fs::path folder(text);
    if (!fs::exists(folder)) {
        gf_log(gf_escapeForLog(text) + " does not exist, skipped!");
        return;
    }
    if (!fs::is_directory(folder)) {
        gf_log(gf_escapeForLog(text) + " is not a folder name, skipped!");
        return;
    }
    if (counters.folderIndex < 10)
        ++counters.folderIndex;
    if (lf_exitDuringScan())
        return;
    lf_scanLiveryFolderTree(counters.folderIndex, folder);
    const auto n = static_cast<std::int64_t>(scannedLiveries.size());
    const std::int64_t added = n - counters.sizeBefore;
    if (n == 0)
        gf_log("No liveries found in " + text);
    else
        gf_log(fmt::format("{} liverie{} found in {}", added, added == 1 ? "" : "s", text));
    counters.total += added;
    counters.sizeBefore = n;
}

// Keeps for each airline and type only the records of the lowest folder index that has any.
void lf_prioritize() {
    std::map<std::pair<std::string, std::string>, std::int32_t> lowest;
    for (const LiveryData& livery : scannedLiveries) {
        auto [it, isNew] = lowest.try_emplace({livery.airline, livery.type}, livery.folderIndex);
        if (!isNew)
            it->second = std::min(it->second, livery.folderIndex);
    }
    std::erase_if(scannedLiveries, [&](const LiveryData& livery) {
        return livery.folderIndex > lowest.at({livery.airline, livery.type});
    });
}

// A record's place in the sort: the first bytes of its airline, type and title as big-endian
// numbers (zero-padded; sixteen of the title), so that most comparisons stay in the key. An airline or type of at most
// eight bytes without NUL compares equal only to the same text; otherwise equal numbers leave the
// order to the texts themselves. Titles of equal numbers compare their whole bytes.
struct SortKey {
    std::uint64_t airline;
    std::uint64_t type;
    std::uint64_t title;
    std::uint64_t titleRest;  // the title's bytes 8 to 15
    std::string_view titleText;
    std::uint32_t index;
    bool airlineExact;
    bool typeExact;

    static std::uint64_t prefix(const std::string& text, std::size_t from = 0) {
        std::uint64_t n = 0;
        const std::size_t end = std::min<std::size_t>(text.size(), from + 8);
        for (std::size_t i = from; i < end; ++i)
            n |= std::uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * (i - from));
        return n;
    }
    static bool exact(const std::string& text) { return text.size() <= 8 && text.find('\0') == std::string::npos; }
    SortKey() = default;
    SortKey(const LiveryData& livery, std::uint32_t i)
        : airline(prefix(livery.airline)),
          type(prefix(livery.type)),
          title(prefix(livery.title)),
          titleRest(prefix(livery.title, 8)),
          titleText(livery.title),
          index(i),
          airlineExact(exact(livery.airline)),
          typeExact(exact(livery.type)) {}
};

// LiveryData's order, then the index: equal records keep their order without a stable sort.
struct KeyLess {
    const std::vector<LiveryData>& liveries;
    bool operator()(const SortKey& a, const SortKey& b) const {
        if (a.airline != b.airline)
            return a.airline < b.airline;
        if (!a.airlineExact || !b.airlineExact)
            return texts(a, b);
        if (a.type != b.type)
            return a.type < b.type;
        if (!a.typeExact || !b.typeExact)
            return texts(a, b);
        if (a.title != b.title)
            return a.title < b.title;
        if (a.titleRest != b.titleRest)
            return a.titleRest < b.titleRest;
        if (const int c = a.titleText.compare(b.titleText); c != 0)
            return c < 0;
        return a.index < b.index;
    }
    bool texts(const SortKey& a, const SortKey& b) const {
        const LiveryData& x = liveries[a.index];
        const LiveryData& y = liveries[b.index];
        if (x < y)
            return true;
        if (y < x)
            return false;
        return a.index < b.index;
    }
};

}  // namespace

void gf_runTogether(std::vector<std::function<void()>>& jobs) {
    if (jobs.size() == 1) {
        jobs.front()();
        return;
    }
    std::vector<std::thread> threads;
    for (std::function<void()>& job : jobs) {
        try {
            threads.emplace_back(job);
        } catch (const std::system_error&) {
            job();
        }
    }
    for (std::thread& thread : threads)
        thread.join();
}

// The keys are made and sorted in pieces on workerLimit threads, then merged pairwise from one
// buffer into the other; the records themselves do not move.
std::vector<std::uint32_t> gf_sortedOrder(const std::vector<LiveryData>& liveries) {
    std::vector<SortKey> keys(liveries.size());
    const KeyLess less{liveries};
    constexpr std::size_t smallestPiece = 4096;
    const std::size_t pieces = std::clamp<std::size_t>(keys.size() / smallestPiece, 1,
                                                       static_cast<std::size_t>(std::max(1, workerLimit.load())));
    std::vector<std::size_t> bounds;
    for (std::size_t k = 0; k <= pieces; ++k)
        bounds.push_back(keys.size() * k / pieces);
    std::vector<std::function<void()>> jobs;
    for (std::size_t k = 0; k < pieces; ++k)
        jobs.emplace_back([&, k] {
            for (std::size_t i = bounds[k]; i < bounds[k + 1]; ++i)
                keys[i] = SortKey(liveries[i], static_cast<std::uint32_t>(i));
            std::sort(keys.begin() + bounds[k], keys.begin() + bounds[k + 1], less);
        });
    gf_runTogether(jobs);
    std::vector<SortKey> other(pieces > 1 ? keys.size() : 0);
    while (bounds.size() > 2) {
        jobs.clear();
        std::vector<std::size_t> merged;
        for (std::size_t k = 0; k + 1 < bounds.size(); k += 2) {
            merged.push_back(bounds[k]);
            jobs.emplace_back([&, k] {
                const auto from = keys.begin();
                const std::size_t end = k + 2 < bounds.size() ? bounds[k + 2] : bounds[k + 1];
                std::merge(from + bounds[k], from + bounds[k + 1], from + bounds[k + 1], from + end,
                           other.begin() + bounds[k], less);
            });
        }
        merged.push_back(bounds.back());
        gf_runTogether(jobs);
        keys.swap(other);
        bounds = std::move(merged);
    }
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const SortKey& key : keys)
        order.push_back(key.index);
    return order;
}

// Each record (four texts) moves once, in the sorted order.
void gf_sortLiveries(std::vector<LiveryData>& liveries) {
    const std::vector<std::uint32_t> order = gf_sortedOrder(liveries);
    std::vector<LiveryData> sorted;
    sorted.reserve(order.size());
    for (const std::uint32_t i : order)
        sorted.push_back(std::move(liveries[i]));
    liveries = std::move(sorted);
}

namespace {

// A job run on a thread of its own beside the caller's work (on the caller's thread when no
// thread starts); joined at the latest when the object ends.
class BesideThread {
  public:
    explicit BesideThread(std::function<void()> job) : job_(std::move(job)) {
        try {
            thread_ = std::thread([this] { job_(); });
        } catch (const std::system_error&) {
            job_();
        }
    }
    ~BesideThread() { join(); }
    BesideThread(const BesideThread&) = delete;
    BesideThread& operator=(const BesideThread&) = delete;
    void join() {
        if (thread_.joinable())
            thread_.join();
    }

  private:
    std::function<void()> job_;
    std::thread thread_;
};

void lf_showLiveryCount(std::size_t n) {
    mainWindow.liveryCount.store(n, std::memory_order_relaxed);
    gf_invalidateRegion(WindowRegion::StatusBand);
}

// The folders of the automatic search, in the order AI_PACKAGE_ORDER gives.
std::vector<std::string> lf_automaticFolders() {
    std::vector<std::string> folders;
    folders.reserve(10);
    if (gf_installSubPath("").empty())  // no install path stored
        return folders;
    const fs::path community = gf_installSubPath("Community");
    using Finder = void (*)(const fs::path&, std::vector<std::string>&);
    const Finder vav = lf_findVavFolders, fsltl = lf_findFsltlFolders, jf = lf_findJfFolders;
    static const std::array<std::array<int, 3>, 6> orders = {
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    const Finder finders[] = {vav, fsltl, jf};
    const int order = AI_PACKAGE_ORDER.value;
    if (order >= 1 && order <= 6) {
        for (const int f : orders[static_cast<std::size_t>(order - 1)])
            finders[f](community, folders);
    }
    lf_findUserAiTrafficFolders(community, folders);
    return folders;
}

}  // namespace

void lf_findVavFolders(const fs::path& community, std::vector<std::string>& folders) {
    lf_findPackage(community, folders, {"vav-aitraffic-oci"}, "VAV");
}

void lf_findFsltlFolders(const fs::path& community, std::vector<std::string>& folders) {
    lf_findPackage(community, folders, {"fsltl-traffic-base"}, "FSLTL");
}

void lf_findJfFolders(const fs::path& community, std::vector<std::string>& folders) {
    lf_findPackage(community, folders, {"justflight-aircraft-traffic-fleet", "justflight-fstraffic-module"}, "JF");
}

void lf_findUserAiTrafficFolders(const fs::path& community, std::vector<std::string>& folders) {
    lf_findPackage(community, folders, {"user-aitraffic"}, "user-aitraffic");
}

LiveryScanEnd lf_runLiveryScan(const std::vector<std::string>& folders) {
    scannedLiveries.clear();
    lf_readDontUseTitles();
    gf_listShortPvtRegcodes();
    ScanCounters counters;
    for (const std::string& folder : folders)
        lf_scanLiveryFolder(counters, folder);
    if (lf_exitDuringScan()) {
        scannedLiveries.clear();
        gf_resetLiveryScanState();
        return LiveryScanEnd::CutShort;
    }
    // The previous scan's reports go only now that this scan has walked every folder; its
    // LiveriesScanned.xml is replaced whole when the new one is saved.
    lf_deleteScanReports();
    if (scannedLiveries.empty()) {
        gf_removeFileIfExists(liveriesScannedFile());
        lf_showLiveryCount(0);
        gf_resetLiveryScanState();
        gf_clearMessage();
        return LiveryScanEnd::NothingFound;
    }
    if (folders.size() > 1)
        gf_log(fmt::format("{} in total", counters.total));
    // The claimed titles are not needed any more: they are freed beside the sort and the file,
    // and the written records beside the reports.
    BesideThread freeing([] { seenTitles.clear(); });
    for (LiveryData& livery : scannedLiveries)
        lf_correctLiveryFromDbase(livery);
    if (LIG_PRIORITIZE.value)
        lf_prioritize();
    // The file lists the records in sorted order, each once; the records themselves are freed
    // once written and need not move.
    const bool saved = gf_writeLiveriesScanned(scannedLiveries, gf_sortedOrder(scannedLiveries), true);
    freeing.join();
    {
        BesideThread freeingRecords([written = std::move(scannedLiveries)]() mutable { written = {}; });
        scannedLiveries.clear();
        lf_writeScanReports();
    }
    gf_resetLiveryScanState();
    gf_clearMessage();
    return saved ? LiveryScanEnd::Written : LiveryScanEnd::NotSaved;
}

bool lf_scanAllLiveryFolders(const std::vector<std::string>& folders) {
    return lf_runLiveryScan(folders) != LiveryScanEnd::NothingFound;
}

void lf_processScannedLiveries() {
    if (liveriesProcessedFlag) {
        gf_log("Processing scanned liveries skipped; already done in previous start-up");
    } else {
        lf_readLiveriesScanned();
        lf_buildLiveryIndex();
    }
    scannedLiveries.clear();
    scannedLiveries.shrink_to_fit();
}

void gf_scanLiveries() {
    if (SCAN_LIVERIES.value) {
        const bool automatic = LIG_AUTOMATIC.value;
        gf_showMessage(
            fmt::format("Scanning {}for liveries ...", LIG_PRIORITIZE.value && !automatic ? "prioritized " : ""),
            false);
        gf_log(fmt::format("\n++++++++++++++++++++++++ liveries scan {} starts ++++++++++++++++++++++++++++++++",
                           automatic ? "automatic" : "manual"));
        std::vector<std::string> folders;
        if (automatic) {
            folders = lf_automaticFolders();
        } else {
            for (const StringParameter* folder : libraryFolders) {
                if (!folder->getValue().empty())
                    folders.push_back(folder->getValue());
            }
            if (folders.empty())
                throw UserErrorException(48,
                                         "Set lfolder parameter(-s) to your liveries first, see Manual 5.1 (or check "
                                         "Liveries automatic)");
        }
        const LiveryScanEnd end = lf_runLiveryScan(folders);
        if (end == LiveryScanEnd::CutShort) {
            // SCAN_LIVERIES stays on: the next start scans again.
            gf_clearMessage();
            gf_log("Liveries scan cut short; the previous LiveriesScanned.xml and reports are kept");
            return;
        }
        if (end == LiveryScanEnd::NotSaved) {
            // SCAN_LIVERIES stays on; this start goes on with the previous file.
            gf_log(
                "Liveries scan cut short by an error: LiveriesScanned.xml could not be saved; the previous one "
                "is kept");
            lf_processScannedLiveries();
            return;
        }
        if (end == LiveryScanEnd::NothingFound) {
            if (automatic)
                throw UserErrorException(43,
                                         "Automatic scan has not found any liveries, switch off automatic and set "
                                         "lfolder parameter(-s), Manual 5.1");
            throw UserErrorException(53, "no liveries found");
        }
        SCAN_LIVERIES.value = false;
        SCAN_LIVERIES.save();
        SCAN_LIVERIES.showValue();
        gf_invalidateRegion(WindowRegion::SettingsArea);
        gf_log("\n++++++++++++++++++++++++ liveries scan ends ++++++++++++++++++++++++++++++++\n");
    }
    lf_processScannedLiveries();
}

}  // namespace zeb
