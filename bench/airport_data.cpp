// The airport data's two reads that hold something up: the start-up read of the airport table
// (44,000 rows) and the load of a park airport, which stalls the main loop: a park file of 1,000
// (or 4,000) stands with 20 options each and its learned file, neighbours included. Each has a
// baseline that only parses the same bytes with pugixml; the goal is at most 4 times the
// baseline. The park file reader reads a large file on up to four threads, the baseline on one:
// the CPU time of every benchmark here is that of all threads of the process. The "...VsParse"
// runs take the read and its baseline in turns within one loop, so that both meet the allocator
// and the machine's load in the same state, and report the medians of both, real and all
// threads' CPU time, and their ratios.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <pugixml.hpp>

#include "airportdata/airport_table.h"
#include "airportdata/apf_reader.h"
#include "airportdata/apf_writer.h"
#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "bench_turns.h"

namespace fs = std::filesystem;

namespace {

constexpr char meta[] =
    "<?xml version=\"1.0\"?>\n<meta>\n\t<info name=\"author\" value=\"Dorvantine\" />\n\t<info name=\"version\" "
    "value=\"10.9.8\" />\n\t<info name=\"date\" value=\"Dec  1, 2026\" />\n</meta>\n";

// Freed blocks stay in the heap for the next iteration, however large: otherwise every block of
// a few hundred KB or more (the file buffers, the documents' pages, the tables) is mapped afresh
// and its pages faulted in each time, which in a loop of one side alone costs up to three times
// the parse itself, and how much depends on the threshold that earlier benchmarks' frees have
// raised.
[[maybe_unused]] const bool heapKept =
    mallopt(M_MMAP_THRESHOLD, 256 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;

// A folder of its own for the generated files, made the working directory once and removed at the
// end.
void lf_enterBenchFolder() {
    static const bool entered = [] {
        static std::string pattern = (fs::temp_directory_path() / "dvtn_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        fs::current_path(pattern);
        std::atexit([] {
            std::error_code ignored;
            fs::current_path(fs::path(pattern).parent_path(), ignored);
            fs::remove_all(pattern, ignored);
        });
        fs::create_directories("input");
        fs::create_directories("airports/my_thirdparty");
        fs::create_directories("airports/learned/thirdparty/Bench");
        return true;
    }();
    (void)entered;
}

void lf_write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

const fs::path& lf_airportTable() {
    static const fs::path file = [] {
        lf_enterBenchFolder();
        std::string text = "<?xml version=\"1.0\"?>\n<airports>\n";
        for (int i = 0; i < 44000; ++i) {
            const char code[5] = {static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26 % 26),
                                  static_cast<char>('A' + i / 676 % 26), static_cast<char>('0' + i / 17576), 0};
            text += fmt::format("\t<airport code=\"{}\" alt=\"{}\" lat=\"{:.6f}\" lon=\"{:.6f}\" iata=\"{}\" />\n",
                                code, i % 5000, -80 + (i * 0.0037) - 160 * static_cast<int>(i * 0.0037 / 160),
                                -179 + i * 0.0081 - 358 * static_cast<int>(i * 0.0081 / 358), i % 3 ? "" : "XYZ");
        }
        text += "</airports>\n";
        const fs::path path = "input/airports_msfs.xml";
        lf_write(path, text);
        return path;
    }();
    return file;
}

// The park file and the learned file of an airport of n stands: rows of 40 stands 50 m apart
// (each overlaps its row neighbours), 20 options a stand; the learned file changes every tenth
// radius and adds two options to every stand.
std::string lf_parkFiles(int n) {
    lf_enterBenchFolder();
    const std::string path = fmt::format("airports/my_thirdparty/B{:03}.xml", n / 100);
    std::string full = std::string(meta) +
                       "<parameters>\n\t<parameter name=\"airport_name\" value=\"Bench\" />\n\t<parameter "
                       "name=\"publisher\" value=\"Bench\" />\n\t<parameter name=\"altitude\" value=\"364\" />\n"
                       "</parameters>\n<parkpositions>\n";
    std::string learned = std::string(meta) +
                          "<parameters>\n\t<parameter name=\"airport_name\" value=\"Bench\" />\n\t<parameter "
                          "name=\"publisher\" value=\"Bench\" />\n\t<parameter name=\"WEEK\" value=\"true\" />\n"
                          "</parameters>\n<parkpositions>\n";
    const char* const types[] = {"A320", "B738", "A20N", "B77W", "E190"};
    const char* const airlines[] = {"DLH", "KLM", "BAW", "AFR", "UAE", "SWR"};
    for (int s = 0; s < n; ++s) {
        const double lat = 50.0 + (s / 40) * 80.0 / 1852 / 60;
        const double lon = 8.5 + (s % 40) * 50.0 / 1852 / 60 / 0.6427876;
        full += fmt::format(
            "\t<parkpos id=\"S{}\" latitude=\"{:.6f}\" longitude=\"{:.6f}\" heading=\"{:.1f}\" radius=\"30.0\" "
            "cargo=\"{}\" ramp=\"false\">\n",
            s, lat, lon, (s * 7) % 360 * 1.0, s % 10 == 0 ? "true" : "false");
        for (int k = 0; k < 20; ++k) {
            const int first = (s + k * 5) % 42;
            full += fmt::format(
                "\t\t<opt reg=\"\" airl=\"{}\" type=\"{}\" {}day=\"{}\" hh=\"{},{},{},{},{},{}\" cs=\"{}{}\" />\n",
                airlines[(s + k) % 6], types[k % 5], k % 4 == 0 ? "soft=\"true\" " : "", k % 7 + 1, first, first + 1,
                first + 2, first + 3, first + 4, first + 5, airlines[(s + k) % 6], 100 + k);
        }
        full += "\t</parkpos>\n";
        learned +=
            fmt::format("\t<parkpos id=\"S{}\"{}>\n", s, s % 10 == 0 ? " radius_change=\"true\" radius=\"36.0\"" : "");
        for (int k = 0; k < 2; ++k)
            learned +=
                fmt::format("\t\t<opt reg=\"\" airl=\"EZY\" type=\"A319\" day=\"{}\" hh=\"{},{}\" cs=\"EZY{}\" />\n",
                            k + 1, 46, 47, s);
        learned += "\t</parkpos>\n";
    }
    full += "</parkpositions>\n";
    learned += "</parkpositions>\n";
    lf_write(path, full);
    lf_write(fmt::format("airports/learned/thirdparty/Bench/B{:03}.xml", n / 100), learned);
    return path;
}

enum Side { parseSide, readSide };

// The medians of the read and of its baseline, real and CPU time in milliseconds, and their
// ratios.
void lf_reportPair(benchmark::State& state, const zeb::bench::TurnTimes& turns) {
    turns.count(state);
    turns.countRatio(state, "ratio", readSide, parseSide);
}

void BM_AirportTableRead(benchmark::State& state) {
    lf_airportTable();
    for (auto _ : state) {
        zeb::airportTableRead = false;
        benchmark::DoNotOptimize(zeb::gf_readAirports());
    }
    state.counters["rows"] = static_cast<double>(zeb::airportTable.size());
}

void BM_AirportTableParseOnly(benchmark::State& state) {
    const fs::path& file = lf_airportTable();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(file.c_str()));
    }
}

