// One tick of a live aircraft's motion (LiveAc::integrate): on a straight air leg (additions of
// the leg's steps), on a ground curve (the curve's point and direction, and a turn toward it) and
// on a straight ground leg turning toward a heading. Nanoseconds per call.
#include <benchmark/benchmark.h>

#include "traffic/aircraft_records.h"

namespace {

using namespace zeb;

LiveAc lf_aircraft(MotionState state, bool onGround) {
    AcProfile p;
    p.type = "B738";
    p.callsign = "BEN1";
    p.hexid = 20001;
    p.setLiveConstants();
    PosReport r;
    r.lat = 50;
    r.lon = 8;
    LiveAc a(r, std::move(p), 0);
    a.simState = SimState::InSim;
    a.motionState = state;
    a.onGround = onGround;
    a.lat = 50;
    a.lon = 8;
    a.altitude = onGround ? 0 : 12000;
    a.heading = pi / 2;
    return a;
}

void BM_IntegrateStraightAirLeg(benchmark::State& state) {
    LiveAc a = lf_aircraft(MotionState::Airborne, false);
    a.stepLat = 1e-12;
    a.stepLon = 1e-12;
    a.stepHeading = 1e-12;
    a.stepPitch = 1e-12;
    a.stepBank = 1e-12;
    a.stepAlt = 1e-9;
    for (auto _ : state) {
        a.integrate();
        benchmark::DoNotOptimize(a.lat);
        benchmark::DoNotOptimize(a.heading);
    }
}
BENCHMARK(BM_IntegrateStraightAirLeg);

void BM_IntegrateGroundCurve(benchmark::State& state) {
    LiveAc a = lf_aircraft(MotionState::Taxi, true);
    a.curve = {50, 8, 0, 30, 30, 1, 0, 30};
    a.curveStep = 1e-3;
    for (auto _ : state) {
        if (a.curveT > 0.99)
            a.curveT = 0;
        a.integrate();
        benchmark::DoNotOptimize(a.lat);
        benchmark::DoNotOptimize(a.heading);
    }
}
BENCHMARK(BM_IntegrateGroundCurve);

void BM_IntegrateGroundTurn(benchmark::State& state) {
    LiveAc a = lf_aircraft(MotionState::Taxi, true);
    a.turning = true;
    a.stepLat = 1e-12;
    a.targetHeading = a.heading + pi * 0.99;
    a.turnRate = 1e-9;
    for (auto _ : state) {
        a.integrate();
        benchmark::DoNotOptimize(a.lat);
        benchmark::DoNotOptimize(a.heading);
    }
}
BENCHMARK(BM_IntegrateGroundTurn);

}  // namespace
