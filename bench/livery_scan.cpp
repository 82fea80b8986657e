// The livery scan of 10,000 aircraft.cfg files of about ten sections each (warm cache) beside a
// plain read of the same files: the same walk, every file read whole by the same reader on all
// hardware threads, nothing else. The scan (reports and LiveriesScanned.xml included) should
// take at most 1.5 times the plain read. BM_ScanVsPlainRead takes the scan and the plain read in
// turns within one loop, so that a busy machine weighs on both alike, and reports the medians of
// both and their ratio.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/config_params.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"
#include "base/worker_slots.h"
#include "models/livery_scan_internal.h"
#include "models/model_database.h"

namespace {

using namespace zeb;
namespace fs = std::filesystem;

constexpr int fileCount = 10000;
constexpr int sectionsPerFile = 10;

const std::vector<std::string> airlines = {"DLH", "BAW", "KLM", "AFR", "UAL", "DAL", "AAL", "EZY", "RYR", "SWR"};
const std::vector<std::string> types = {"A320", "A319", "A321", "B738", "B737", "B744", "B77W", "C172", "E190", "A20N"};

// The scan's folder below the temporary folder (the working directory while the program runs),
// removed at the end.
struct ScanFolder {
    fs::path root = fs::temp_directory_path() / ("dvtn-bench-scan-" + std::to_string(getpid()));
    fs::path previous = fs::current_path();
    ScanFolder() {
        fs::create_directories(root / "output/info");
        for (int f = 0; f < fileCount; ++f) {
            const std::string& type = types[static_cast<std::size_t>(f) % types.size()];
            const fs::path dir = root / fmt::format("lib/pkg{:02}/SimObjects/Airplanes/ac{:05}", f / 500, f);
            fs::create_directories(dir);
            std::string text = fmt::format(
                "[VERSION]\nmajor = 1\n\n[General]\nicao_type_designator = \"{}\"\n"
                "icao_manufacturer = \"X\"\n\n",
                type);
            for (int s = 0; s < sectionsPerFile; ++s) {
                const std::string& airline = airlines[static_cast<std::size_t>(f + s) % airlines.size()];
                text += fmt::format(
                    "[FLTSIM.{}]\ntitle = \"{} {} {:05}-{}\" // livery\nmodel = \"\"\n"
                    "texture = \"{}\"\nicao_airline = \"{}\"\natc_id = \"D-{:05}{}\"\n"
                    "atc_parking_types = \"GATE,RAMP\"\natc_parking_codes = \"{}\"\n"
                    "ui_variation = \"{}\"\nui_createdby = \"bench\"\ndescription = \"a long "
                    "description line of the livery and its history\"\n\n",
                    s, type, airline, f, s, airline, airline, f, s, airline, airline);
            }
            std::FILE* out = std::fopen((dir / "aircraft.cfg").c_str(), "wb");
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        fs::create_directories(root / "server");
        fs::current_path(root);
        // No VAV-regcodes.zip on the server: the scan reads no don't-use titles.
        DOWNLOAD_SERVER.value = "file://" + (root / "server").string() + "/";
        validModels = {types.begin(), types.end()};
        largeModels = {"A320", "A319", "A321", "B738", "B737", "E190", "A20N"};
        heavyModels = {"B744", "B77W"};
        icaoAirlines = {airlines.begin(), airlines.end()};
        workerLimit.store(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    }
    ~ScanFolder() {
        fs::current_path(previous);
        std::error_code error;
        fs::remove_all(root, error);
    }
};

// CPU time of the whole process, every thread's: on a busy machine the real time measures the
// other programs too.
double lf_processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void lf_countCpu(benchmark::State& state, double cpuStart) {
    state.counters["all_threads_cpu_ms"] = (lf_processCpuMs() - cpuStart) / static_cast<double>(state.iterations());
}

const ScanFolder& lf_folder() {
    static const ScanFolder folder;
    return folder;
}

// The plain read: the same walk, then every aircraft.cfg read whole on all hardware threads.
std::size_t lf_plainRead(const fs::path& lib) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(lib)) {
        if (e.is_regular_file() && gf_equalsUpper("AIRCRAFT", e.path().stem().string()))
            files.push_back(e.path());
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> lines{0};
    std::vector<std::thread> readers;
    for (unsigned t = 0; t < threads; ++t) {
        readers.emplace_back([&] {
            for (std::size_t i = next++; i < files.size(); i = next++) {
                std::vector<std::string> text;
                text.reserve(4048);
                gf_readTextLines(gf_detectBom(files[i]), files[i], text);
                lines += text.size();
            }
        });
    }
    for (std::thread& r : readers)
        r.join();
    return lines.load();
}

void BM_PlainRead(benchmark::State& state) {
    const fs::path lib = lf_folder().root / "lib";
    const double cpuStart = lf_processCpuMs();
    for (auto _ : state)
        benchmark::DoNotOptimize(lf_plainRead(lib));
    lf_countCpu(state, cpuStart);
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Scan(benchmark::State& state) {
    const std::vector<std::string> folders = {(lf_folder().root / "lib").string()};
    const double cpuStart = lf_processCpuMs();
    for (auto _ : state) {
        const bool found = lf_scanAllLiveryFolders(folders);
        benchmark::DoNotOptimize(found);
    }
    lf_countCpu(state, cpuStart);
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->UseRealTime();

double lf_median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The scan and the plain read in turns; the medians of both in milliseconds and their ratio.
void BM_ScanVsPlainRead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const fs::path lib = lf_folder().root / "lib";
    const std::vector<std::string> folders = {lib.string()};
    std::vector<double> scans, reads;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(lf_plainRead(lib));
        const auto read = Clock::now();
        benchmark::DoNotOptimize(lf_scanAllLiveryFolders(folders));
        const auto scanned = Clock::now();
        reads.push_back(std::chrono::duration<double, std::milli>(read - start).count());
        scans.push_back(std::chrono::duration<double, std::milli>(scanned - read).count());
    }
    const double scan = lf_median(scans), read = lf_median(reads);
    state.counters["scan_ms"] = scan;
    state.counters["plain_read_ms"] = read;
    state.counters["ratio"] = read > 0 ? scan / read : 0;
}
BENCHMARK(BM_ScanVsPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(11);

// The folder search alone (workers and records, no reports, sort or file).
void BM_FolderSearch(benchmark::State& state) {
    const fs::path lib = lf_folder().root / "lib";
    const double cpuStart = lf_processCpuMs();
    for (auto _ : state) {
        gf_resetLiveryScanState();
        scannedLiveries.clear();
        lf_scanLiveryFolderTree(1, lib);
    }
    lf_countCpu(state, cpuStart);
    scannedLiveries.clear();
}
BENCHMARK(BM_FolderSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
