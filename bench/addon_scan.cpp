// The add-on airport scan of a generated Community folder (200 packages, 2,000 scenery files,
// one in ten with an airport of 200 to 1,000 parkings, the others 64 KB without an airport
// section), warm cache: the whole scan (walk, pre-tests, tasks, publisher detection, park files
// written, the scan log written) against two baselines that read with as many threads and do
// nothing else (neither of them walks): reading the airport files whole and the header and
// section table of the others, and the replay of the very read calls the scan makes on the
// scenery files (recorded from one scan of the tree beforehand), which reads just the bytes the
// scan reads. The goal is at most 1.5 times the baseline.
//
// Two trees: in one the airport records hold the other records of a real airport beside their
// parkings (runways, taxiway points and paths, aprons, in the sizes per parking of the real
// add-on airport in the tests' data, where the parking list is about a tenth of the file); in the
// other they hold nothing but their parkings, so the park files written outweigh the bytes read.
// The end of the scan (the off-line learning checks, which ask the server for a stock file per
// generated airport) is measured on its own.
#include "airportdata/addon_scan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "airportdata/apf_folders.h"
#include "airportdata/scan_log.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "base/util/text_files.h"
#include "base/worker_slots.h"
#include "bench_turns.h"
#include "bglwriter/bgl_writer.h"

namespace fs = std::filesystem;
using namespace dvtn_bgl;

// The read calls of the scan, recorded: this program is linked with --wrap=read and --wrap=pread,
// so every read and pread call of the program's own code (the scenery files are read with them)
// comes through the wrappers below, which pass it on and, while a recording is on, note it
// with the file it reads.
namespace {

struct ReadCall {
    std::int64_t offset = -1;  // -1: a read at the file's current place
    std::size_t count = 0;
};

// One file's read calls in the order they were made, and the bytes they gave.
struct FileReads {
    std::string file;
    std::vector<ReadCall> calls;
    std::size_t bytes = 0;
};

std::atomic<bool> recording{false};
std::mutex recordedMutex;
std::map<std::string, FileReads> recorded;  // by file; guarded by recordedMutex

void lf_record(int fd, std::int64_t offset, std::size_t count, ssize_t got) {
    const int savedErrno = errno;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    if (length > 0) {
        const std::string file(target, static_cast<std::size_t>(length));
        std::lock_guard lock(recordedMutex);
        FileReads& reads = recorded[file];
        reads.file = file;
        reads.calls.push_back({offset, count});
        reads.bytes += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    errno = savedErrno;
}

}  // namespace

extern "C" {
ssize_t __real_read(int fd, void* into, size_t count);
ssize_t __real_pread(int fd, void* into, size_t count, off_t offset);

ssize_t __wrap_read(int fd, void* into, size_t count) {
    const ssize_t n = __real_read(fd, into, count);
    if (recording.load(std::memory_order_relaxed))
        lf_record(fd, -1, count, n);
    return n;
}

ssize_t __wrap_pread(int fd, void* into, size_t count, off_t offset) {
    const ssize_t n = __real_pread(fd, into, count, offset);
    if (recording.load(std::memory_order_relaxed))
        lf_record(fd, offset, count, n);
    return n;
}
}

namespace {

constexpr int threads = 4;

struct Tree {
    fs::path community;
    std::vector<fs::path> airportFiles;
    std::vector<fs::path> otherFiles;
};

// The records of a real airport around its parking list, n parkings: before it a runway, its
// starts, 20 lights and the taxiway points; after it the taxiway paths and names, the aprons, the
// apron edges and the rest, sized per parking as in the real file.
std::vector<std::string> airportRecords(const std::vector<BglParking>& parkings) {
    const std::size_t n = parkings.size();
    std::vector<std::string> records = {bglRawRecord(0xCE, 416), bglRawRecord(0x11, 24), bglRawRecord(0x11, 24)};
    for (int i = 0; i < 20; ++i)
        records.push_back(bglRawRecord(0xD9, 84));
    records.push_back(bglRawRecord(0x1A, 12 + 13 * n));
    records.push_back(bglParkingRecord(parkings));
    records.push_back(bglRawRecord(0xD4, 12 + 52 * n));
    for (std::size_t i = 0; i < n; ++i)
        records.push_back(bglRawRecord(0xD3, 148 + 8 * (i % 8)));
    for (std::size_t i = 0; i < 2 * n; ++i)
        records.push_back(bglRawRecord(0xCF, 44));
    for (std::size_t i = 0; i < n / 2; ++i)
        records.push_back(bglRawRecord(0xD8, 52));
    records.push_back(bglRawRecord(0x31, 1096));
    return records;
}

// The folders the scan writes into, under one root for both trees.
const fs::path& benchRoot() {
    static const fs::path root = [] {
        // In memory where there is /dev/shm: every park file save is flushed to the disk, which
        // would measure the disk rather than the scan.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // One folder per run, so runs side by side keep to their own trees; removed at the end.
        static const fs::path made = base / ("dvtn-bench-addon-scan-" + std::to_string(::getpid()));
        fs::remove_all(made);
        fs::create_directories(made);
        std::atexit([] {
            std::error_code ignored;
            fs::current_path(made.parent_path(), ignored);
            fs::remove_all(made, ignored);
        });
        fs::current_path(made);
        for (const fs::path& f : {zeb::outputInfoFolder(), zeb::myThirdpartyFolder(), zeb::myParvolanFolder()})
            fs::create_directories(f);
        fs::create_directories("server");
        zeb::DOWNLOAD_SERVER.value = "file://" + (made / "server").string() + "/";
        zeb::MSFS_2020.value = false;
        return made;
    }();
    return root;
}

Tree makeTree(bool realRecords) {
    Tree t;
    t.community = benchRoot() / (realRecords ? "Community" : "Community-parkings-only");
    const std::string filler = bglFileOf({bglSection(101, 0, {bglRawRecord(0x11, 64 * 1024)})});
    for (int n = 0; n < 2000; ++n) {
        const fs::path folder = t.community / ("package-" + std::to_string(n / 10)) / "scenery";
        if (fs::create_directories(folder))
            std::ofstream(folder.parent_path() / "manifest.json")
                << R"({"content_type":"SCENERY","title":"Bench airport","manufacturer":"","creator":"Bench"})";
        const fs::path file = folder / ("file" + std::to_string(n) + ".bgl");
        std::string bytes;
        if (n % 10 == 0) {
            std::vector<BglParking> list;
            const int count = 200 + (n * 37) % 801;
            for (int i = 0; i < count; ++i) {
                BglParking p;
                p.number = static_cast<std::uint32_t>(i % 300);
                p.nameCode = 10 + static_cast<std::uint32_t>(i / 300);
                p.latitude = 52.3 + i * 1e-4;
                list.push_back(p);
            }
            const std::string icao{static_cast<char>('A' + n / 10 % 26), static_cast<char>('A' + n / 260), 'X', 'X'};
            std::vector<std::string> records = realRecords ? airportRecords(list) : std::vector{bglParkingRecord(list)};
            bytes = bglAirportFile({{icao, {}, 1000, std::move(records), {}}});
            t.airportFiles.push_back(file);
        } else {
            bytes = filler;
            t.otherFiles.push_back(file);
        }
        std::ofstream(file, std::ios::binary) << bytes;
    }
    return t;
}

// Arg 1: airport records as in a real file; 0: parkings only.
const Tree& tree(const benchmark::State& state) {
    static const Tree real = makeTree(true);
    static const Tree parkingsOnly = makeTree(false);
    return state.range(0) == 1 ? real : parkingsOnly;
}

// Runs read(i) for i below count on as many threads as the scan has tasks.
template <class Read>
void onScanThreads(std::size_t count, Read read) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                read(i);
        });
    for (std::thread& th : pool)
        th.join();
}