// One load of the park airport from an empty stand list; false when it fails.
bool lf_loadParkAirport(const std::string& path) {
    {
        std::lock_guard lock(zeb::standListMutex);
        zeb::standList.clear();
    }
    zeb::ApfHeader header;
    zeb::QualityFactors factors;
    return zeb::gf_readApf(path, header, factors).empty();
}

void BM_ParkAirportLoad(benchmark::State& state) {
    const std::string path = lf_parkFiles(static_cast<int>(state.range(0)));
    zeb::parkAirport.code = "BNCH";
    for (auto _ : state) {
        if (!lf_loadParkAirport(path))
            state.SkipWithError("the park file did not load");
    }
    std::size_t options = 0, neighbours = 0;
    for (const zeb::Stand& s : zeb::standList) {
        options += s.options.size();
        neighbours += s.neighbours.size();
    }
    state.counters["stands"] = static_cast<double>(zeb::standList.size());
    state.counters["options"] = static_cast<double>(options);
    state.counters["neighbours"] = static_cast<double>(neighbours);
}

void BM_ParkAirportParseOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = lf_parkFiles(n);
    const std::string learned = fmt::format("airports/learned/thirdparty/Bench/B{:03}.xml", n / 100);
    for (auto _ : state) {
        pugi::xml_document full, extra;
        benchmark::DoNotOptimize(full.load_file(path.c_str()));
        benchmark::DoNotOptimize(extra.load_file(learned.c_str()));
    }
}

