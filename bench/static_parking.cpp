// The static parking at a large airport: 500 stands (gates, ramps, cargo stands and helipads,
// neighbours found as the park file reader finds them), 14 options per stand over the week and
// 300 statics in the simulator. Goals: an initial planning (300 wanted, MAX_FIT 47) and an
// adjustment under 1 ms each; the uncached user-stand search, the arrival stand search and the
// stand choice under 10 us each.
#include "traffic/static_parking.h"

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/run_clock.h"
#include "models/model_database.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/stand_search.h"

namespace {

using namespace zeb;

constexpr int kStands = 500;
constexpr int kStatics = 300;
// Day 3, slot 20 of the 0 to 47 that the options' halfHours use. Each stand gets two options for
// that day (k = 2 and k = 9), and the statics' parkSlot values are drawn to end at this slot.
constexpr DaySlot kNow{3, 20};
const char* const kAirlines[] = {"DLH", "BAW", "AFR", "KLM", "UAL", "DAL", "EZY", "RYR", "SWR", "AUA",
                                 "IBE", "TAP", "SAS", "FIN", "LOT", "THY", "UAE", "QTR", "ETD", "ACA"};
const char* const kGateTypes[] = {"A320", "B738", "A321", "B77W", "A359", "E190"};
const char* const kCargoTypes[] = {"B77L", "B744"};
const char* const kHeliTypes[] = {"EC35", "H135"};

// Fills the global model tables, with half spans converted from metres to nautical miles. It runs
// only inside the first lf_airport call, so a benchmark must go through lf_load or lf_airport
// before it uses a model.
void lf_models() {
    largeModels = {"A320", "B738", "A321", "E190"};
    heavyModels = {"B77W", "A359", "B77L", "B744"};
    rotorcraftModels = {"EC35", "H135"};
    validModels = {"A320", "B738", "A321", "E190", "B77W", "A359", "B77L", "B744", "EC35", "H135"};
    halfWingspans = {{"A320", 17.9 * nmPerMetre}, {"B738", 17.9 * nmPerMetre}, {"A321", 17.9 * nmPerMetre},
                     {"E190", 14.3 * nmPerMetre}, {"B77W", 32.4 * nmPerMetre}, {"A359", 32.2 * nmPerMetre},
                     {"B77L", 32.4 * nmPerMetre}, {"B744", 32.3 * nmPerMetre}, {"EC35", 5.1 * nmPerMetre},
                     {"H135", 5.1 * nmPerMetre}};
}

struct Airport {
    std::vector<Stand> stands;
    std::vector<SimAc> statics;
};

// The generated airport, built once.
const Airport& lf_airport() {
    // The fixed seed makes the airport the same on every run. All draws come from one sequence, so
    // adding, removing or reordering an rng() call changes everything generated after it.
    static const Airport airport = [] {
        lf_models();
        std::mt19937 rng(42);
        Airport a;
        for (int i = 0; i < kStands; ++i) {
            // The kinds exclude each other, helipad first, then cargo, then ramp. Of 500 stands,
            // 10 are helipads, 40 cargo and 100 ramps, which leaves 350 gates.
            const bool heli = i % 50 == 49, cargo = !heli && i % 10 == 9, ramp = !heli && !cargo && i % 4 == 3;
            // Gates and ramps get 20 to 35. Only they draw a number here, because the conditional
            // skips rng() for the fixed sizes.
            const double radius = heli ? 10 : cargo ? 38 : 20 + static_cast<double>(rng() % 16);
            std::vector<ParkPosOption> options;
            for (int k = 0; k < 14; ++k) {
                ParkPosOption o;
                o.airline = kAirlines[rng() % 20];
                o.type = heli ? kHeliTypes[rng() % 2] : cargo ? kCargoTypes[rng() % 2] : kGateTypes[rng() % 6];
                o.callsign1 = fmt::format("{}{}", o.airline, rng() % 9000 + 100);
                if (rng() % 3)
                    o.callsign2 = fmt::format("{}{}", o.airline, rng() % 9000 + 100);
                if (rng() % 2)
                    o.registration = fmt::format("D-A{:03}", rng() % 900);
                // Days run from 1 to 7, and 14 options cover each of them twice.
                o.day = static_cast<std::uint32_t>(k % 7 + 1);
                const int first = static_cast<int>(rng() % 44);
                // Sets 2 to 7 consecutive half hours, cut off at the end of the day. With first =
                // 43 and the longest stay, 43 + 2 + 5 = 50 is capped to 48, so slots 43 to 47 are
                // set and the bitset index stays in range.
                for (int s = first; s < std::min(48, first + 2 + static_cast<int>(rng() % 6)); ++s)
                    o.halfHours.set(static_cast<std::size_t>(s));
                o.real = rng() % 5 ? 1 : 0;
                o.serial = k + 1;
                options.push_back(std::move(o));
            }
            // 25 rows of 20, 55 m apart: wide stands overlap their neighbours.
            const double lat = 50.0 + (i / 20) * 55.0 / 111120.0;
            // A degree of latitude is 111120 m (60 nautical miles), and 0.6427876 is the cosine of
            // 50 degrees, which shortens a degree of longitude to match. The 25 rows span only
            // 1320 m, so one cosine serves them all.
            const double lon = 8.0 + (i % 20) * 55.0 / (111120.0 * 0.6427876);
            a.stands.emplace_back(fmt::format("S{:03}", i), std::move(options), StandPose{lat, lon, 1.0}, radius, cargo,
                                  ramp, heli);
            a.stands.back().number = static_cast<std::uint32_t>(i + 1);
        }
        // Needs the complete list, so it runs after the loop. lf_load then copies stands that are
        // already prepared, and the search stays out of the timings.
        lf_findNeighbourStands(a.stands);
        for (int i = 0; i < kStatics; ++i) {
            // Multiplying before dividing spreads the statics over distinct stands: i = 0, 1, 2, 3
            // gives 0, 1, 3, 5, and i = 299 gives 498.
            const Stand& s = a.stands[static_cast<std::size_t>(i * kStands / kStatics)];
            // The option may be for any day, so a static often does not match what its stand
            // expects at kNow.
            const ParkPosOption& o = s.options[static_cast<std::size_t>(rng() % 14)];
            AcIdentity id;
            id.opr = o.airline;
            id.type = o.type;
            id.callsign = o.callsign1 + "*";
            id.callsign1 = o.callsign1;
            id.callsign2 = o.callsign2;
            id.registration = o.registration;
            AcProfile p(std::move(id));
            p.hexid = static_cast<std::uint32_t>(i + 1);
            a.statics.emplace_back(std::move(p), static_cast<std::int32_t>(s.number), s.pos(), s.heading, s.cargo);
            SimAc& st = a.statics.back();
            st.simState = SimState::InSim;
            st.objectId = static_cast<std::uint32_t>(100 + i);
            // Slots 0 to 20 of day 3, so no static has a slot later than kNow.
            st.parkSlot = {3, static_cast<std::int32_t>(rng() % 21)};
        }
        return a;
    }();
    return airport;
}

// Restores the shared traffic state from copies, leaving the generated airport untouched however
// much a benchmark changes its lists.
void lf_load(bool withStatics) {
    const Airport& a = lf_airport();
    {
        std::lock_guard lock(standListMutex);
        standList = a.stands;
        // Raised under the same lock as the copy, so a holder of the mutex never sees new stands
        // with the old version.
        ++standListVersion;
    }
    staticAcs = withStatics ? a.statics : std::vector<SimAc>{};
    staticPlan.clear();
    staticCreates.clear();
    removals.clear();
    liveAcs.clear();
}

// Sets the globals that the benchmarks share, so that each starts from the same settings whatever
// ran before it.
void lf_settings() {
    currentDaySlot.store(kNow);
    MAX_FIT.value = 47;
    CUSTOM_PARKING_PERCENTAGE.value = 60;  // 300 of 500
    CUSTOM_MAX_PARK.value = -1;
    PARK_SOFT.value = true;
    RANDOM.value = false;
    LOG.value = false;
    userAc = {};
    userOnGround.store(true);
}

void BM_InitialPlanning(benchmark::State& state) {
    lf_settings();
    for (auto _ : state) {
        // Planning changes the lists, so each iteration starts from a fresh load, and copying 500
        // stands with their options is kept out of the measured time.
        state.PauseTiming();
        lf_load(true);
        state.ResumeTiming();
        lf_initialStaticParking();
        benchmark::DoNotOptimize(staticPlan.size());
    }
    state.counters["planned"] = static_cast<double>(staticPlan.size());
}
BENCHMARK(BM_InitialPlanning)->Unit(benchmark::kMicrosecond);

void BM_Adjustment(benchmark::State& state) {
    lf_settings();
    std::size_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lf_load(true);
        state.ResumeTiming();
        gf_adjustParking();
        removed = staticRemovals.size();
        benchmark::DoNotOptimize(staticPlan.size());
    }
    state.counters["planned"] = static_cast<double>(staticPlan.size());
    state.counters["kept"] = static_cast<double>(keptStatics.size());
    state.counters["removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_Adjustment)->Unit(benchmark::kMicrosecond);

void BM_FindStandNearUncached(benchmark::State& state) {
    lf_settings();
    lf_load(false);
    const Airport& a = lf_airport();
    std::size_t i = 0;
    for (auto _ : state) {
        const Stand& s = a.stands[i++ % a.stands.size()];
        // The shift of up to 6e-6 degrees (about 0.7 m) varies the position between rounds: 500 is
        // not a multiple of 7, so a stand's next visit gets another offset.
        benchmark::DoNotOptimize(gf_findStandNear({s.latitude + 1e-6 * static_cast<double>(i % 7), s.longitude}));
    }
}
BENCHMARK(BM_FindStandNearUncached);

LiveAc lf_aircraft(const std::string& opr, const std::string& type) {
    AcIdentity id;
    id.opr = opr;
    id.type = type;
    id.callsign = opr + "123";
    LiveAc a;
    // Assigns only the profile part of the LiveAc; its other members keep their defaults.
    static_cast<AcProfile&>(a) = AcProfile(std::move(id));
    return a;
}

void BM_FindArrivalStand(benchmark::State& state) {
    lf_settings();
    lf_load(false);
    const Airport& a = lf_airport();
    const LiveAc ac = lf_aircraft("DLH", "A320");
    std::size_t i = 0;
    for (auto _ : state) {
        // 7 and 500 share no factor, so the steps 0, 7, 14 and so on reach every stand once in 500
        // calls, without visiting neighbours in sequence.
        const Stand& s = a.stands[(i++ * 7) % a.stands.size()];
        benchmark::DoNotOptimize(lf_findArrivalStand({s.latitude + 5e-5, s.longitude}, ac, 0.05, true));
    }
}
BENCHMARK(BM_FindArrivalStand);

// Asks the same question every time, with the stands loaded once and no statics present.
void BM_ChooseStand(benchmark::State& state) {
    lf_settings();
    lf_load(false);
    const LiveAc ac = lf_aircraft("DLH", "A320");
    for (auto _ : state)
        benchmark::DoNotOptimize(lf_chooseStand(kNow, ac, true));
}
BENCHMARK(BM_ChooseStand);

}  // namespace
