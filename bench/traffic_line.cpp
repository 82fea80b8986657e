// The traffic reader's cost per datagram: splitting one aircraft line into its fields and
// turning it into a queued record (the traffic manager's queue is emptied as it fills, as the
// main loop does), and the same for a line that the range test drops.
#include <cstring>
#include <mutex>
#include <string>

#include <benchmark/benchmark.h>

#include "base/config_params.h"
#include "feed/traffic_reader.h"

namespace {

const std::string inRange =
    "RTTFC,3456789,50.05,8.57,5000,-800,1,249.0,220.0,DLH4AB,A320,D-AIZB,EDDM,EDDF,1766318400.5,X,"
    "3c6444,adsb_icao,5150,5000,240,200,0.35,5.0,246,249.5,250,10,A3,0,1013.2,-1,-1";
const std::string farAway =
    "RTTFC,3456790,40.64,-73.78,5000,-800,1,249.0,220.0,DAL1,A333,N801NW,KATL,KJFK,1766318400.5,X,"
    "a1b2c3,adsb_icao,5150,5000,240,200,0.35,5.0,246,249.5,250,10,A5,0,1013.2,-1,-1";

void lf_run(benchmark::State& state, const std::string& line) {
    zeb::lateralRangeNm = 40.0;
    zeb::trafficReader.referencePos.store({50.0333, 8.5706});
    zeb::acceptTrafficFlag = true;
    std::memcpy(zeb::trafficReader.buffer, line.data(), line.size());
    zeb::trafficReader.message = std::string_view(zeb::trafficReader.buffer, line.size());
    for (auto _ : state) {
        zeb::trafficReader.onMessage();
        std::lock_guard lock(zeb::trafficQueueMutex);
        zeb::trafficQueue.clear();
    }
}

void BM_TrafficLineQueued(benchmark::State& state) {
    lf_run(state, inRange);
}
void BM_TrafficLineOutOfRange(benchmark::State& state) {
    lf_run(state, farAway);
}

}  // namespace

BENCHMARK(BM_TrafficLineQueued);
BENCHMARK(BM_TrafficLineOutOfRange);
