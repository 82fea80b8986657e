// The main loop's cost and timing: one tick with the traffic manager's first version, one tick
// that carries a simulator second, and the real loop on the steady clock over 3,000 empty ticks
// (mean period, lateness of each tick against its deadline, the last tick against its grid point).
#include "shell/main_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/exit_restart.h"
#include "base/run_clock.h"
#include "shell/loop_clock.h"
#include "simlink/sim_connection.h"
#include "simlink/user_aircraft.h"
#include "traffic/traffic_reset.h"

namespace {

using namespace zeb;
using Clock = std::chrono::steady_clock;

void BM_WorkTick(benchmark::State& state) {
    gf_reserveTrafficTables();  // as at the start of a traffic run
    simRunning.store(true);
    exitingFlag.store(false);
    gf_resetMainLoopState();
    for (auto _ : state)
        benchmark::DoNotOptimize(lf_workDVTN());
}
BENCHMARK(BM_WorkTick);

void BM_WorkSecond(benchmark::State& state) {
    gf_reserveTrafficTables();
    simRunning.store(true);
    exitingFlag.store(false);
    gf_resetMainLoopState();
    std::uint32_t s = 0;
    for (auto _ : state) {
        // Every count of a day in turn, so the timed steps of every modulus are in the mean.
        secondCounter.store(s++ % 86399);
        oneSecondTick.store(true);
        benchmark::DoNotOptimize(lf_workDVTN());
    }
}
BENCHMARK(BM_WorkSecond);

// The steady clock, with the moment each sleep of the loop ended and its deadline.
class RecordingClock : public LoopClock {
  public:
    time_point now() override { return Clock::now(); }
    void sleepUntil(time_point t) override {
        std::this_thread::sleep_until(t);
        wakes.push_back(Clock::now());
        deadlines.push_back(t);
        if (wakes.size() == ticks)
            exitingFlag.store(true);
    }
    std::size_t ticks = 3000;
    std::vector<time_point> wakes, deadlines;
};

void BM_RealLoop3000Ticks(benchmark::State& state) {
    for (auto _ : state) {
        RecordingClock clock;
        clock.wakes.reserve(4000);
        clock.deadlines.reserve(4000);
        gf_setLoopClock(&clock);
        simRunning.store(false);  // empty ticks: the loop keeps only its own clock
        exitingFlag.store(false);
        gf_resetMainLoopState();
        mainLoop();
        gf_setLoopClock(nullptr);

        const std::size_t n = std::min(clock.ticks, clock.wakes.size());
        std::vector<double> lateMs;
        for (std::size_t i = 0; i < n; ++i)
            lateMs.push_back(std::chrono::duration<double, std::milli>(clock.wakes[i] - clock.deadlines[i]).count());
        std::sort(lateMs.begin(), lateMs.end());
        const double meanPeriodMs =
            std::chrono::duration<double, std::milli>(clock.wakes[n - 1] - clock.wakes[0]).count() / double(n - 1);
        const auto grid = clock.deadlines[0] + std::chrono::milliseconds(10) * (n - 1);
        state.counters["mean_period_ms"] = meanPeriodMs;
        state.counters["p99_late_ms"] = lateMs[n * 99 / 100];
        state.counters["max_late_ms"] = lateMs.back();
        state.counters["last_vs_grid_ms"] =
            std::chrono::duration<double, std::milli>(clock.wakes[n - 1] - grid).count();
    }
}
BENCHMARK(BM_RealLoop3000Ticks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
