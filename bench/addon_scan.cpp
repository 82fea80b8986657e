// The add-on airport scan of a generated Community folder (200 packages, 2,000 scenery files,
// one in ten with an airport of 200 to 1,000 parkings, the others 64 KB without an airport
// section), warm cache: the whole scan (walk, pre-tests, tasks, publisher detection, park files
// written, the scan log written) against merely reading, with as many threads, the bytes it must
// read (airport files whole, header and section table of the others). The goal is at most 1.5
// times the baseline.
//
// Two trees: in one the airport records hold the other records of a real airport beside their
// parkings (runways, taxiway points and paths, aprons, in the sizes per parking of the real
// add-on airport in the tests' data, where the parking list is about a tenth of the file); in the
// other they hold nothing but their parkings, so the park files written outweigh the bytes read.
// The end of the scan (the off-line learning checks, which ask the server for a stock file per
// generated airport) is measured on its own.
#include "airportdata/addon_scan.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include "airportdata/scan_log.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "base/util/file_helpers.h"
#include "base/util/text_files.h"
#include "base/worker_slots.h"
#include "support/bgl_writer.h"

namespace fs = std::filesystem;
using namespace dvtn_test;

namespace {

constexpr int threads = 4;

// CPU time of the whole process, every thread's (the machine may be busy: the real time then
// measures the other programs too).
double lf_processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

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

// Reads the bytes the scan needs with as many threads: airport files whole, the header and
// section table of the others.
void readTheBytes(const Tree& t) {
    std::atomic<std::size_t> next{0}, total{0};
    const std::size_t count = t.airportFiles.size() + t.otherFiles.size();
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;) {
                const bool whole = i < t.airportFiles.size();
                const fs::path& file = whole ? t.airportFiles[i] : t.otherFiles[i - t.airportFiles.size()];
                std::ifstream in(file, std::ios::binary);
                std::string bytes(whole ? fs::file_size(file) : 76, '\0');
                in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                total += static_cast<std::size_t>(in.gcount());
            }
        });
    for (std::thread& th : pool)
        th.join();
    benchmark::DoNotOptimize(total.load());
}

// The scan of the Community folder as gf_scanAddonAirports runs it, with its scan log file
// written; the park file folder is emptied before (as the scan's start does), untimed.
void emptyTheParkFileFolder() {
    zeb::gf_removeFolderFiles(zeb::myThirdpartyFolder());
}
void scan(const Tree& t) {
    zeb::lf_scanRoot(t.community);
    zeb::gf_writeLines(zeb::gf_scanLogLines(), zeb::outputInfoFolder() / "AirportsScanLog.txt");
    zeb::gf_clearScanLog();
}

void BM_ReadTheBytesTheScanNeeds(benchmark::State& state) {
    const Tree& t = tree(state);
    const double cpuStart = lf_processCpuMs();
    for (auto _ : state)
        readTheBytes(t);
    state.counters["all_threads_cpu_ms"] = (lf_processCpuMs() - cpuStart) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadTheBytesTheScanNeeds)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeScan(benchmark::State& state) {
    const Tree& t = tree(state);
    zeb::workerLimit = threads;
    const double cpuStart = lf_processCpuMs();
    for (auto _ : state) {
        state.PauseTiming();
        emptyTheParkFileFolder();
        state.ResumeTiming();
        scan(t);
    }
    state.counters["all_threads_cpu_ms"] = (lf_processCpuMs() - cpuStart) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turns, one after the other in each iteration, so a load that comes and goes weighs on
// both alike; the counter is the scan's time over the reading's.
void BM_ScanVsReading(benchmark::State& state) {
    const Tree& t = tree(state);
    zeb::workerLimit = threads;
    double scanMs = 0, readMs = 0;
    const auto ms = [](auto from) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    };
    for (auto _ : state) {
        emptyTheParkFileFolder();
        const auto readStart = std::chrono::steady_clock::now();
        readTheBytes(t);
        readMs += ms(readStart);
        const auto scanStart = std::chrono::steady_clock::now();
        scan(t);
        scanMs += ms(scanStart);
    }
    state.counters["scan_ms"] = scanMs / static_cast<double>(state.iterations());
    state.counters["read_ms"] = readMs / static_cast<double>(state.iterations());
    state.counters["scan_over_read"] = scanMs / readMs;
}
BENCHMARK(BM_ScanVsReading)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scan with its end: the off-line learning checks of the 200 generated airports against
// the download server (here a folder without stock files, so every check fails at once).
void BM_ScanWithItsEnd(benchmark::State& state) {
    const Tree& t = tree(state);
    zeb::workerLimit = threads;
    for (auto _ : state) {
        state.PauseTiming();
        emptyTheParkFileFolder();
        state.ResumeTiming();
        zeb::lf_scanAirportRoots({t.community});
        zeb::gf_clearScanLog();
    }
}
BENCHMARK(BM_ScanWithItsEnd)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
