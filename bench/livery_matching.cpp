// Livery matching and the livery index build.
//
// One gf_matchLivery per path on an index of 5,000 liveries (300 airlines, 60 types, cargo,
// generic and special liveries, about a thousand registration codes): a registration hit, an
// airline hit, a similar type of the airline, a light aircraft falling through to any livery of a
// similar type, and a heavy aircraft for which nothing fits at depth 4. Each runs inside a 10 ms
// tick and should take tens of microseconds. Then the build of an index of 30,000 liveries,
// each with its own registration code (no download), which should take well under a second.
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "base/config_params.h"
#include "models/ac_profile.h"
#include "models/liveries_internal.h"
#include "models/livery_failures.h"
#include "models/livery_matcher.h"
#include "models/model_database.h"
#include "models/similar_types.h"

namespace {

using namespace zeb;

// 60 types: 30 large, 10 heavy, 8 buzjets, 5 rotorcraft, 7 light; families of 5 are similar.
std::vector<std::string> lf_types() {
    std::vector<std::string> types;
    for (int i = 0; i < 30; ++i)
        types.push_back(fmt::format("L{:03}", i));
    for (int i = 0; i < 10; ++i)
        types.push_back(fmt::format("H{:03}", i));
    for (int i = 0; i < 8; ++i)
        types.push_back(fmt::format("B{:03}", i));
    for (int i = 0; i < 5; ++i)
        types.push_back(fmt::format("R{:03}", i));
    for (int i = 0; i < 7; ++i)
        types.push_back(fmt::format("P{:03}", i));
    return types;
}

void lf_setUpDatabase() {
    const std::vector<std::string> types = lf_types();
    largeModels.clear();
    heavyModels.clear();
    buzjetModels.clear();
    rotorcraftModels.clear();
    similarGroups.clear();
    for (const std::string& t : types) {
        validModels.insert(t);
        (t[0] == 'L'   ? largeModels
         : t[0] == 'H' ? heavyModels
         : t[0] == 'B' ? buzjetModels
                       : rotorcraftModels)
            .insert(t);
    }
    for (const std::string& t : types)
        if (t[0] == 'P')
            rotorcraftModels.erase(t);
    for (std::size_t i = 0; i + 5 <= types.size(); i += 5)
        similarGroups.emplace_back(types.begin() + static_cast<std::ptrdiff_t>(i),
                                   types.begin() + static_cast<std::ptrdiff_t>(i + 5));
    for (auto& g : similarGroups)
        std::sort(g.begin(), g.end());
    DOWNLOAD_SERVER.value = "file:///nonexistent-dorvantine-mirror/";
    RANDOM.value = true;
    LOG.value = false;
    MATCHING_DEPTH.value = 4;
}

// n liveries over 300 airlines: every airline flies 10 to 20 of the types; one in eight is a
// cargo livery; the light and a few large types have generic liveries; one in `codeEvery` carries
// a registration code.
std::vector<LiveryData> lf_liveries(std::size_t n, std::size_t codeEvery) {
    const std::vector<std::string> types = lf_types();
    std::vector<LiveryData> list;
    list.reserve(n);
    for (std::size_t i = 0; list.size() < n; ++i) {
        const std::size_t airline = i % 300;
        const std::size_t type = (airline * 7 + (i / 300) * 3) % 40;  // large and heavy types
        const bool generic = i % 97 == 0;
        std::string airlineCode = generic ? "ZZZ" : fmt::format("A{:02}", airline);
        const std::string& t = generic ? types[50 + i % 9] : types[type];
        list.push_back({airlineCode, t, fmt::format("{} {} livery {}", airlineCode, t, i),
                        i % codeEvery == 0 ? fmt::format("REG{:06}", i) : "", 0, i % 8 == 0});
    }
    // A few buzjet and rotorcraft liveries of some airlines.
    for (std::size_t i = 0; i < 40; ++i)
        list[i * 7] = {fmt::format("A{:02}", i), types[40 + i % 13], fmt::format("small {}", i), "", 0, false};
    std::stable_sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

void lf_buildIndex(std::vector<LiveryData> list) {
    gf_clearLiveryTables();
    installedSimilarModels.clear();
    airlineSimilarModels.clear();
    scannedLiveries = std::move(list);
    lf_buildLiveryIndex();
    scannedLiveries.clear();
}

struct MatchIndex {
    MatchIndex() {
        lf_setUpDatabase();
        lf_buildIndex(lf_liveries(5000, 5));
        // Every tenth title of airline A01 is special.
        for (const auto& [type, entries] : airlineIndex.at("A01"))
            for (std::size_t i = 0; i < entries.size(); i += 10) {
                specialLiveries.push_back(entries[i].title);
                specialTitleSet.insert(entries[i].title);
            }
    }
};

const MatchIndex& lf_matchIndex() {
    static const MatchIndex index;
    return index;
}

AcProfile lf_aircraft(std::string opr, std::string type, std::string registration, bool cargo = false) {
    AcProfile a;
    a.opr = std::move(opr);
    a.type = std::move(type);
    a.registration = std::move(registration);
    a.callsign = "BENCH1";
    a.cargo = cargo;
    a.category = gf_modelCategory(a.type);
    return a;
}

// The airline's first type and a similar type of which it has no livery.
std::pair<std::string, std::string> lf_airlineTypes(const std::string& airline) {
    const auto& types = airlineIndex.at(airline);
    for (const auto& [type, similar] : airlineSimilarModels.at(airline))
        return {types.begin()->first, type};
    return {};
}

// The step that matches the aircraft, 0 for none.
int lf_stepOf(const AcProfile& aircraft) {
    const auto before = matchStepCounts;
    AcProfile a = aircraft;
    gf_matchLivery(a);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (matchStepCounts[i] != before[i])
            return static_cast<int>(i) + 1;
    return 0;
}

void lf_runMatch(benchmark::State& state, const AcProfile& aircraft, int step) {
    lf_matchIndex();
    if (lf_stepOf(aircraft) != step) {
        state.SkipWithError(fmt::format("the aircraft does not match at step {}", step).c_str());
        return;
    }
    for (auto _ : state) {
        AcProfile a = aircraft;
        gf_matchLivery(a);
        benchmark::DoNotOptimize(a.liveryTitle);
    }
}

void BM_MatchRegistration(benchmark::State& state) {
    lf_matchIndex();
    lf_runMatch(state, lf_aircraft("XYZ", "L001", "REG000010"), 1);
}

void BM_MatchAirline(benchmark::State& state) {
    lf_matchIndex();
    lf_runMatch(state, lf_aircraft("A05", lf_airlineTypes("A05").first, "D-ABCD", true), 2);
}

void BM_MatchSimilarType(benchmark::State& state) {
    lf_matchIndex();
    lf_runMatch(state, lf_aircraft("A02", lf_airlineTypes("A02").second, "D-ABCE"), 3);
}

void BM_MatchLightToSimilar(benchmark::State& state) {
    lf_matchIndex();
    // P006 has no livery of its own; the rest of its family has generic liveries.
    lf_runMatch(state, lf_aircraft("A03", "P006", "N12345"), 6);
}

void BM_MatchNothingAtDepth4(benchmark::State& state) {
    lf_matchIndex();
    lf_runMatch(state, lf_aircraft("XYZ", "H009", "N99999"), 0);
}

void BM_BuildIndex30000(benchmark::State& state) {
    lf_setUpDatabase();
    const std::vector<LiveryData> list = lf_liveries(30000, 1);
    for (auto _ : state) {
        lf_buildIndex(list);
        benchmark::DoNotOptimize(regcodeMap.size());
    }
    state.counters["liveries"] = static_cast<double>(list.size());
    state.counters["regcodes"] = static_cast<double>(regcodeMap.size());
}

BENCHMARK(BM_MatchRegistration);
BENCHMARK(BM_MatchAirline);
BENCHMARK(BM_MatchSimilarType);
BENCHMARK(BM_MatchLightToSimilar);
BENCHMARK(BM_MatchNothingAtDepth4);
BENCHMARK(BM_BuildIndex30000)->Unit(benchmark::kMillisecond);

}  // namespace
