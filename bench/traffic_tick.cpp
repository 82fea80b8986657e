// The traffic manager's 10 ms tick over whole 100-tick cycles with n live aircraft in mixed
// states (buffered, queued, being configured, parked, taxiing, airborne). The link's part is
// played in-process: each cycle brings a range reply (ground data for every aircraft in the
// simulator), one removal, one creation and the user's position, and the queues to the link are
// emptied as its frame pump would. Also the tick as the real loop meets it, with cold caches and
// a steady mix (BM_TrafficTickPaced), and the heap one live aircraft holds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/config_params.h"
#include "feed/traffic_reader.h"
#include "simlink/sim_queues.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/taxi_grid.h"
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

int lf_kindOf(std::uint32_t hexid);

// The CPU time of this thread in microseconds: a tick's worst case on a busy machine, where the
// wall clock also counts the time other programs held the core.
double lf_threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

// A live aircraft's profile: callsign and registration numbered, a livery already chosen.
AcProfile lf_profile(const char* callsign, const char* registration, std::uint32_t hexidBase, std::uint32_t i) {
    AcProfile p;
    p.type = "B738";
    p.callsign = callsign + std::to_string(i);
    p.registration = registration + std::to_string(i);
    p.opr = "DLH";
    p.liveryTitle = "Bench Livery";
    p.hexid = hexidBase + i;
    p.setLiveConstants();
    return p;
}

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
    AcProfile p = lf_profile("BEN", "D-B", 20000, i);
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

