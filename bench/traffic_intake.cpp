// The traffic intake at feed rates, with n live aircraft buffered (airborne, their reports due
// far ahead, so the tick neither spawns nor drives them):
// - the cost of one record: out of trafficQueue, past the thinning, into its aircraft's track,
//   ten records (one tick at 1,000 a second) per step; its floor is the same hand-over out of
//   the queue without the handling;
// - the whole 10 ms tick while 1,000 records a second arrive, against the same tick without them.
// Each aircraft's track is cut back to its newest report once it holds 100, as its flight would
// use them up.
#include "traffic/traffic_intake.h"

#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/config_params.h"
#include "feed/traffic_reader.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/traffic_reset.h"

namespace {

using namespace zeb;

constexpr std::int32_t kFar = 1 << 29;  // a due tick the benchmark never reaches
constexpr std::uint32_t kPerTick = 10;  // 1,000 records a second

PosReport lf_report(std::uint32_t i, int round) {
    PosReport r;
    r.lat = 50.0 + (i % 64) * 0.01;
    r.lon = 8.0 + (i / 64) * 0.01 + round * 0.0015;  // about 100 kt east, a report every 2 s
    r.altitude = 5000;
    r.airborne = true;
    r.groundSpeed = 100;
    r.tas = 100;
    r.track = 90;
    r.dueTick = kFar + round;
    return r;
}

// n buffered aircraft and, for each, the round of its next record.
class Fleet {
  public:
    explicit Fleet(std::uint32_t n) : rounds_(n, 1) {
        gf_resetTraffic();
        gf_reserveTrafficTables();
        MAX_LIVE.value = -1;
        for (std::uint32_t i = 0; i < n; ++i) {
            AcProfile p;
            p.type = "B738";
            p.callsign = "BEN" + std::to_string(i);
            p.registration = "D-B" + std::to_string(i);
            p.opr = "DLH";
            p.hexid = 20000 + i;
            p.setLiveConstants();
            liveAcs.emplace_back(lf_report(i, 0), std::move(p), 1000.0);
        }
        std::lock_guard lock(trafficQueueMutex);
        trafficQueue.clear();
    }
    // Queues the next records of the next aircraft in turn, as the reader thread does.
    void queue(std::uint32_t count) {
        fed_.clear();
        std::lock_guard lock(trafficQueueMutex);
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t i = next_;
            fed_.push_back(i);
            next_ = (next_ + 1) % rounds_.size();
            TrafficRecord r;
            r.hexid = 20000 + i;
            r.callsign = "BEN" + std::to_string(i);
            r.type = "B738";
            r.registration = "D-B" + std::to_string(i);
            r.timeStamp = 1000.0 + 2.0 * rounds_[i];
            r.pos = lf_report(i, rounds_[i]++);
            gf_queueTrafficRecord(std::move(r));
        }
    }
    // Cuts the tracks of the aircraft of the last records queued back to their newest report once
    // they hold 100.
    void trimTracks() {
        for (std::uint32_t i : fed_) {
            auto& reports = liveAcs[i].reports;
            if (reports.size() >= 100)
                reports.erase(reports.begin(), reports.end() - 1);
        }
    }

  private:
    std::vector<int> rounds_;
    std::vector<std::uint32_t> fed_;
    std::uint32_t next_ = 0;
};

void BM_IntakePerRecord(benchmark::State& state) {
    Fleet fleet(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        fleet.queue(kPerTick);
        lf_handleUdpMessages();
        fleet.trimTracks();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPerTick));
}
BENCHMARK(BM_IntakePerRecord)->Arg(100)->Arg(1000)->Arg(5000);

// The floor: the same records queued and taken out of the queue one by one under its mutex.
void BM_IntakeHandOffOnly(benchmark::State& state) {
    Fleet fleet(static_cast<std::uint32_t>(state.range(0)));
    TrafficRecord record;
    for (auto _ : state) {
        fleet.queue(kPerTick);
        for (std::uint32_t k = 0; k < kPerTick; ++k) {
            std::lock_guard lock(trafficQueueMutex);
            record = std::move(trafficQueue.front());
            trafficQueue.pop_front();
        }
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPerTick));
}
BENCHMARK(BM_IntakeHandOffOnly)->Arg(100)->Arg(1000)->Arg(5000);

// The tick with ten records arriving before it (range(1) = 1) or none (0).
void BM_TickWithFeed(benchmark::State& state) {
    Fleet fleet(static_cast<std::uint32_t>(state.range(0)));
    const std::uint32_t perTick = state.range(1) != 0 ? kPerTick : 0;
    for (auto _ : state) {
        fleet.queue(perTick);
        gf_updateAI();
        fleet.trimTracks();
    }
}
BENCHMARK(BM_TickWithFeed)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->ArgNames({"aircraft", "feed"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
