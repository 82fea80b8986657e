// The traffic manager's 10 ms tick over whole 100-tick cycles with n live aircraft in mixed
// states (buffered, queued, being configured, parked, taxiing, airborne). The link's part is
// played in-process: each cycle brings a range reply (ground data for every aircraft in the
// simulator), one removal, one creation and the user's position, and the queues to the link are
// emptied as its frame pump would. Also the heap one live aircraft holds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>

#include <benchmark/benchmark.h>

#include "base/config_params.h"
#include "simlink/sim_queues.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/traffic_reset.h"

namespace {

std::atomic<std::size_t> heapBytes{0};
std::atomic<bool> countHeap{false};

}  // namespace

// A counting allocator for the whole program: only the bytes asked for while countHeap is set.
void* operator new(std::size_t size) {
    if (countHeap.load(std::memory_order_relaxed))
        heapBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// These operators pair malloc with free themselves; the compiler, seeing a new-expression's
// pointer reach free once they are inlined, would warn of a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace zeb;

constexpr std::int32_t kFar = 1 << 29;  // a due tick the benchmark never reaches

PosReport lf_report(double lon, bool airborne, std::int32_t due) {
    PosReport r;
    r.lat = 50.0;
    r.lon = lon;
    r.altitude = airborne ? 12000 : 0;
    r.airborne = airborne;
    r.groundSpeed = airborne ? 300 : 15;
    r.tas = r.groundSpeed;
    r.track = 90;
    r.dueTick = due;
    return r;
}

// Kinds by i % 8: 0 buffered, 1 queued, 2 parked, 3 taxiing on a ground curve, 4 taxiing and
// turning toward a heading, 5 taxiing straight, 6 and 7 airborne (7 turning). A quarter of the
// aircraft follow curves or turn on the ground; the straight ones start a new leg every second.
LiveAc lf_aircraft(std::uint32_t i, int reports) {
    AcProfile p;
    p.type = "B738";
    p.callsign = "BEN" + std::to_string(i);
    p.registration = "D-B" + std::to_string(i);
    p.opr = "DLH";
    p.liveryTitle = "Bench Livery";
    p.hexid = 20000 + i;
    p.setLiveConstants();
    const int kind = static_cast<int>(i % 8);
    const bool airborne = kind >= 6 || kind == 0;
    const bool legs = kind >= 5;  // reports due one a second from now
    const std::int32_t now = aiTick.load();
    const double lon0 = 8.0 + i * 1e-4;
    LiveAc a(lf_report(lon0, airborne, legs ? now : kFar), std::move(p), 1000.0);
    const double step = airborne ? 1.5e-3 : 1e-4;  // 300 kt and 15 kt, about
    for (int k = 1; k < reports; ++k)
        a.reports.push_back(
            lf_report(lon0 + k * step, airborne, legs ? gf_tickAdd(now, 100 * k) : gf_tickAdd(kFar, k)));
    if (kind == 7)
        for (std::size_t k = 0; k < a.reports.size(); ++k)
            a.reports[k].lat += (k % 4 < 2 ? 1 : -1) * 2e-3;
    a.lat = 50.0;
    a.lon = lon0;
    a.heading = pi / 2;
    switch (kind) {
        case 0:  // buffered, its lead time far off
            break;
        case 1:  // queued, no object yet
            a.simState = SimState::CreateQueued;
            break;
        case 2:
            a.simState = SimState::InSim;
            a.motionState = MotionState::Parked;
            a.reports.resize(1);
            a.reports.front().stopped = true;
            break;
        case 3:  // a long corner: its point and direction every tick
            a.simState = SimState::InSim;
            a.motionState = MotionState::Taxi;
            a.curve = {50.0, lon0, 0, 30, 30, 1, 0, 30};
            a.curveStep = 1e-7;
            break;
        case 4:  // turning slowly toward a heading far round
            a.simState = SimState::InSim;
            a.motionState = MotionState::Taxi;
            a.turning = true;
            a.targetHeading = a.heading + pi * 0.99;
            a.turnRate = 1e-7;
            break;
        default:  // taxiing or airborne, leg by leg
            a.simState = SimState::InSim;
            a.motionState = airborne ? MotionState::Airborne : MotionState::Taxi;
            a.altitude = airborne ? 12000 : 0;
            break;
    }
    a.onGround = !airborne;
    if (a.simState == SimState::InSim)
        a.objectId = 100 + i;
    return a;
}

void lf_fill(std::uint32_t n) {
    gf_resetTraffic();
    gf_reserveTrafficTables();
    liveAcs.clear();
    for (std::uint32_t i = 0; i < n; ++i)
        liveAcs.push_back(lf_aircraft(i, 30));
}

// The link's share of one cycle: its queues emptied, its answers pushed.
void lf_playLink(std::uint32_t n, std::uint32_t cycle) {
    {
        std::lock_guard lock(simConnectMutex);
        clientEventQueue.clear();
        createQueue.clear();
        removeQueue.clear();
        posBuffers.reader->clear();
    }
    std::lock_guard lock(simResultsMutex);
    for (std::uint32_t i = 0; i < n; ++i)
        if (i % 8 >= 2)
            simResults.push_back({100 + i, 0, 0, SimResultKind::GroundData, 0, i % 8 >= 6 ? 9000.0 : 0.0});
    // One aircraft removed and one created per cycle; the removed one comes back as queued.
    simResults.push_back({100 + (cycle % n), 0, 0, SimResultKind::ObjectRemoved, 0, 0});
    simResults.push_back({5000 + cycle, 20000 + ((cycle + 1) % n), 0, SimResultKind::LiveCreated, 0, 0});
}

void BM_TrafficTick(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    MAX_LIVE.value = -1;
    lf_fill(n);
    std::uint32_t cycle = 0;
    double worstUs = 0, totalUs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (liveAcs.size() < n * 9 / 10)
            lf_fill(n);
        lf_playLink(n, cycle++);
        state.ResumeTiming();
        for (int t = 0; t < 100; ++t) {
            const auto start = std::chrono::steady_clock::now();
            gf_updateAI();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            worstUs = std::max(worstUs, us);
            totalUs += us;
        }
    }
    const double ticks = static_cast<double>(state.iterations()) * 100;
    state.counters["tick_us"] = totalUs / ticks;
    state.counters["worst_tick_us"] = worstUs;
    state.counters["per_aircraft_ns"] = totalUs * 1000 / (ticks * n);
}
BENCHMARK(BM_TrafficTick)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Heap bytes one live aircraft holds with a track of that many reports (30 s of a report a
// second, and the 200-report cap).
void BM_LiveAcHeap(benchmark::State& state) {
    const int reports = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<LiveAc> list;
        list.reserve(100);
        heapBytes.store(0);
        countHeap.store(true);
        for (std::uint32_t i = 0; i < 100; ++i)
            list.push_back(lf_aircraft(i * 8 + 5, reports));
        countHeap.store(false);
        bytes = heapBytes.load() / 100 + sizeof(LiveAc);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["bytes_per_aircraft"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LiveAcHeap)->Arg(30)->Arg(200)->Iterations(3);

}  // namespace
