// The livery scan of 10,000 aircraft.cfg files of about ten sections each (warm cache) beside two
// reads of the same files, each the same walk (on one thread, as the scan walks) and then every
// file read whole on as many threads as the scan has workers, nothing else: the plain read reads
// each into lines with the scan's reader, the byte read its bytes in one read call (the floor of
// the scan's reading). Most of either read is the walk. The scan (reports and LiveriesScanned.xml
// included) should take at most 1.5 times the plain read. BM_ScanVsPlainRead takes the walk, both
// reads and the scan in turns within one loop, so that a busy machine weighs on all alike, and
// reports the medians of each, real and all threads' CPU time, and the scan's ratios.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include "base/config_params.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"
#include "base/worker_slots.h"
#include "bench_turns.h"
#include "models/livery_scan_internal.h"
#include "models/model_database.h"
#include "platform/os/read_only_file.h"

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

const ScanFolder& lf_folder() {
    static const ScanFolder folder;
    return folder;
}

// The walk of the plain reads: every aircraft.cfg below lib, on this thread.
std::vector<fs::path> lf_findCfgFiles(const fs::path& lib) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(lib)) {
        if (e.is_regular_file() && gf_equalsUpper("AIRCRAFT", e.path().stem().string()))
            files.push_back(e.path());
    }
    return files;
}

// Runs read(file) for every file on as many threads as the scan has workers; the sum of what
// the reads return.
template <class Read>
std::size_t lf_readOnWorkers(const std::vector<fs::path>& files, Read read) {
    const int threads = std::max(1, workerLimit.load());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> total{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < threads; ++t) {
        readers.emplace_back([&] {
            for (std::size_t i = next++; i < files.size(); i = next++)
                total += read(files[i]);
        });
    }
    for (std::thread& r : readers)
        r.join();
    return total.load();
}

// The plain read: the walk, then every aircraft.cfg read whole into lines by the scan's reader.
std::size_t lf_plainRead(const fs::path& lib) {
    return lf_readOnWorkers(lf_findCfgFiles(lib), [](const fs::path& file) {
        std::vector<std::string> text;
        text.reserve(4048);
        gf_readTextLines(gf_detectBom(file), file, text);
        return text.size();
    });
}

// The byte read: the walk, then every aircraft.cfg read whole as bytes in one read call, into
// a buffer each thread keeps: the floor of the scan's file reading.
std::size_t lf_byteRead(const fs::path& lib) {
    return lf_readOnWorkers(lf_findCfgFiles(lib), [](const fs::path& file) -> std::size_t {
        thread_local std::vector<char> bytes;
        os::ReadOnlyFile in;
        if (in.open(file) != 0)
            return 0;
        const std::int64_t size = in.size();
        bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
        const std::int64_t n = in.read(bytes.data(), bytes.size());
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    });
}

void BM_PlainRead(benchmark::State& state) {
    const fs::path lib = lf_folder().root / "lib";
    bench::gf_loopCountingCpu(state, [&] { return lf_plainRead(lib); });
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ByteRead(benchmark::State& state) {
    const fs::path lib = lf_folder().root / "lib";
    bench::gf_loopCountingCpu(state, [&] { return lf_byteRead(lib); });
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(BM_ByteRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The walk of both reads alone.
void BM_Walk(benchmark::State& state) {
    const fs::path lib = lf_folder().root / "lib";
    bench::gf_loopCountingCpu(state, [&] { return lf_findCfgFiles(lib).size(); });
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Scan(benchmark::State& state) {
    const std::vector<std::string> folders = {(lf_folder().root / "lib").string()};
    bench::gf_loopCountingCpu(state, [&] { return lf_scanAllLiveryFolders(folders); });
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The walk, the plain read, the byte read and the scan in turns: the medians of each (real and
// all threads' CPU time, in milliseconds), and the scan's over either read's.
void BM_ScanVsPlainRead(benchmark::State& state) {
    const fs::path lib = lf_folder().root / "lib";
    const std::vector<std::string> folders = {lib.string()};
    enum Side { walk, plainRead, byteRead, scan };
    bench::TurnTimes turns({"walk", "plain_read", "byte_read", "scan"});
    for (auto _ : state) {
        turns.take(walk, [&] { benchmark::DoNotOptimize(lf_findCfgFiles(lib).size()); });
        turns.take(plainRead, [&] { benchmark::DoNotOptimize(lf_plainRead(lib)); });
        turns.take(byteRead, [&] { benchmark::DoNotOptimize(lf_byteRead(lib)); });
        turns.take(scan, [&] { benchmark::DoNotOptimize(lf_scanAllLiveryFolders(folders)); });
    }
    turns.count(state);
    turns.countRatio(state, "ratio", scan, plainRead);
    turns.countRatio(state, "ratio_vs_bytes", scan, byteRead);
}
BENCHMARK(BM_ScanVsPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(11);

// The folder search alone (workers and records, no reports, sort or file).
void BM_FolderSearch(benchmark::State& state) {
    const fs::path lib = lf_folder().root / "lib";
    const double cpuStart = bench::gf_processCpuMs();
    for (auto _ : state) {
        gf_resetLiveryScanState();
        scannedLiveries.clear();
        lf_scanLiveryFolderTree(1, lib);
    }
    bench::gf_countAllThreadsCpu(state, cpuStart);
    scannedLiveries.clear();
}
BENCHMARK(BM_FolderSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
