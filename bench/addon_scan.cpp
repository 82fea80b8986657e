// The add-on airport scan of a generated Community folder (200 packages, 2,000 scenery files,
// one in ten with an airport of 200 to 1,000 parkings, the others 64 KB without an airport
// section), warm cache: the whole scan (walk, pre-tests, tasks, publisher detection, park files
// written) against merely reading, with as many threads, the bytes it must read (airport files
// whole, header and section table of the others). The goal is at most 1.5 times the baseline.
#include "airportdata/addon_scan.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "airportdata/scan_log.h"
#include "base/config_params.h"
#include "base/folders.h"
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

const Tree& tree() {
    static const Tree made = [] {
        Tree t;
        // In memory where there is /dev/shm: every park file save is flushed to the disk, which
        // would measure the disk rather than the scan.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path root = base / "dvtn-bench-addon-scan";
        fs::remove_all(root);
        fs::create_directories(root);
        fs::current_path(root);
        for (const fs::path& f : {zeb::outputInfoFolder(), zeb::myThirdpartyFolder(), zeb::myParvolanFolder()})
            fs::create_directories(f);
        fs::create_directories("server");
        zeb::DOWNLOAD_SERVER.value = "file://" + (root / "server").string() + "/";
        zeb::MSFS_2020.value = false;
        t.community = root / "Community";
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
                const std::string icao{static_cast<char>('A' + n / 10 % 26), static_cast<char>('A' + n / 260), 'X',
                                       'X'};
                bytes = bglAirportFile({{icao, {}, 1000, {bglParkingRecord(list)}, {}}});
                t.airportFiles.push_back(file);
            } else {
                bytes = filler;
                t.otherFiles.push_back(file);
            }
            std::ofstream(file, std::ios::binary) << bytes;
        }
        return t;
    }();
    return made;
}

void BM_ReadTheBytesTheScanNeeds(benchmark::State& state) {
    const Tree& t = tree();
    const double cpuStart = lf_processCpuMs();
    for (auto _ : state) {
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
    state.counters["all_threads_cpu_ms"] = (lf_processCpuMs() - cpuStart) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadTheBytesTheScanNeeds)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeScan(benchmark::State& state) {
    const Tree& t = tree();
    zeb::workerLimit = threads;
    const double cpuStart = lf_processCpuMs();
    for (auto _ : state) {
        zeb::lf_scanAirportRoots({t.community});
        zeb::gf_clearScanLog();
    }
    state.counters["all_threads_cpu_ms"] = (lf_processCpuMs() - cpuStart) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeScan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
