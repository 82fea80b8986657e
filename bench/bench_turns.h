#pragma once
// What the benchmarks that set a piece of work against its baseline share: the CPU time of the
// whole process (every thread's, those already ended included), and the sides of a comparison
// taken in turns within each iteration, so that a load that comes and goes weighs on all sides
// alike, each side's real and CPU time reported as the median over the iterations.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <time.h>

namespace zeb::bench {

// Milliseconds of CPU time of all threads of the process so far.
inline double gf_processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double gf_median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The CPU time of all threads per iteration as the counter "all_threads_cpu_ms", from the
// process's CPU time before the loop.
inline void gf_countAllThreadsCpu(benchmark::State& state, double cpuBeforeMs) {
    state.counters["all_threads_cpu_ms"] =
        (gf_processCpuMs() - cpuBeforeMs) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// The benchmark's loop, each iteration one run of work, with the CPU time of all threads per
// iteration as the counter "all_threads_cpu_ms"; what the last run of work returned.
template <class Work>
auto gf_loopCountingCpu(benchmark::State& state, Work work) {
    const double cpuStart = gf_processCpuMs();
    decltype(work()) result{};
    for (auto _ : state) {
        result = work();
        benchmark::DoNotOptimize(result);
    }
    gf_countAllThreadsCpu(state, cpuStart);
    return result;
}

// The sides of one comparison, by name; every iteration times each side once.
class TurnTimes {
  public:
    explicit TurnTimes(std::vector<std::string> sides)
        : names_(std::move(sides)), wall_(names_.size()), cpu_(names_.size()) {}

    // Runs one side's work and keeps its real and CPU time.
    template <class Work>
    void take(std::size_t side, Work&& work) {
        const double cpuStart = gf_processCpuMs();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        cpu_[side].push_back(gf_processCpuMs() - cpuStart);
        wall_[side].push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }

    double wallMs(std::size_t side) const { return gf_median(wall_[side]); }
    double cpuMs(std::size_t side) const { return gf_median(cpu_[side]); }

    // The counters "<side>_ms" and "<side>_cpu_ms" of every side.
    void count(benchmark::State& state) const {
        for (std::size_t s = 0; s < names_.size(); ++s) {
            state.counters[names_[s] + "_ms"] = wallMs(s);
            state.counters[names_[s] + "_cpu_ms"] = cpuMs(s);
        }
    }

    // The counter name = side a's median over side b's, of the real times and, as name + "_cpu",
    // of the CPU times.
    void countRatio(benchmark::State& state, const std::string& name, std::size_t a, std::size_t b) const {
        state.counters[name] = lf_ratio(wallMs(a), wallMs(b));
        state.counters[name + "_cpu"] = lf_ratio(cpuMs(a), cpuMs(b));
    }

  private:
    static double lf_ratio(double a, double b) { return b > 0 ? a / b : 0; }

    std::vector<std::string> names_;
    std::vector<std::vector<double>> wall_;
    std::vector<std::vector<double>> cpu_;
};

}  // namespace zeb::bench
