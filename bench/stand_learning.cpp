// The stand-use learning on a 500-stand airport (each stand with a few options of its own
// aircraft through the week): a real recording that continues a sighting (two half-hours filled
// in), a real recording that makes a new option, and the soft learning of an aircraft whose track
// ends near the airport, with its stand choice. Also the 16-second park airport step in the air
// with 3,000 park airports while the user moves (the list sorted by distance every time).
#include "traffic/stand_learning.h"

#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "airportdata/airport_table.h"
#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_search.h"
#include "traffic/stand_services.h"

namespace {

using namespace zeb;

constexpr double originLat = 50.0, originLon = 8.5;
constexpr int kStands = 500;
const char* const airlines[] = {"DLH", "BAW", "AFR", "KLM", "UAE", "RYR"};
const char* const types[] = {"A320", "B738", "A321", "E190", "B77W", "A359"};

// 500 stands on a 25 x 20 grid 60 m apart, radii 18..40 m, each with 6 real options of 3
// registrations on two weekdays (slots spread over the day), 1 in 4 of them from the park file.
void lf_buildAirport() {
    std::mt19937 random(7);
    std::lock_guard lock(standListMutex);
    standList.clear();
    for (int i = 0; i < kStands; ++i) {
        std::vector<ParkPosOption> options;
        for (int k = 0; k < 6; ++k) {
            ParkPosOption o;
            o.airline = airlines[random() % 6];
            o.type = types[random() % 6];
            o.registration = "D-A" + std::to_string(i) + "R" + std::to_string(k % 3);
            o.callsign1 = o.airline + std::to_string(random() % 9000);
            o.day = 1 + static_cast<std::uint32_t>((i + k) % 7);
            const int start = static_cast<int>(random() % 40);
            for (int s = start; s < start + 6; ++s)
                o.halfHours.set(static_cast<std::size_t>(s));
            o.serial = k + 1;
            o.real = 1;
            o.fromFile = k % 4 == 0 ? 1 : 0;
            options.push_back(std::move(o));
        }
        const double north = (i / 20) * 60.0 / 111120.0, east = (i % 20) * 60.0 / 71400.0;
        standList.emplace_back("S" + std::to_string(i), std::move(options),
                               StandPose{originLat + north, originLon + east, 0}, 18.0 + (i % 12) * 2, i % 10 == 0,
                               i % 3 == 0, false);
        standList.back().number = static_cast<std::uint32_t>(i + 1);
    }
    ++standListVersion;
    lf_findNeighbourStands();
}

LiveAc lf_aircraft(std::uint32_t hexid, const std::string& registration) {
    LiveAc ac;
    ac.hexid = hexid;
    ac.callsign = "DLH" + std::to_string(hexid % 10000);
    ac.registration = registration;
    ac.opr = "DLH";
    ac.type = "A320";
    ac.halfSpan = 17.0 / 1852.0;
    ac.category = 2;
    ac.lat = originLat + 0.01;
    ac.lon = originLon + 0.01;
    ac.agl = 0;
    return ac;
}

void lf_setUp() {
    lf_buildAirport();
    parkAirport = {"EDDF", "FRA", originLat, originLon, 364};
    LEARN_SOFT.value = true;
    softLearningAllowed = true;
    RANDOM.value = false;
    learnedSlots.clear();
    learnedUpdates = 0;
}

// A parked aircraft confirmed by a report two half-hours after its last sighting: today's
// option gets the half-hour between and now.
void BM_RealRecordingWithBackFill(benchmark::State& state) {
    lf_setUp();
    std::int64_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int standIndex = static_cast<int>(i % kStands);
        Stand& stand = standList[static_cast<std::size_t>(standIndex)];
        const DaySlot now{static_cast<std::int32_t>(1 + (i / kStands) % 7), 2 + static_cast<std::int32_t>(i % 40)};
        const LiveAc ac = lf_aircraft(20000 + static_cast<std::uint32_t>(standIndex), "D-LRN" + std::to_string(i));
        ParkPosOption o;
        o.registration = ac.registration;
        o.day = static_cast<std::uint32_t>(now.day);
        o.serial = 99;
        o.real = 1;
        o.halfHours.set(static_cast<std::size_t>(now.slot - 2));
        stand.options.push_back(o);
        stand.realSightings[ac.hexid] = {{now.day, now.slot - 2}, 99};
        state.ResumeTiming();
        benchmark::DoNotOptimize(lf_addRealParkPosOption(standIndex + 1, ac, true, now, true));
        state.PauseTiming();
        stand.options.pop_back();
        state.ResumeTiming();
        ++i;
    }
}
BENCHMARK(BM_RealRecordingWithBackFill);

