// The per-file scan workers and the per-folder search: the search walks a liveries folder, runs
// one worker task per aircraft.cfg (at most workerLimit at once, on long-lived task threads of
// the search) and appends the records in the order the walk met the files.
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "base/log.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"
#include "base/worker_slots.h"
#include "models/livery_scan_internal.h"

namespace zeb {

namespace fs = std::filesystem;

namespace {

using WorkerResult = std::vector<LiveryData>;

// The state of one file's section collection. The current section is a run of the file's lines,
// its header first: the lines of a section follow each other in the file.
struct SectionCollector {
    std::int32_t folderIndex;
    const std::string& type;
    const fs::path& cfg;
    fs::path folder;
    bool ivao;
    const std::vector<std::string>& lines;
    bool inSection = false;
    std::size_t sectionBegin = 0;  // the section's lines: [sectionBegin, sectionEnd)
    std::size_t sectionEnd = 0;
    WorkerResult result;
};

void lf_processSection(SectionCollector& c) {
    const SectionLines section(c.lines.data() + c.sectionBegin, c.sectionEnd - c.sectionBegin);
    if (c.ivao) {
        LiveryData livery = lf_processIvaoFltSimSection(c.folderIndex, section, c.type, c.cfg, c.folder);
        if (!livery.airline.empty())
            c.result.push_back(std::move(livery));
    } else {
        for (LiveryData& livery : lf_procesFltSimSection(c.folderIndex, section, c.type, c.cfg, c.folder))
            c.result.push_back(std::move(livery));
    }
    c.sectionBegin = c.sectionEnd = 0;
}

// Line i of the file; otherHeaderEnd: how far into the line a '[' marks the header of some other
// section.
void lf_collectLine(SectionCollector& c, std::size_t i, std::size_t otherHeaderEnd) {
    const std::string& line = c.lines[i];
    if (!lf_fltsimNumber(line).empty()) {
        c.inSection = true;
        if (c.sectionEnd > c.sectionBegin)
            lf_processSection(c);
        c.sectionBegin = i;
        c.sectionEnd = i + 1;
        return;
    }
    if (line.find('[') < otherHeaderEnd) {
        if (c.inSection) {
            lf_processSection(c);
            c.inSection = false;
        }
        return;
    }
    if (c.inSection)
        c.sectionEnd = i + 1;
}

void lf_collectFltSimSections(SectionCollector& c, std::size_t i) {
    lf_collectLine(c, i, 6);
}

void lf_collectIvaoSections(SectionCollector& c, std::size_t i) {
    lf_collectLine(c, i, std::string::npos);
}

WorkerResult lf_collectLiveries(std::int32_t folderIndex, const fs::path& cfg, const std::string& type,
                                const std::vector<std::string>& lines, bool ivao) {
    SectionCollector c{folderIndex, type, cfg, cfg.parent_path(), ivao, lines, false, 0, 0, {}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (ivao)
            lf_collectIvaoSections(c, i);
        else
            lf_collectFltSimSections(c, i);
    }
    if (c.inSection)
        lf_processSection(c);
    return std::move(c.result);
}

// The lines of a file in its encoding; false when it cannot be read.
bool lf_readCfgLines(const fs::path& cfg, std::vector<std::string>& lines, bool ivao) {
    const TextEncoding encoding = gf_detectBom(cfg);
    if (encoding == TextEncoding::OpenFailed) {
        if (ivao)
            gf_logHighlighted(fmt::format("no character set found for {}", gf_escapeForLog(cfg.string())));
        return false;
    }
    lines.reserve(4048);
    return gf_readTextLines(encoding, cfg, lines);
}

// A worker slot taken by a task, given back exactly once when the task ends, however it ends.
class WorkerSlot {
  public:
    WorkerSlot() = default;
    WorkerSlot(const WorkerSlot&) = delete;
    WorkerSlot& operator=(const WorkerSlot&) = delete;
    ~WorkerSlot() { gf_workerDone(); }
};

// One aircraft.cfg of the search: what its task needs and what the task hands back. The search
// thread fills the inputs before the task starts; the task writes the result, then sets done; the
// search reads the result only once done is set.
struct FileSlot {
    FileSlot(fs::path file, std::int32_t index, bool isIvao) : cfg(std::move(file)), folderIndex(index), ivao(isIvao) {}
    const fs::path cfg;
    const std::int32_t folderIndex;
    const bool ivao;
    WorkerResult records;
    // The text of the error that ended the worker. The error itself stays on the worker's thread:
    // an exception shared between threads is freed by whichever thread lets go of it last, inside
    // the runtime library.
    std::optional<std::string> error;
    std::atomic<bool> done{false};
};

// The task of one file: takes its worker slot when it starts and gives it back once when it ends.
struct FileTask {
    FileSlot* slot = nullptr;
    void operator()() const {
        gf_waitForWorkerSlot();
        runningWorkers.fetch_add(1);
        {
            const WorkerSlot workerSlot;
            try {
                slot->records = slot->ivao ? lf_searchIvaoLiveriesInFile(slot->folderIndex, slot->cfg)
                                           : lf_searchLiveriesinFile(slot->folderIndex, slot->cfg);
            } catch (const std::exception& e) {
                keepError(e.what());
            } catch (...) {
                keepError("unknown error");
            }
        }
        slot->done.store(true, std::memory_order_release);
        slot->done.notify_one();
    }
    // Nothing leaves the task: without room for the text, the error is kept without it.
    void keepError(const char* text) const noexcept {
        try {
            slot->error = text;
        } catch (...) {
            slot->error.emplace();
        }
    }
};

// The threads that run the search's tasks: each takes the next file the search has published, in
// walk order, and runs its task. The search only publishes: handing a file over costs it no lock
// and no system call. A thread out of work looks again after a short pause, then after short
// sleeps, and ends once the walk is over and every published file is taken.
class SearchThreads {
  public:
    // ringSize: more than the files the search ever has published but not taken.
    SearchThreads(int count, std::size_t ringSize) : ring_(ringSize) {
        try {
            for (int i = 0; i < count; ++i)
                threads_.emplace_back([this] { runFiles(); });
        } catch (const std::system_error& e) {
            gf_logHighlighted(
                fmt::format("liveries search: only {} task threads started: {}", threads_.size(), e.what()));
        }
    }
    ~SearchThreads() {
        walkOver_.store(true, std::memory_order_release);
        for (std::thread& thread : threads_)
            thread.join();
    }
    SearchThreads(const SearchThreads&) = delete;
    SearchThreads& operator=(const SearchThreads&) = delete;

