// The per-file scan workers and the per-folder search: the search walks a liveries folder, runs
// one worker task per aircraft.cfg (at most workerLimit at once, on long-lived task threads of
// the search) and appends the records in the order the walk met the files.
#include <chrono>
#include <deque>
#include <exception>
#include <future>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/log.h"
#include "base/task_threads.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"
#include "base/worker_slots.h"
#include "models/livery_scan_internal.h"

namespace zeb {

namespace fs = std::filesystem;

namespace {

using WorkerResult = std::vector<LiveryData>;

// What a worker task hands back: the file's records, or the text of the error that ended the
// worker. The error itself stays on the worker's thread: an exception shared between threads is
// freed by whichever thread lets go of it last, inside the runtime library.
struct TaskResult {
    WorkerResult records;
    std::optional<std::string> error;
};

// The state of one file's section collection.
struct SectionCollector {
    std::int32_t folderIndex;
    const std::string& type;
    const fs::path& cfg;
    fs::path folder;
    bool ivao;
    bool inSection = false;
    std::vector<std::string> section;
    WorkerResult result;
};

void lf_processSection(SectionCollector& c) {
    if (c.ivao) {
        LiveryData livery = lf_processIvaoFltSimSection(c.folderIndex, c.section, c.type, c.cfg, c.folder);
        if (!livery.airline.empty())
            c.result.push_back(std::move(livery));
    } else {
        for (LiveryData& livery : lf_procesFltSimSection(c.folderIndex, c.section, c.type, c.cfg, c.folder))
            c.result.push_back(std::move(livery));
    }
    c.section.clear();
}

// otherHeaderEnd: how far into the line a '[' marks the header of some other section.
void lf_collectLine(SectionCollector& c, const std::string& line, std::size_t otherHeaderEnd) {
    if (!lf_fltsimNumber(line).empty()) {
        c.inSection = true;
        if (!c.section.empty())
            lf_processSection(c);
        c.section.push_back(line);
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
        c.section.push_back(line);
}

void lf_collectFltSimSections(SectionCollector& c, const std::string& line) {
    lf_collectLine(c, line, 6);
}

void lf_collectIvaoSections(SectionCollector& c, const std::string& line) {
    lf_collectLine(c, line, std::string::npos);
}

WorkerResult lf_collectLiveries(std::int32_t folderIndex, const fs::path& cfg, const std::string& type,
                                const std::vector<std::string>& lines, bool ivao) {
    SectionCollector c{folderIndex, type, cfg, cfg.parent_path(), ivao, false, {}, {}};
    c.section.reserve(48);
    for (const std::string& line : lines) {
        if (ivao)
            lf_collectIvaoSections(c, line);
        else
            lf_collectFltSimSections(c, line);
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
            gf_logHighlighted(fmt::format("no character set found for {}", cfg.string()));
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

// The threads that run the search's tasks, in the order they were handed over.
using SearchThreads = TaskThreads<std::packaged_task<TaskResult()>>;

bool lf_isPruned(const std::string& text) {
    static constexpr const char* pruned[] = {"airport",   "lvfr",     "mkstudios", "simwings", "fsdreamteam",
                                             "navigraph", "flytampa", "inibuilds", "_CVT_"};
    if (text.size() > 249)
        return true;
    for (const char* word : pruned) {
        if (text.find(word) != std::string::npos)
            return true;
    }
    return false;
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

// Waits for the oldest pending result and appends its records; a worker's error is logged.
void lf_takeOldest(std::deque<std::future<TaskResult>>& pending, const char* which) {
    std::future<TaskResult> oldest = std::move(pending.front());
    pending.pop_front();
    try {
        TaskResult result = oldest.get();
        if (result.error) {
            gf_logHighlighted(fmt::format("liveries search aborted, futs {}, {}", which, *result.error));
            return;
        }
        scannedLiveries.insert(scannedLiveries.end(), std::make_move_iterator(result.records.begin()),
                               std::make_move_iterator(result.records.end()));
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("liveries search aborted, futs {}, {}", which, e.what()));
    } catch (...) {
        gf_logHighlighted(fmt::format("liveries search aborted, futs {}, unknown error", which));
    }
}

// Results the walk may run ahead of the oldest one not yet taken, per worker slot: the walk waits
// for a result only when the workers are that far behind, so it seldom sleeps, and a wait for the
// next file's slot never stops it.
constexpr std::size_t resultsAheadPerSlot = 8;

// Takes the results that are ready, oldest first, up to the first one still running.
void lf_takeReady(std::deque<std::future<TaskResult>>& pending) {
    while (!pending.empty() && pending.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        lf_takeOldest(pending, "inner");
}

// Hands the worker task of one aircraft.cfg to the task threads. The task takes its worker slot
// when it starts and gives it back once when it ends; the threads are workerLimit, so no more
// than workerLimit tasks run at once.
void lf_startWorker(SearchThreads& threads, std::deque<std::future<TaskResult>>& pending, std::int32_t folderIndex,
                    const fs::path& cfg, int limit) {
    const std::string& text = cfg.native();
    const bool ivao = text.find("ivao_x-csl") != std::string::npos || text.find("IVAO_MTL") != std::string::npos;
    std::packaged_task<TaskResult()> task([folderIndex, cfg, ivao]() -> TaskResult {
        gf_waitForWorkerSlot();
        runningWorkers.fetch_add(1);
        const WorkerSlot slot;
        try {
            return {ivao ? lf_searchIvaoLiveriesInFile(folderIndex, cfg) : lf_searchLiveriesinFile(folderIndex, cfg),
                    std::nullopt};
        } catch (const std::exception& e) {
            return {{}, std::string(e.what())};
        } catch (...) {
            return {{}, std::string("unknown error")};
        }
    });
    pending.push_back(task.get_future());
    threads.run(std::move(task));
    lf_takeReady(pending);
    if (pending.size() > resultsAheadPerSlot * static_cast<std::size_t>(limit))
        lf_takeOldest(pending, "inner");
}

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
        gf_log(fmt::format("exception in lf_searchLiveriesinFile {}: {}", cfg.string(), e.what()));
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
    std::deque<std::future<TaskResult>> pending;
    {
        SearchThreads threads(limit, "liveries search");
        std::error_code error;
        fs::recursive_directory_iterator it(folder, error);
        const fs::recursive_directory_iterator end;
        while (!error && it != end) {
            try {
                const std::string& text = it->path().native();
                if (lf_isPruned(text))
                    it.disable_recursion_pending();
                if (lf_isAircraftCfg(*it, text))
                    lf_startWorker(threads, pending, folderIndex, it->path(), limit);
            } catch (const std::exception& e) {
                gf_logHighlighted(
                    fmt::format("liveries search in {} aborted, cause: {}", it->path().string(), e.what()));
            }
            it.increment(error);
        }
        if (error)
            gf_logHighlighted(fmt::format("liveries search in folder {} aborted because of iterator problem: {}",
                                          folder.string(), error.message()));
        // Every pending result is collected, also after an iterator problem: the files were read.
        while (!pending.empty())
            lf_takeOldest(pending, "outer");
    }
}

}  // namespace zeb