// The tick after a fill, where every aircraft takes its first step at once (the program creates
// one aircraft at a time), is counted apart from the worst of the others (first_tick_*).
void BM_TrafficTick(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    MAX_LIVE.value = -1;
    lf_fill(n);
    bool afterFill = true;
    std::uint32_t cycle = 0;
    double worstUs = 0, worstCpuUs = 0, firstUs = 0, firstCpuUs = 0, totalUs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (liveAcs.size() < n * 9 / 10) {
            lf_fill(n);
            afterFill = true;
        }
        lf_playLink(n, cycle++);
        state.ResumeTiming();
        for (int t = 0; t < 100; ++t) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = lf_threadCpuUs();
            gf_updateAI();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            const double cpuUs = lf_threadCpuUs() - cpuStart;
            if (afterFill) {
                firstUs = us;
                firstCpuUs = cpuUs;
                afterFill = false;
            } else {
                worstUs = std::max(worstUs, us);
                worstCpuUs = std::max(worstCpuUs, cpuUs);
            }
            totalUs += us;
        }
    }
    const double ticks = static_cast<double>(state.iterations()) * 100;
    state.counters["tick_us"] = totalUs / ticks;
    state.counters["worst_tick_us"] = worstUs;
    state.counters["worst_tick_cpu_us"] = worstCpuUs;
    state.counters["first_tick_us"] = firstUs;
    state.counters["first_tick_cpu_us"] = firstCpuUs;
    state.counters["per_aircraft_ns"] = totalUs * 1000 / (ticks * n);
}
BENCHMARK(BM_TrafficTick)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The checks at the ends of taxi tracks in one pass of the tick's loop over 1,000 aircraft, the
// loop's own work left out but for a small move of each record in its turn: the first `holders`
// straight-taxiing aircraft (kind 5 above, one in eight) reach the ends of their tracks, with
// half spans of 18 m (about 7 m apart in a line, so each has a dozen aircraft within reach).
// With inWay the other taxiing kinds are beside them, and each check finds one of them; without,
// those are parked and no check finds anyone (each walk reads every record). Grid 0 looks
// through the list for every check, as the holding check did before its grid; grid 1 is the
// holding check as the tick runs it.
void BM_HoldChecks(benchmark::State& state) {
    const auto holders = static_cast<std::uint32_t>(state.range(0));
    const bool inWay = state.range(1) != 0;
    const bool grid = state.range(2) != 0;
    constexpr std::uint32_t n = 1000;
    lf_fill(n);
    for (LiveAc& a : liveAcs) {
        a.halfSpan = 0.0097;
        if (!inWay && (lf_kindOf(a.hexid) == 3 || lf_kindOf(a.hexid) == 4))
            a.motionState = MotionState::Parked;
    }
    std::int64_t found = 0;
    double step = 1e-9;
    for (auto _ : state) {
        std::optional<TaxiGridPass> pass;
        if (grid)
            pass.emplace();
        std::uint32_t checks = 0;
        for (LiveAc& a : liveAcs) {
            a.lon += step;
            if (lf_kindOf(a.hexid) == 5 && checks < holders) {
                ++checks;
                found += gf_taxiingInTheWay(a) ? 1 : 0;
            }
        }
        step = -step;
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations() * holders);
    state.counters["per_check"] = benchmark::Counter(static_cast<double>(state.iterations() * holders),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HoldChecks)
    ->ArgsProduct({{1, 2, 8, 125}, {0, 1}, {0, 1}})
    ->ArgNames({"holders", "inWay", "grid"})
    ->Unit(benchmark::kMicrosecond);

// The tick as the real loop meets it. The loop sleeps about 10 ms between ticks, and meanwhile
// the link's thread, the readers and the machine's other work take the caches; here a pass that
// writes one word of every line of a buffer twice the size of the last-level cache (32 MiB on
// the machine measured) comes before each timed tick instead, so every record starts in main
// memory (pace 0). Pace 1 sleeps 10 ms instead, as the loop does; pace 2 runs the same ticks back
// to back, with warm caches, for comparison. The mix of states stays
// steady: kinds by i % 8 are 0 buffered before its lead time, 1 queued, 2 parked, 3 taxiing along
// a track with a corner every four reports (ground curves and turns), 4 taxiing straight, 5 and
// 7 airborne straight, 6 airborne along a zigzag; the tracks of kinds 3 to 7 are topped up as
// they run short, feed records for them arrive at 200 a second (two per tick) through the
// traffic queue, and once a second one aircraft in the simulator is removed and a new one of its
// kind arrives, to be spawned, created and configured. All of that is done between the timed
// ticks, before the cold pass.
class ColdCaches {
  public:
    void pass() {
        for (std::size_t i = 0; i < buffer_.size(); i += 64 / sizeof(std::uint64_t))
            buffer_[i] += 1;
        benchmark::ClobberMemory();
    }

  private:
    std::vector<std::uint64_t> buffer_ = std::vector<std::uint64_t>(64u << 20 >> 3);
};

constexpr double kTaxiStepDeg = 2e-4;  // a ground report a second, about 25 kt
constexpr double kAirStepDeg = 1.5e-3;

int lf_kindOf(std::uint32_t hexid) {
    return static_cast<int>((hexid - 20000) % 8);
}

// The report after r on the track of its kind (k counts the reports of the track).
PosReport lf_nextReport(const PosReport& r, int kind, std::uint32_t k) {
    PosReport n = r;
    n.stopped = false;
    n.dueTick = gf_tickAdd(r.dueTick, 100);
    if (kind == 3 && (k / 4) % 2 == 1) {
        n.lat += kTaxiStepDeg;
        n.track = 0;
    } else {
        n.lon += r.airborne ? kAirStepDeg : kTaxiStepDeg;
        n.track = 90;
    }
    if (kind == 6)
        n.lat = 50.0 + ((k % 4) < 2 ? 2e-3 : -2e-3);
    return n;
}

// An aircraft of its kind; with arriving, a new one that is still to be spawned.
LiveAc lf_pacedAircraft(std::uint32_t i, bool arriving) {
    AcProfile p = lf_profile("PAC", "D-P", 20000, i);
    const int kind = static_cast<int>(i % 8);
    const bool airborne = kind >= 5 || kind == 0;
    const std::int32_t now = aiTick.load();
    PosReport first;
    first.lat = 50.0;
    first.lon = 8.0 + (i % 1000) * 3e-3;
    first.altitude = airborne ? 12000 : 0;
    first.airborne = airborne;
    first.groundSpeed = airborne ? 300 : 25;
    first.tas = first.groundSpeed;
    first.track = 90;
    first.dueTick = kind <= 2 ? kFar : gf_tickAdd(now, arriving ? 100 : 1);
    LiveAc a(first, std::move(p), 1000.0);
    for (std::uint32_t k = 1; k < 30 && kind > 2; ++k)
        a.reports.push_back(lf_nextReport(a.reports.back(), kind, k));
    a.lat = first.lat;
    a.lon = first.lon;
    a.altitude = first.altitude;
    a.heading = pi / 2;
    a.onGround = !airborne;
    if (arriving)
        return a;
    if (kind == 1) {
        a.simState = SimState::CreateQueued;
    } else if (kind >= 2) {
        a.simState = SimState::InSim;
        a.objectId = 100 + i;
        a.motionState = kind == 2 ? MotionState::Parked : airborne ? MotionState::Airborne : MotionState::Taxi;
        if (kind == 2)
            a.reports.front().stopped = true;
    }
    return a;
}

class PacedTraffic {
  public:
    explicit PacedTraffic(std::uint32_t n) : n_(n), next_(n) {
        gf_resetTraffic();
        gf_reserveTrafficTables();
        {
            std::lock_guard lock(trafficQueueMutex);
            trafficQueue.clear();
        }
        liveAcs.clear();
        for (std::uint32_t i = 0; i < n; ++i)
            liveAcs.push_back(lf_pacedAircraft(i, false));
    }

    // Everything between two ticks: the link's share, the tracks topped up, the feed's records,
    // once a second an aircraft replaced.
    void between() {
        const std::int32_t t = aiTick.load();
        playLink(t);
        for (LiveAc& a : liveAcs) {
            const int kind = lf_kindOf(a.hexid);
            if (kind > 2 && a.simState != SimState::Removing && !a.reports.empty() && a.reports.size() < 10)
                while (a.reports.size() < 30)
                    a.reports.push_back(lf_nextReport(a.reports.back(), kind, track_[a.hexid]++));
        }
        feed(t);
        if (t % 100 == 0)
            replaceOne(t);
    }

  private:
    void playLink(std::int32_t t) {
        std::vector<std::uint32_t> removed;
        std::vector<AiCreateRequest> created;
        {
            std::lock_guard lock(simConnectMutex);
            clientEventQueue.clear();
            created.assign(createQueue.begin(), createQueue.end());
            createQueue.clear();
            removed.assign(removeQueue.begin(), removeQueue.end());
            removeQueue.clear();
            posBuffers.reader->clear();
        }
        std::lock_guard lock(simResultsMutex);
        for (const std::uint32_t id : removed)
            simResults.push_back({id, 0, 0, SimResultKind::ObjectRemoved, 0, 0});
        for (const AiCreateRequest& r : created)
            simResults.push_back({objectIds_++, r.hexid, 0, SimResultKind::LiveCreated, 0, 0});
        // The range reply: ground data of the low aircraft, every 20 ticks.
        if (t % 20 == 0)
            for (const LiveAc& a : liveAcs)
                if (a.simState == SimState::InSim && a.objectId != 0 && a.onGround)
                    simResults.push_back({a.objectId, 1, 0, SimResultKind::GroundData, 0, 0});
    }

    void feed(std::int32_t t) {
        std::vector<TrafficRecord> records;
        for (int k = 0; k < 2 && !liveAcs.empty(); ++k) {
            const LiveAc& a = liveAcs[(feedCount_++ * 7919) % liveAcs.size()];
            const int kind = lf_kindOf(a.hexid);
            if (kind <= 2 || a.reports.empty())
                continue;
            TrafficRecord r;
            r.type = a.type;
            r.callsign = a.callsign;
            r.registration = a.registration;
            r.hexid = a.hexid;
            r.timeStamp = a.lastStamp + 10;
            r.pos = lf_nextReport(a.reports.back(), kind, track_[a.hexid]++);
            r.pos.dueTick = gf_tickAdd(t, 3000);
            records.push_back(std::move(r));
        }
        std::lock_guard lock(trafficQueueMutex);
        for (TrafficRecord& r : records)
            trafficQueue.push_back(std::move(r));
    }

    void replaceOne(std::int32_t t) {
        for (std::size_t k = 0; k < liveAcs.size(); ++k) {
            LiveAc& a = liveAcs[(static_cast<std::size_t>(t) / 100 * 104729 + k) % liveAcs.size()];
            const int kind = lf_kindOf(a.hexid);
            if (kind <= 2 || a.simState != SimState::InSim)
                continue;
            a.removeFromSim();
            // A new aircraft of the same kind keeps the mix.
            const std::uint32_t i = next_ + static_cast<std::uint32_t>((kind - static_cast<int>(next_ % 8) + 8) % 8);
            next_ = i + 1;
            liveAcs.push_back(lf_pacedAircraft(i, true));
            return;
        }
    }

    std::uint32_t n_;
    std::uint32_t next_;
    std::uint32_t objectIds_ = 500000;
    std::uint64_t feedCount_ = 0;
    std::unordered_map<std::uint32_t, std::uint32_t> track_;
};

void BM_TrafficTickPaced(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const auto pace = state.range(1);
    MAX_LIVE.value = -1;
    PacedTraffic traffic(n);
    ColdCaches cold;
    for (int t = 0; t < 300; ++t) {  // the created ones through their 200 ticks, warm
        traffic.between();
        gf_updateAI();
    }
    std::vector<double> ticksUs, ticksCpuUs;
    for (auto _ : state) {
        traffic.between();
        if (pace == 0)
            cold.pass();
        else if (pace == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = lf_threadCpuUs();
        gf_updateAI();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        ticksCpuUs.push_back(lf_threadCpuUs() - cpuStart);
        state.SetIterationTime(took.count());
        ticksUs.push_back(took.count() * 1e6);
    }
    std::sort(ticksUs.begin(), ticksUs.end());
    std::sort(ticksCpuUs.begin(), ticksCpuUs.end());
    double total = 0;
    for (const double us : ticksUs)
        total += us;
    state.counters["tick_us"] = total / static_cast<double>(ticksUs.size());
    state.counters["p99_tick_us"] = ticksUs[ticksUs.size() * 99 / 100];
    state.counters["worst_tick_us"] = ticksUs.back();
    state.counters["p99_tick_cpu_us"] = ticksCpuUs[ticksCpuUs.size() * 99 / 100];
    state.counters["worst_tick_cpu_us"] = ticksCpuUs.back();
    state.counters["per_aircraft_ns"] = total * 1000 / (static_cast<double>(ticksUs.size()) * n);
    state.counters["aircraft"] = static_cast<double>(liveAcs.size());
}
BENCHMARK(BM_TrafficTickPaced)
    ->ArgsProduct({{300, 1000}, {0, 1, 2}})
    ->ArgNames({"", "pace"})
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A ramp: n aircraft appear through the feed (a record of each every 5 s, the first ones
// staggered over 5 s) while the simulator creates one every 50 ticks, so most of them wait
// buffered for their creation; the link is played as above. The whole ramp runs back to back
// until every aircraft is in the simulator, and its ticks are timed; callgrind gives the share
// of the buffered aircraft (LiveAc::updateBufferAc) in gf_updateAI.
void BM_TrafficRamp(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    MAX_LIVE.value = -1;
    double totalUs = 0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gf_resetTraffic();
        gf_reserveTrafficTables();
        liveAcs.clear();
        const std::int32_t start = aiTick.load();
        std::uint32_t objectIds = 600000;
        state.ResumeTiming();
        for (std::int32_t k = 0;; ++k) {
            const std::int32_t t = aiTick.load();
            for (std::uint32_t j = k % 500; j < n; j += 500) {
                PosReport pos;
                pos.lat = 50.0 + (j % 40) * 0.05;
                pos.lon = 8.0 + (j / 40) * 0.05 + k * 1.5e-5;
                pos.altitude = 12000;
                pos.airborne = true;
                pos.groundSpeed = pos.tas = 300;
                pos.track = 90;
                pos.dueTick = gf_tickAdd(t, 3000);
                if (k < 500) {  // its first record makes the aircraft, as the intake would
                    AcProfile p = lf_profile("RMP", "D-R", 30000, j);
                    liveAcs.emplace_back(pos, std::move(p), 1000.0 + k / 100.0);
                    continue;
                }
                TrafficRecord r;
                r.type = "B738";
                r.callsign = "RMP" + std::to_string(j);
                r.registration = "D-R" + std::to_string(j);
                r.hexid = 30000 + j;
                r.timeStamp = 1000.0 + k / 100.0;
                r.pos = pos;
                std::lock_guard lock(trafficQueueMutex);
                trafficQueue.push_back(std::move(r));
            }
            std::vector<AiCreateRequest> created;
            {
                std::lock_guard lock(simConnectMutex);
                clientEventQueue.clear();
                created.assign(createQueue.begin(), createQueue.end());
                createQueue.clear();
                removeQueue.clear();
                posBuffers.reader->clear();
            }
            {
                std::lock_guard lock(simResultsMutex);
                for (const AiCreateRequest& r : created)
                    simResults.push_back({objectIds++, r.hexid, 0, SimResultKind::LiveCreated, 0, 0});
            }
            const auto begin = std::chrono::steady_clock::now();
            gf_updateAI();
            totalUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
            ++ticks;
            const bool allIn = liveAcs.size() == n && std::all_of(liveAcs.begin(), liveAcs.end(), [](const LiveAc& a) {
                                   return a.simState == SimState::InSim;
                               });
            if (allIn || gf_tickDiff(aiTick.load(), start) > static_cast<std::int32_t>(100 * (n + 200)))
                break;
        }
    }
    state.counters["tick_us"] = totalUs / static_cast<double>(ticks);
    state.counters["ramp_ticks"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrafficRamp)->Arg(130)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor of the paced tick's memory traffic: after the same cold pass, one read of each of
// the two cache lines that the tick reads of every record (the states and the pose, the rest of
// the pose with the front report's copy), nothing computed. A moving aircraft reads one line
// more, and on the ground the profile's line.
void BM_ColdFloor(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    PacedTraffic traffic(n);
    ColdCaches cold;
    double totalUs = 0;
    for (auto _ : state) {
        cold.pass();
        const auto start = std::chrono::steady_clock::now();
        double sum = 0;
        for (const LiveAc& a : liveAcs)
            sum += a.lat + a.tas;
        benchmark::DoNotOptimize(sum);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        totalUs += took.count() * 1e6;
    }
    state.counters["per_aircraft_ns"] = totalUs * 1000 / (static_cast<double>(state.iterations()) * n);
}
BENCHMARK(BM_ColdFloor)->Arg(300)->Arg(1000)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
