// The CPU the program spends with no traffic, per second of wall time, in all its threads: the
// simulator link against the embedded simulator running in real time at 30 frames per second, and
// the main loop's 10 ms ticks beside it. Each figure is the process's CPU time (every thread)
// over a window of wall time, with the context switches (wake-ups) per second:
//   - SimulatorFloor: the floor of the link's work, a client that waits for the same messages
//     and hands them to a procedure that does nothing: frames:0 the once-per-second reply with
//     its Frame event off (the link with nothing queued), frames:1 also a Frame event per frame;
//   - Link/waits:1: the link thread as it runs, waking for each message; it has turned its Frame
//     event off (nothing is queued) before the window starts;
//   - Link/waits:0: the same link against a simulator that cannot wake it, polled once a
//     millisecond;
//   - TickFloor: the floor of the main loop, a thread that sleeps to the same 10 ms grid under
//     the same timer resolution and does nothing;
//   - LoopAndLink: the main loop with the link, the simulator running a flight and no traffic.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; the load of the
// machine shows in every figure, so take the floors of the same run to compare.
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "base/config_params.h"
#include "base/exit_restart.h"
#include "platform/os/timer_resolution.h"
#include "platform/sim/embedded_sim.h"
#include "shell/main_loop.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_vocabulary.h"
#include "simlink/user_aircraft.h"

namespace {

using namespace zeb;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto window = 3000ms;

double lf_processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long lf_contextSwitches() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_nvcsw + r.ru_nivcsw;
}

// Sleeps through the window and reports the CPU of every thread of the process meanwhile.
void lf_measure(benchmark::State& state) {
    for (auto _ : state) {
        const auto w0 = Clock::now();
        const double c0 = lf_processCpuSeconds();
        const long s0 = lf_contextSwitches();
        std::this_thread::sleep_for(window);
        const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
        state.SetIterationTime(wall);
        state.counters["cpu_pct_of_core"] = 100.0 * (lf_processCpuSeconds() - c0) / wall;
        state.counters["wakeups_per_s"] = static_cast<double>(lf_contextSwitches() - s0) / wall;
    }
}

// The embedded simulator as the program meets it: real time, a running flight, no traffic.
void lf_realTimeSimulator(bool signals) {
    EmbeddedSimConfig cfg;
    cfg.steppedTime = false;
    cfg.recordCalls = false;
    cfg.frameRate = 30;
    cfg.signalsMessages = signals;
    cfg.user.latitude = 50.05;
    cfg.user.longitude = 8.56;
    cfg.user.onGround = true;
    gf_embeddedSim().configure(cfg);
}

bool lf_waitUntil(const std::atomic<bool>& flag) {
    const auto end = Clock::now() + 5s;
    while (!flag.load() && Clock::now() < end)
        std::this_thread::sleep_for(1ms);
    return flag.load();
}

// Starts the link and makes the once-per-second request of the wait for the simulator.
bool lf_startLink(bool signals) {
    MSFS_2020.value = true;
    exitingFlag = false;
    lf_realTimeSimulator(signals);
    gf_initSimQueues();
    gf_startSimClient();
    if (!lf_waitUntil(simConnected) || !lf_waitUntil(simRunning))
        return false;
    gf_requestUserOnGround();
    // With nothing queued the link turns its Frame event off after 30 frames.
    std::this_thread::sleep_for(1500ms);
    return true;
}

void lf_stopLink() {
    gf_requestSimClientStop();
    gf_joinSimClient();
    simConnected = false;
    simRunning = false;
}

void BM_SimulatorFloor(benchmark::State& state) {
    lf_realTimeSimulator(true);
    SimHandle h = 0;
    gf_simOpen(h, "floor", 0);
    gf_simSubscribeToSystemEvent(h, EVT_FRAME, "Frame");
    if (state.range(0) == 0)
        gf_simSetSystemEventState(h, EVT_FRAME, SimEventState::Off);
    gf_simAddToDataDefinition(h, DEF_ON_GROUND, "SIM ON GROUND", "Bool", SimDataType::Int64);
    gf_simRequestDataOnSimObject(h, REQ_USER_ON_GROUND, DEF_ON_GROUND, SIM_OBJECT_ID_USER, SimPeriod::Second);
    std::jthread client([h](std::stop_token stop) {
        while (!stop.stop_requested()) {
            gf_simCallDispatch(
                h, [](const SimRecv*, std::uint32_t, void*) {}, nullptr);
            gf_simWaitForMessage(h, 1000ms, stop);
        }
    });
    lf_measure(state);
    client.request_stop();
    client.join();
    gf_simClose(h);
}
BENCHMARK(BM_SimulatorFloor)
    ->ArgName("frames")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Link(benchmark::State& state) {
    if (!lf_startLink(state.range(0) != 0)) {
        state.SkipWithError("the link did not connect");
        lf_stopLink();
        return;
    }
    lf_measure(state);
    lf_stopLink();
}
BENCHMARK(BM_Link)->ArgName("waits")->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TickFloor(benchmark::State& state) {
    std::jthread ticker([](std::stop_token stop) {
        const os::TimerPeriod period(1);
        auto deadline = Clock::now() + 10ms;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_until(deadline);
            deadline += 10ms;
        }
    });
    lf_measure(state);
}
BENCHMARK(BM_TickFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoopAndLink(benchmark::State& state) {
    if (!lf_startLink(true)) {
        state.SkipWithError("the link did not connect");
        lf_stopLink();
        return;
    }
    gf_resetMainLoopState();
    std::thread loop([] { mainLoop(); });
    lf_measure(state);
    exitingFlag = true;  // the loop sees it within a second
    loop.join();
    lf_stopLink();
    exitingFlag = false;
}
BENCHMARK(BM_LoopAndLink)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