    // Hands the next file over; without threads its task runs here.
    void publish(FileSlot& slot) {
        if (threads_.empty()) {
            FileTask{&slot}();
            return;
        }
        const std::size_t n = published_.load(std::memory_order_relaxed);
        ring_[n % ring_.size()] = &slot;
        published_.store(n + 1, std::memory_order_release);
    }

  private:
    void runFiles() {
        int idle = 0;
        for (;;) {
            std::size_t n = next_.load(std::memory_order_acquire);
            if (n < published_.load(std::memory_order_acquire)) {
                // The slot stays in the ring until its task is done: the search overwrites that place
                // only for a file published after this one was taken.
                if (next_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) {
                    FileTask{ring_[n % ring_.size()]}();
                    idle = 0;
                }
                continue;
            }
            if (walkOver_.load(std::memory_order_acquire) &&
                next_.load(std::memory_order_acquire) >= published_.load(std::memory_order_acquire))
                return;
            if (++idle < 64)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for(std::chrono::microseconds(idle < 2000 ? 50 : 1000));
        }
    }

    std::vector<FileSlot*> ring_;            // place n % size: file n; written by the search before publishing
    std::atomic<std::size_t> published_{0};  // files handed over
    std::atomic<std::size_t> next_{0};       // the next file a thread takes
    std::atomic<bool> walkOver_{false};
    std::vector<std::thread> threads_;
};

constexpr std::string_view prunedWords[] = {"airport",   "lvfr",     "mkstudios", "simwings", "fsdreamteam",
                                            "navigraph", "flytampa", "inibuilds", "_CVT_"};

bool lf_holdsPrunedWord(std::string_view text) {
    for (const std::string_view word : prunedWords) {
        if (text.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

// Whether the walk does not descend into an entry: its path text holds a pruned word or is longer
// than 249 bytes. No word holds a '/', so a word in the path stands in the searched folder's own
// text (rootPruned) or in one name; the walk descends only into folders whose names hold none,
// so only the entry's own name is left to look at.
bool lf_isPruned(const std::string& text, bool rootPruned) {
    if (rootPruned || text.size() > 249)
        return true;
    const std::size_t slash = text.rfind('/');
    return lf_holdsPrunedWord(slash == std::string::npos ? std::string_view(text)
                                                         : std::string_view(text).substr(slash + 1));
}

// A regular file named aircraft.cfg in any ASCII letter case (its stem "aircraft", its extension
// ".cfg"), tested on the path text without copies: the walk asks this of every entry.
bool lf_isAircraftCfg(const fs::directory_entry& entry, const std::string& text) {
    static constexpr std::string_view name = "AIRCRAFT.CFG";
    if (text.size() <= name.size() || text[text.size() - name.size() - 1] != '/')
        return false;
    const char* tail = text.data() + (text.size() - name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = tail[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != name[i])
            return false;
    }
    std::error_code error;
    return !entry.is_symlink(error) && entry.is_regular_file(error);
}

// The files of one search, in walk order, and how many of them the search has taken. A slot is
// taken once its task is done: a worker's error is logged then and the file yields no record. The
// records stay in their slots until the search appends them all at its end.
class FileSlots {
  public:
    explicit FileSlots(int limit) : aheadLimit_(resultsAheadPerSlot * static_cast<std::size_t>(limit)) {}
    // Files published but not taken are never more than aheadLimit_ + 1.
    std::size_t ringSize() const { return 2 * aheadLimit_ + 2; }

    // Hands the task of one aircraft.cfg to the threads, then takes the results that are done; the
    // walk waits for the oldest result only when the workers are far behind.
    void start(SearchThreads& threads, std::int32_t folderIndex, const fs::path& cfg) {
        const std::string& text = cfg.native();
        const bool ivao = text.find("ivao_x-csl") != std::string::npos || text.find("IVAO_MTL") != std::string::npos;
        slots_.emplace_back(cfg, folderIndex, ivao);
        threads.publish(slots_.back());
        while (taken_ < slots_.size() && slots_[taken_].done.load(std::memory_order_acquire))
            take("inner");
        if (slots_.size() - taken_ > aheadLimit_)
            take("inner");
    }

    // Once every task has ended: takes the rest and appends every file's records to
    // scannedLiveries in walk order.
    void finish() {
        while (taken_ < slots_.size())
            take("outer");
        std::size_t total = scannedLiveries.size();
        for (const FileSlot& slot : slots_)
            total += slot.records.size();
        scannedLiveries.reserve(total);
        for (FileSlot& slot : slots_)
            std::move(slot.records.begin(), slot.records.end(), std::back_inserter(scannedLiveries));
        slots_.clear();
    }

  private:
    // Results the walk may run ahead of the oldest one not yet taken, per worker slot: the walk
    // waits for a result only when the workers are that far behind, so it seldom sleeps, and a
    // wait for the next file's slot never stops it.
    static constexpr std::size_t resultsAheadPerSlot = 8;

    // Waits for the oldest slot not taken yet and takes it.
    void take(const char* which) {
        FileSlot& slot = slots_[taken_++];
        slot.done.wait(false, std::memory_order_acquire);
        if (slot.error) {
            gf_logHighlighted(fmt::format("liveries search aborted, futs {}, {}", which, gf_escapeForLog(*slot.error)));
            slot.records.clear();
        }
    }

    std::deque<FileSlot> slots_;  // references stay valid while the deque grows at its end
    std::size_t taken_ = 0;
    const std::size_t aheadLimit_;
};

}  // namespace

WorkerResult lf_liveriesOfLines(std::int32_t folderIndex, const fs::path& cfg, const std::vector<std::string>& lines,
                                bool ivao) {
    if (ivao) {
        const std::string type = lf_ivaoFolderModel(cfg);
        if (type.empty() || !lf_checkFltsimNumbering(lines, cfg))
            return {};
        return lf_collectLiveries(folderIndex, cfg, type, lines, true);
    }
    if (!lf_checkFltsimNumbering(lines, cfg))
        return {};
    const std::string type = lf_modelOfCfg(cfg, lines);
    if (type.empty())
        return {};
    return lf_collectLiveries(folderIndex, cfg, type, lines, false);
}

WorkerResult lf_searchLiveriesinFile(std::int32_t folderIndex, const fs::path& cfg) {
    try {
        std::error_code error;
        if (!fs::exists(cfg, error))
            return {};
        std::vector<std::string> lines;
        if (!lf_readCfgLines(cfg, lines, false))
            return {};
        return lf_liveriesOfLines(folderIndex, cfg, lines, false);
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in lf_searchLiveriesinFile {}: {}", gf_escapeForLog(cfg.string()),
                           gf_escapeForLog(e.what())));
        throw;
    }
}

WorkerResult lf_searchIvaoLiveriesInFile(std::int32_t folderIndex, const fs::path& cfg) {
    const std::string type = lf_ivaoFolderModel(cfg);
    if (type.empty())
        return {};
    std::vector<std::string> lines;
    if (!lf_readCfgLines(cfg, lines, true) || !lf_checkFltsimNumbering(lines, cfg))
        return {};
    return lf_collectLiveries(folderIndex, cfg, type, lines, true);
}

void lf_scanLiveryFolderTree(std::int32_t folderIndex, const fs::path& folder) {
    const int limit = std::max(1, workerLimit.load());
    FileSlots slots(limit);
    {
        SearchThreads threads(limit, slots.ringSize());
        const bool rootPruned = lf_holdsPrunedWord(folder.native());
        std::error_code error;
        fs::recursive_directory_iterator it(folder, error);
        const fs::recursive_directory_iterator end;
        while (!error && it != end) {
            try {
                const std::string& text = it->path().native();
                if (lf_isPruned(text, rootPruned))
                    it.disable_recursion_pending();
                if (lf_isAircraftCfg(*it, text))
                    slots.start(threads, folderIndex, it->path());
            } catch (const std::exception& e) {
                gf_logHighlighted(fmt::format("liveries search in {} aborted, cause: {}",
                                              gf_escapeForLog(it->path().string()), gf_escapeForLog(e.what())));
            }
            it.increment(error);
        }
        if (error)
            gf_logHighlighted(fmt::format("liveries search in folder {} aborted because of iterator problem: {}",
                                          gf_escapeForLog(folder.string()), error.message()));
    }
    // Every task has ended with the threads. Every result is collected, also after an iterator
    // problem: the files were read.
    slots.finish();
}

}  // namespace zeb