// An aircraft spawned at a stand with no option of its registration for today: a new option.
void BM_RealRecordingNewOption(benchmark::State& state) {
    lf_setUp();
    std::int64_t i = 0;
    for (auto _ : state) {
        const int standIndex = static_cast<int>(i % kStands);
        const LiveAc ac = lf_aircraft(30000 + static_cast<std::uint32_t>(i % 5000), "D-NEW" + std::to_string(i % 7));
        const DaySlot now{static_cast<std::int32_t>(1 + i % 7), static_cast<std::int32_t>(i % 48)};
        benchmark::DoNotOptimize(lf_addRealParkPosOption(standIndex + 1, ac, false, now, false));
        Stand& stand = standList[static_cast<std::size_t>(standIndex)];
        if (stand.options.size() > 12) {
            state.PauseTiming();
            stand.options.resize(6);
            stand.realSightings.clear();
            state.ResumeTiming();
        }
        ++i;
    }
}
BENCHMARK(BM_RealRecordingNewOption);

// A track ending 0.6 nm from the airport without a stand: the stand choice over the 500 stands
// and a new soft option, then the option taken out again.
void BM_SoftLearningWithStandChoice(benchmark::State& state) {
    lf_setUp();
    daySlotClock = [] { return DaySlot{3, 20}; };
    std::int64_t i = 0;
    std::int64_t learned = 0;
    for (auto _ : state) {
        const LiveAc ac = lf_aircraft(40000 + static_cast<std::uint32_t>(i % 1000), "D-SFT" + std::to_string(i % 50));
        const int before = learnedUpdates;
        lf_learnSoftParkPos(ac, true);
        learned += learnedUpdates - before;
        // Back to the airport as it was (measured too, a few hundred nanoseconds): the new soft
        // option and its sighting go, and the aircraft's learned slot.
        for (Stand& s : standList)
            if (s.options.size() > 6) {
                s.options.pop_back();
                s.softSightings.clear();
            }
        learnedSlots.clear();
        ++i;
    }
    state.counters["learned"] = benchmark::Counter(static_cast<double>(learned) / static_cast<double>(i));
    daySlotClock = gf_daySlotNow;
}
BENCHMARK(BM_SoftLearningWithStandChoice);

// The stand choice alone, as the soft learning calls it (for comparison).
void BM_StandChoiceAlone(benchmark::State& state) {
    lf_setUp();
    const LiveAc ac = lf_aircraft(40000, "D-SFT1");
    for (auto _ : state)
        benchmark::DoNotOptimize(lf_chooseStand({3, 20}, ac, true));
}
BENCHMARK(BM_StandChoiceAlone);

// The periodic step in the air with 3,000 park airports, the park airport in sight and first:
// every step the user has moved, so every distance is computed and the list sorted again.
void BM_ParkAirportStepInTheAir(benchmark::State& state) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lat(35, 60), lon(-10, 30);
    airportTable.clear();
    airportTable.push_back({"EDDF", "FRA", originLat, originLon, 364});
    {
        std::lock_guard lock(parkAirportsMutex);
        parkAirports.clear();
        parkAirports.push_back({"EDDF", "", {originLat, originLon}, 0});
        for (int i = 1; i < 3000; ++i)
            parkAirports.push_back({"X" + std::to_string(i), "", {lat(random), lon(random)}, 0});
    }
    airportTableRead = true;
    lf_setParkAirport("EDDF");
    parkAirportLoaded.store(true);
    parkAirportLoadRequested = false;
    userOnGround.store(false);
    AIRPORT_RANGE.value = 20;
    AIRPORT_HEIGHT.value = 10000;
    DESTINATION.value = "";
    userAc.altAboveGround = 3000;
    std::int64_t i = 0;
    for (auto _ : state) {
        userAc.latitude = originLat + 0.05 + 1e-6 * static_cast<double>(i % 1000);
        userAc.longitude = originLon;
        gf_checkForParkAirportUpdates(false);
        ++i;
    }
    parkAirportLoaded.store(false);
    parkAirport = {};
    std::lock_guard lock(parkAirportsMutex);
    parkAirports.clear();
}
BENCHMARK(BM_ParkAirportStepInTheAir)->Unit(benchmark::kMicrosecond);

}  // namespace