void BM_AirportTableReadVsParse(benchmark::State& state) {
    const fs::path& file = lf_airportTable();
    zeb::bench::TurnTimes turns({"parse", "read"});
    for (auto _ : state) {
        turns.take(parseSide, [&] {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_file(file.c_str()));
        });
        turns.take(readSide, [&] {
            zeb::airportTableRead = false;
            benchmark::DoNotOptimize(zeb::gf_readAirports());
        });
    }
    lf_reportPair(state, turns);
}

void BM_ParkAirportLoadVsParse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = lf_parkFiles(n);
    const std::string learned = fmt::format("airports/learned/thirdparty/Bench/B{:03}.xml", n / 100);
    zeb::parkAirport.code = "BNCH";
    zeb::bench::TurnTimes turns({"parse", "read"});
    for (auto _ : state) {
        turns.take(parseSide, [&] {
            pugi::xml_document full, extra;
            benchmark::DoNotOptimize(full.load_file(path.c_str()));
            benchmark::DoNotOptimize(extra.load_file(learned.c_str()));
        });
        turns.take(readSide, [&] {
            if (!lf_loadParkAirport(path))
                state.SkipWithError("the park file did not load");
        });
    }
    lf_reportPair(state, turns);
}

// An airport as the add-on scan generates it: n stands with the scan's names, positions of six
// decimals, headings of all sorts, a few helipads and cargo stands.
zeb::ApfData lf_generatedAirport(int n) {
    zeb::ApfData d;
    d.icao = "BNCH";
    d.airportName = "Bench International";
    d.bglPath = "/Community/bench-airport/scenery/bench.bgl";
    d.publisher = "unknown";
    d.manufacturer = "Bench";
    d.creator = "Bench & Co";
    d.altitude = 364;
    const char* const prefixes[] = {"GATE_A ", "GATE_B ", "PARKING ", "CARGO "};
    for (int s = 0; s < n; ++s) {
        const zeb::StandPose pose{50.0 + (s / 40) * 80.0 / 1852 / 60 + s * 1.37e-7,
                                  8.5 + (s % 40) * 50.0 / 1852 / 60 / 0.6427876 - s * 2.1e-7, 0.001 + s * 0.0123};
        d.stands.emplace_back(prefixes[s % 4] + std::to_string(s), std::vector<zeb::ParkPosOption>{}, pose,
                              18.0 + (s % 50) * 0.7, s % 4 == 3, s % 3 != 0, s % 97 == 0);
    }
    return d;
}

// The text of a generated park file of n stands (mode 1), composed into a buffer kept from one
// run to the next, as the writer keeps it; no file is written.
void BM_ComposeGeneratedParkFile(benchmark::State& state) {
    const zeb::ApfData d = lf_generatedAirport(static_cast<int>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        text.clear();
        zeb::gf_appendApfText(d, 1, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["ns_per_stand"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// In milliseconds of real time, the CPU time that of all threads of the process.
void lf_allThreads(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

}  // namespace

BENCHMARK(BM_ComposeGeneratedParkFile)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AirportTableRead)->Apply(lf_allThreads);
BENCHMARK(BM_AirportTableParseOnly)->Apply(lf_allThreads);
BENCHMARK(BM_ParkAirportLoad)->Arg(1000)->Arg(4000)->Apply(lf_allThreads);
BENCHMARK(BM_ParkAirportParseOnly)->Arg(1000)->Arg(4000)->Apply(lf_allThreads);
BENCHMARK(BM_AirportTableReadVsParse)->Apply(lf_allThreads);
BENCHMARK(BM_ParkAirportLoadVsParse)->Arg(1000)->Arg(4000)->Apply(lf_allThreads);
