// The simulator link's share of the 10 ms tick: the main loop writes one pose per live aircraft
// and swaps the position buffers; at the next frame the pump sends them to the simulator.
#include "simlink/sim_queues.h"

#include <benchmark/benchmark.h>

#include "platform/sim/embedded_sim.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_link_internal.h"
#include "simlink/user_aircraft.h"

using namespace zeb;

// One tick of the main loop for n live aircraft: the poses and the swap.
static void BM_TickPositions(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    gf_initSimQueues();
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < n; ++i)
            gf_updateAircraft({50, 8, 0, 0, 0, 1000, 0, 0, 1000 + i});
        gf_swapPosBuffers();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TickPositions)->Arg(50)->Arg(300);

// One frame of the pump sending n poses to the embedded simulator.
static void BM_PumpPositions(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    EmbeddedSimConfig cfg;
    cfg.knownTitles = {"Airliner Blue"};
    cfg.recordCalls = false;  // as in the running program
    gf_embeddedSim().configure(cfg);
    SimHandle h = 0;
    gf_simOpen(h, "bench", 0);
    for (const char* v : {"Plane Latitude", "Plane Longitude"})
        gf_simAddToDataDefinition(h, 402, v, "degree", SimDataType::Float64);
    for (const char* v : {"Plane Pitch degrees", "Plane Bank degrees", "Plane Heading degrees true"})
        gf_simAddToDataDefinition(h, 402, v, "radians", SimDataType::Float64);
    gf_simAddToDataDefinition(h, 402, "Plane Altitude", "feet", SimDataType::Float64);
    gf_simAddToDataDefinition(h, 402, "Vertical Speed", "feet per second", SimDataType::Float64);
    gf_simAddToDataDefinition(h, 402, "Airspeed True", "knots", SimDataType::Float64);
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < n; ++i)
        gf_simAICreateNonATCAircraft(h, "Airliner Blue", "B1", SimInitPosition{}, 104);
    gf_embeddedSim().advance(100);
    for (const auto& o : gf_embeddedSim().aiObjects())
        ids.push_back(o.objectId);
    {
        std::lock_guard lock(simConnectMutex);
        simConnectHandle = h;
    }
    userObjectId = 1;
    gf_initSimQueues();
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto id : ids)
            gf_updateAircraft({50, 8, 0, 0, 0, 1000, 0, 0, id});
        gf_swapPosBuffers();
        state.ResumeTiming();
        gf_sendSimQueues();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PumpPositions)->Arg(50)->Arg(300);