// The first baseline: the airport files read whole, the header and section table of the others;
// the bytes read.
std::size_t readAirportFilesWhole(const Tree& t) {
    std::atomic<std::size_t> total{0};
    onScanThreads(t.airportFiles.size() + t.otherFiles.size(), [&](std::size_t i) {
        const bool whole = i < t.airportFiles.size();
        const fs::path& file = whole ? t.airportFiles[i] : t.otherFiles[i - t.airportFiles.size()];
        std::ifstream in(file, std::ios::binary);
        std::string bytes(whole ? fs::file_size(file) : 76, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        total += static_cast<std::size_t>(in.gcount());
    });
    return total.load();
}

// The scan of the Community folder as gf_scanAddonAirports runs it (without the end of
// BM_ScanWithItsEnd): its files written into fresh folders, which then take the places of the
// previous scan's, and its scan log file written.
void scan(const Tree& t) {
    zeb::FreshScanFolders fresh(!zeb::MSFS_2020.value);
    zeb::lf_scanRoot(t.community);
    fresh.commit();
    zeb::gf_writeLines(zeb::gf_scanLogLines(), zeb::outputInfoFolder() / "AirportsScanLog.txt");
    zeb::gf_clearScanLog();
}

// The scan's read calls on the tree's scenery files, recorded from one scan of it.
struct ScanReads {
    std::vector<FileReads> files;
    std::size_t calls = 0;
    std::size_t bytes = 0;
};

ScanReads recordScanReads(const Tree& t) {
    zeb::workerLimit = threads;
    recording = true;
    scan(t);
    recording = false;
    const std::string root = fs::canonical(t.community).string() + "/";
    ScanReads r;
    std::lock_guard lock(recordedMutex);
    for (auto& [file, reads] : recorded) {
        if (file.starts_with(root) && zeb::lf_isBglFile(fs::path(file).extension().string())) {
            r.calls += reads.calls.size();
            r.bytes += reads.bytes;
            r.files.push_back(std::move(reads));
        }
    }
    recorded.clear();
    return r;
}

const ScanReads& scanReads(const benchmark::State& state) {
    if (state.range(0) == 1) {
        static const ScanReads real = recordScanReads(tree(state));
        return real;
    }
    static const ScanReads parkingsOnly = recordScanReads(tree(state));
    return parkingsOnly;
}

// The second baseline: the scan's read calls on the scenery files made again, each file opened as
// the scan opens it and its reads made in their order with their sizes (those at the current place
// one after the other into one buffer, those at an offset into another, both kept by the thread
// from file to file); the bytes read.
std::size_t replayTheScansReads(const ScanReads& r) {
    std::atomic<std::size_t> total{0};
    onScanThreads(r.files.size(), [&](std::size_t i) {
        thread_local std::vector<char> buffer, window;
        const FileReads& f = r.files[i];
        const int fd = ::open(f.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        std::size_t at = 0, got = 0;
        for (const ReadCall& c : f.calls) {
            ssize_t n = 0;
            if (c.offset < 0) {
                buffer.resize(std::max(buffer.size(), at + c.count));
                n = ::read(fd, buffer.data() + at, c.count);
                at += n > 0 ? static_cast<std::size_t>(n) : 0;
            } else {
                window.resize(std::max(window.size(), c.count));
                n = ::pread(fd, window.data(), c.count, static_cast<off_t>(c.offset));
            }
            got += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        ::close(fd);
        total += got;
    });
    return total.load();
}

void lf_countBytes(benchmark::State& state, std::size_t bytes) {
    state.counters["mb_read"] = static_cast<double>(bytes) / 1e6;
}

void BM_ReadAirportFilesWhole(benchmark::State& state) {
    const Tree& t = tree(state);
    lf_countBytes(state, zeb::bench::gf_loopCountingCpu(state, [&] { return readAirportFilesWhole(t); }));
}
BENCHMARK(BM_ReadAirportFilesWhole)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReplayTheScansReads(benchmark::State& state) {
    const ScanReads& r = scanReads(state);
    const std::size_t bytes = zeb::bench::gf_loopCountingCpu(state, [&] { return replayTheScansReads(r); });
    if (bytes != r.bytes)
        state.SkipWithError("the replay read other bytes than the scan");
    lf_countBytes(state, bytes);
    state.counters["files"] = static_cast<double>(r.files.size());
    state.counters["read_calls"] = static_cast<double>(r.calls);
}
BENCHMARK(BM_ReplayTheScansReads)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeScan(benchmark::State& state) {
    const Tree& t = tree(state);
    zeb::workerLimit = threads;
    const double cpuStart = zeb::bench::gf_processCpuMs();
    for (auto _ : state)
        scan(t);
    zeb::bench::gf_countAllThreadsCpu(state, cpuStart);
}
BENCHMARK(BM_WholeScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scan and both baselines in turns, one after the other in each iteration, so a load that
// comes and goes weighs on all alike: the medians of each (real and all threads' CPU time), and
// the scan's over each baseline's.
void BM_ScanVsReading(benchmark::State& state) {
    const Tree& t = tree(state);
    const ScanReads& r = scanReads(state);
    zeb::workerLimit = threads;
    enum Side { wholeRead, replay, scanSide };
    zeb::bench::TurnTimes turns({"read", "replay", "scan"});
    for (auto _ : state) {
        turns.take(wholeRead, [&] { benchmark::DoNotOptimize(readAirportFilesWhole(t)); });
        turns.take(replay, [&] { benchmark::DoNotOptimize(replayTheScansReads(r)); });
        turns.take(scanSide, [&] { scan(t); });
    }
    turns.count(state);
    turns.countRatio(state, "scan_over_read", scanSide, wholeRead);
    turns.countRatio(state, "scan_over_replay", scanSide, replay);
}
BENCHMARK(BM_ScanVsReading)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scan with its end: the off-line learning checks of the 200 generated airports against
// the download server (here a folder without stock files, so every check fails at once).
void BM_ScanWithItsEnd(benchmark::State& state) {
    const Tree& t = tree(state);
    zeb::workerLimit = threads;
    for (auto _ : state) {
        zeb::lf_scanAirportRoots({t.community});
        zeb::gf_clearScanLog();
    }
}
BENCHMARK(BM_ScanWithItsEnd)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
