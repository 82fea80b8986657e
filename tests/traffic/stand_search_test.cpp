// The stand searches: by name, the user's stand with its cache, the stand a ground aircraft is
// at or rolls into (fitting, too small, by option, helicopters), and the stand choice by kind of
// aircraft, fit score, list order, options and the next half-hour.
#include "traffic/stand_search.h"

#include <array>
#include <random>

#include <gtest/gtest.h>

#include "airportdata/park_file_state.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "simlink/user_aircraft.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_learning.h"
#include "traffic/stand_option_index.h"

namespace {

using namespace zeb;

constexpr GeoPos origin{50.0, 8.5};
constexpr double metresPerDegreeLat = 111120.0;  // 60 nm of 1852 m

// A stand `north` metres north of the origin with a radius in metres.
Stand stand(const std::string& id, double north, double radiusM, bool cargo = false, bool ramp = false,
            bool heli = false) {
    // The radius goes in as metres but is kept in nautical miles, which is why the tests multiply
    // it by metresPerNm before comparing.
    return Stand(id, {}, {origin.lat + north / metresPerDegreeLat, origin.lon, 0}, radiusM, cargo, ramp, heli);
}

// A usable option needs a serial other than 0, hence the 1. By default it is a real one, and real
// = 0 makes it a soft one.
ParkPosOption option(const std::string& airline, const std::string& type, const std::string& cs1,
                     const std::string& cs2, std::uint32_t day, std::initializer_list<int> slots,
                     std::uint32_t real = 1) {
    ParkPosOption o;
    o.airline = airline;
    o.type = type;
    o.callsign1 = cs1;
    o.callsign2 = cs2;
    o.day = day;
    o.real = real;
    o.serial = 1;
    for (int s : slots)
        o.halfHours.set(static_cast<std::size_t>(s));
    return o;
}

// The half span is given in metres and stored in nautical miles. Category 5 is a helicopter in
// these tests, the default 2 an aeroplane.
LiveAc aircraft(const std::string& callsign, double halfSpanM, std::int32_t category = 2,
                const std::string& opr = "DLH", const std::string& type = "A320") {
    LiveAc a;
    a.callsign = callsign;
    a.halfSpan = halfSpanM * nmPerMetre;
    a.category = category;
    a.opr = opr;
    a.type = type;
    return a;
}

// The searches work on global state, so it is reset before and after each test. The default is the
// choice through the option index, without random draws and with the user on the ground.
class StandSearchTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        std::lock_guard lock(standListMutex);
        standList.clear();
        ++standListVersion;
        userOnGround.store(true);
        RANDOM.value = false;
        standChoiceWalks = false;
        parkAirport = {};
        learnedUpdates = 0;
    }
    static void load(std::vector<Stand> stands) {
        // Numbers follow the list order from 1. They are set on the local copy, before the lock is
        // taken and the list replaced as a whole.
        for (std::size_t i = 0; i < stands.size(); ++i)
            stands[i].number = static_cast<std::uint32_t>(i + 1);
        std::lock_guard lock(standListMutex);
        standList = std::move(stands);
        ++standListVersion;
    }
    static GeoPos north(double m) { return {origin.lat + m / metresPerDegreeLat, origin.lon}; }
    static std::string idOf(const Stand* s) { return s ? s->id : "none"; }
};

// The whole name counts, so A1 does not find A10 and upper and lower case differ. Of two stands
// with the same name the earlier one is returned.
TEST_F(StandSearchTest, ByNameTheFirstExactNameIsFound) {
    load({stand("A1", 0, 20), stand("A10", 50, 20), stand("A1", 100, 30)});
    EXPECT_EQ(lf_findStandByName("A1"), &standList[0]);
    EXPECT_EQ(lf_findStandByName("A10"), &standList[1]);
    EXPECT_EQ(lf_findStandByName("a1"), nullptr);
    EXPECT_EQ(lf_findStandByName(""), nullptr);
}

TEST_F(StandSearchTest, UserStandWithin55MetresOnTheGroundAndItsCache) {
    // The limit lies between these distances: 56 m is out of reach, 54 m within it.
    load({stand("FAR", 56, 20), stand("NEAR", -54, 20), stand("TWIN", -54, 20)});
    EXPECT_EQ(gf_findStandNear(origin), "NEAR");  // first of equally near ones
    load({stand("FAR", 56, 20)});
    EXPECT_EQ(gf_findStandNear(origin), "");  // a new list is searched again, the cache forgotten
    userOnGround.store(false);
    EXPECT_EQ(gf_findStandNear(north(56)), "");  // airborne: nothing, the cache unchanged
    userOnGround.store(true);
    // From 2 m north, FAR is 54 m away and so within reach. This answer is what the cache holds
    // for the next calls.
    EXPECT_EQ(gf_findStandNear(north(2)), "FAR");
    {
        std::lock_guard lock(standListMutex);
        // Moves the stand far away without raising the list version, so a repeated question for
        // the same position cannot notice it.
        standList[0].latitude = 0;  // the same position again is answered from the cache
    }
    EXPECT_EQ(gf_findStandNear(north(2)), "FAR");
    // Another position forces a new search. FAR would have been 54.5 m away, so the empty answer
    // proves that the search read the moved stand and not the cache.
    EXPECT_EQ(gf_findStandNear(north(1.5)), "");
    load({});
    EXPECT_EQ(gf_findStandNear(north(1.5)), "");
}

// A stand that is too small is taken only when it is within 20 m and nearer than the fitting one.
// With SMALL at 15 m, a fitting stand at 40 m loses and one at 10 m wins; with SMALL at 25 m, the
// fitting one at 40 m wins.
TEST_F(StandSearchTest, ArrivalTooSmallStandWithin20MetresWinsAndLearnsTheSpan) {
    struct Case {
        double smallAt, fitAt;
        const char* expected;
    };
    // half span 20 m: SMALL has 17 m (3 m short), FIT has 25 m
    for (const Case c : {Case{15, 40, "SMALL"}, Case{15, 10, "FIT"}, Case{25, 40, "FIT"}}) {
        SCOPED_TRACE(c.expected);
        // FIT lies south of the origin and SMALL north, so their distances are the case's numbers
        // and the two stands are well apart.
        load({stand("SMALL", c.smallAt, 17), stand("FIT", -c.fitAt, 25)});
        learnedUpdates = 0;
        const LiveAc a = aircraft("DLH1", 20);
        const Stand* s = lf_findArrivalStand(origin, a, 55 * nmPerMetre, false);
        EXPECT_EQ(idOf(s), c.expected);
        const Stand& small = standList[0];
        if (std::string(c.expected) == "SMALL") {
            // Taking the stand shows that it is larger than listed: the radius grows from 17 m to
            // 19 m, is marked as changed, and counts as one learned update.
            EXPECT_NEAR(small.radius * metresPerNm, 19.0, 1e-9);
            EXPECT_TRUE(small.radiusChanged);
            EXPECT_EQ(learnedUpdates, 1);
        } else {
            EXPECT_NEAR(small.radius * metresPerNm, 17.0, 1e-9);
            EXPECT_FALSE(small.radiusChanged);
            EXPECT_EQ(learnedUpdates, 0);
        }
    }
}

TEST_F(StandSearchTest, ArrivalByOptionOnlyWithOptionsAndNoFreeStandInReach) {
    // OPT is 70 m away, beyond the 55 m reach, so only its option can lead to it. The callsign
    // alone makes the match, as airline and type differ from the aircraft's.
    Stand opt = stand("OPT", 70, 25);
    opt.options.push_back(option("BAW", "B744", "DLH1", "DLH2", 1, {3}));
    load({opt, stand("OCC", 10, 25)});
    standList[1].liveOccupied = true;
    const LiveAc a = aircraft("DLH1", 20);
    EXPECT_EQ(idOf(lf_findArrivalStand(origin, a, 55 * nmPerMetre, true)), "OPT");
    EXPECT_EQ(idOf(lf_findArrivalStand(origin, a, 55 * nmPerMetre, false)), "none");
    // A free stand in reach comes before one named by an option, even when the search by option is
    // allowed.
    standList[1].liveOccupied = false;
    EXPECT_EQ(idOf(lf_findArrivalStand(origin, a, 55 * nmPerMetre, true)), "OCC");
    standList[0].options[0].real = 0;  // a soft option names nobody
    standList[1].liveOccupied = true;
    EXPECT_EQ(idOf(lf_findArrivalStand(origin, a, 55 * nmPerMetre, true)), "none");
}

TEST_F(StandSearchTest, ArrivalHelicoptersTakeOnlyHeliStandsAndAeroplanesNone) {
    load({stand("H", 5, 20, false, false, true), stand("G", 30, 30)});
    EXPECT_EQ(idOf(lf_findArrivalStand(origin, aircraft("D-HABC", 5, 5), 55 * nmPerMetre, false)), "H");
    // The nearest stand decides: the helicopter stand at 5 m ends the search, although G at 30 m
    // is in reach and large enough. The helicopter below fares the same with G nearest.
    EXPECT_EQ(idOf(lf_findArrivalStand(origin, aircraft("DLH1", 15, 2), 55 * nmPerMetre, false)), "none");
    load({stand("G", 5, 30), stand("H", 30, 20, false, false, true)});
    EXPECT_EQ(idOf(lf_findArrivalStand(origin, aircraft("D-HABC", 5, 5), 55 * nmPerMetre, false)), "none");
}

// The score is the spare radius divided by a step and rounded: (36 - 15) / 14 = 1.5 gives 2, while
// (35.9 - 15) / 14 = 1.49 gives 1. From 17.8 m to 18 m half span the step changes from 14 m to 21
// m, so (49.5 - 18) / 21 = 1.5 gives 2 again. A stand slightly too small scores 0.
TEST_F(StandSearchTest, FitScoresInMetreStepsHalvesAwayFromZero) {
    EXPECT_EQ(lf_fitScore(15 * nmPerMetre, 36 * nmPerMetre), 2U);    // 1.5 steps of 14 m
    EXPECT_EQ(lf_fitScore(15 * nmPerMetre, 13.5 * nmPerMetre), 0U);  // fits, a little short
    EXPECT_EQ(lf_fitScore(15 * nmPerMetre, 35.9 * nmPerMetre), 1U);
    EXPECT_EQ(lf_fitScore(17.8 * nmPerMetre, 38.8 * nmPerMetre), 2U);  // still the 14 m step
    EXPECT_EQ(lf_fitScore(18 * nmPerMetre, 49.5 * nmPerMetre), 2U);    // 21 m step: 1.5
    EXPECT_EQ(lf_fitScore(18 * nmPerMetre, 49.4 * nmPerMetre), 1U);
}

TEST_F(StandSearchTest, ChoiceListOrderKeepsLaterWorseMatchingStandsOut) {
    // An airliner at a 'K' airport tries gates first; half span 15 m.
    parkAirport.code = "KJFK";
    Stand match = stand("MATCH", 0, 57);  // score 3
    // Airline and type match, on another day and half-hour than the choice asks for. The match
    // therefore holds whatever the time, and the option does not make the stand busy at 1/5.
    match.options.push_back(option("DLH", "A320", "", "", 2, {10}));
    const Stand plain = stand("PLAIN", 100, 29);  // score 1
    const LiveAc a = aircraft("DLH1", 15);
    load({plain, match});
    // PLAIN comes first with the better score of 1, and the matching stand with score 3 cannot
    // displace it. In the reverse order MATCH is held first, and a better score without a match
    // does not displace it either.
    EXPECT_EQ(idOf(lf_chooseStand({1, 5}, a, false)), "PLAIN");
    load({match, plain});
    EXPECT_EQ(idOf(lf_chooseStand({1, 5}, a, false)), "MATCH");
    // a stand in use at the time is passed over, on its weekday and half-hour only
    standList[0].options.push_back(option("BAW", "B744", "", "", 1, {5}, 0));
    // The added option is a soft one for another airline, and it still makes the stand busy in its
    // half-hour.
    EXPECT_EQ(idOf(lf_chooseStand({1, 5}, a, false)), "PLAIN");
    EXPECT_EQ(idOf(lf_chooseStand({1, 6}, a, false)), "MATCH");
}

TEST_F(StandSearchTest, ChoiceByKindOfAircraft) {
    parkAirport.code = "KJFK";
    // All four have the same radius, so only the kind of stand can decide between them.
    load({stand("GATE", 0, 30), stand("RAMP", 100, 30, false, true), stand("CARGO", 200, 30, true, true),
          stand("HELI", 300, 30, false, false, true)});
    struct Case {
        const char* name;
        LiveAc ac;
        const char* expected;
    };
    LiveAc cargoAc = aircraft("FDX1", 15, 3, "FDX", "B77L");
    cargoAc.cargo = true;
    for (const Case& c : {Case{"airliner", aircraft("DLH1", 15), "GATE"},
                          Case{"private", aircraft("DABCD", 15, 2, "PVT", "C56X"), "RAMP"},
                          Case{"light", aircraft("DEABC", 5, 0, "", "C172"), "RAMP"}, Case{"cargo", cargoAc, "CARGO"},
                          Case{"helicopter", aircraft("DHXXX", 5, 5), "HELI"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(lf_chooseStand({3, 20}, c.ac, false)), c.expected);
    }
    // without a cargo stand a cargo aircraft takes any non-heli stand, gates and ramps alike
    load({stand("RAMP", 100, 40, false, true), stand("GATE", 0, 30), stand("HELI", 300, 30, false, false, true)});
    // GATE wins although it is listed second: for a 15 m half span its 30 m radius scores 1, the
    // 40 m of RAMP score 2. HELI would score 1 too but is not open to it.
    EXPECT_EQ(idOf(lf_chooseStand({3, 20}, cargoAc, false)), "GATE");
    // a helicopter without heli stand takes a ramp; with none, any-size over heli stands
    EXPECT_EQ(idOf(lf_chooseStand({3, 20}, aircraft("DHXXX", 5, 5), false)), "HELI");
    load({stand("RAMP", 100, 40, false, true), stand("GATE", 0, 30)});
    // The kind comes before the fit here: GATE would be the tighter one.
    EXPECT_EQ(idOf(lf_chooseStand({3, 20}, aircraft("DHXXX", 5, 5), false)), "RAMP");
    // too small for any: the any-size pass of the gates
    load({stand("G1", 0, 3), stand("G2", 50, 2)});
    EXPECT_EQ(idOf(lf_chooseStand({3, 20}, aircraft("DLH1", 15), false)), "G1");
}

// Sunday 23:30 is taken at all ten stands, and the half-hour after it is Monday 00:00, so the
// second try must also wrap from day 7 to day 1.
TEST_F(StandSearchTest, ChoiceTriesTheNextHalfHourOnlyAtSmallAirports) {
    parkAirport.code = "KJFK";
    std::vector<Stand> stands;
    for (int i = 0; i < 10; ++i) {
        Stand s = stand("S" + std::to_string(i), i * 100.0, 30);
        s.options.push_back(option("BAW", "A320", "", "", 7, {47}));
        stands.push_back(s);
    }
    stands[4].options.push_back(option("BAW", "A320", "", "", 1, {0}));  // S4 busy Monday 00:00 too
    load(stands);
    const LiveAc a = aircraft("DLH1", 15);
    EXPECT_EQ(idOf(lf_chooseStand({7, 47}, a, false)), "none");
    EXPECT_EQ(idOf(lf_chooseStand({7, 47}, a, true)), "S0");
    // S0 is now busy in the next half-hour too, so the choice moves on to S1. The option is simply
    // appended, without a notice to the option index.
    standList[0].options.push_back(option("BAW", "A320", "", "", 1, {0}));
    EXPECT_EQ(idOf(lf_chooseStand({7, 47}, a, true)), "S1");
    Stand extra = stand("S10", 1000, 30);
    extra.options.push_back(option("BAW", "A320", "", "", 7, {47}));
    // An eleventh stand ends the second try for all of them. S1 is still free on Monday at 00:00,
    // so it is the number of stands that decides.
    standList.push_back(extra);
    EXPECT_EQ(idOf(lf_chooseStand({7, 47}, a, true)), "none");
}

TEST_F(StandSearchTest, ChoiceRandomOnStillPrefersMatchThenScore) {
    parkAirport.code = "KJFK";
    RANDOM.value = true;
    // A fixed seed gives the same draws in every run.
    threadRng().seed(7);
    Stand match = stand("MATCH", 0, 57);
    // Matches by the callsign DLH1 alone. That aircraft gets MATCH each time despite its score of
    // 3. For BAW1 nothing matches, so the two stands with score 1 share the draws and MATCH is
    // never chosen.
    match.options.push_back(option("XYZ", "B738", "DLH1", "", 2, {10}));
    load({match, stand("SAME1", 100, 29), stand("SAME2", 200, 29)});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(idOf(lf_chooseStand({1, 5}, aircraft("DLH1", 15), false)), "MATCH");
    bool seen1 = false, seen2 = false;
    for (int i = 0; i < 50; ++i) {
        const std::string id = idOf(lf_chooseStand({1, 5}, aircraft("BAW1", 15, 2, "BAW"), false));
        seen1 |= id == "SAME1";
        seen2 |= id == "SAME2";
        EXPECT_TRUE(id == "SAME1" || id == "SAME2") << id;
    }
    EXPECT_TRUE(seen1 && seen2);
}

// Random small airports: stands of every kind and size, options of both kinds over two days,
// aircraft of every kind. Between choices the options change as the program changes them (learned,
// marked, put aside, renumbered) or simply grow; the choice through the option index names the
// stand the walks of the options name, with the same random draws.
TEST_F(StandSearchTest, ChoiceThroughTheOptionIndexNamesTheStandTheWalksName) {
    // The seed is fixed, and the traces give the round and step of a difference.
    std::mt19937 rng(2024);
    const char* airlines[] = {"DLH", "BAW", "PVT"};
    const char* types[] = {"A320", "B738", "EC35"};
    const auto pick = [&](const char* const(&from)[3]) { return std::string(from[rng() % 3]); };
    // Only four callsigns per airline, so that options and aircraft often match.
    const auto callsign = [&](const std::string& airline) { return airline + std::to_string(rng() % 4); };
    const auto randomOption = [&] {
        const std::string airline = pick(airlines);
        // Options cover two half-hours within 17 to 21 on days 3 and 4, and the choices ask for 17
        // to 22 on the same days. Busy and free stands both come up often.
        const int first = 17 + static_cast<int>(rng() % 4);
        ParkPosOption o = option(airline, pick(types), rng() % 4 ? callsign(airline) : "",
                                 rng() % 2 ? callsign(airline) : "", 3 + rng() % 2, {first, first + 1}, rng() % 2);
        // About one option in six starts as put aside, with serial 0.
        o.serial = rng() % 6 ? 1 : 0;
        return o;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<Stand> stands;
        // One to fourteen stands, so both sides of the ten-stand limit for the next half-hour are
        // covered.
        const int n = 1 + static_cast<int>(rng() % 14);
        for (int i = 0; i < n; ++i) {
            // Radii of 4 to 43 m against half spans of 3 to 37 m bring up tight, roomy and too
            // small stands.
            Stand s = stand("S" + std::to_string(i), i * 60.0, 4 + static_cast<double>(rng() % 40), rng() % 5 == 0,
                            rng() % 3 == 0, rng() % 8 == 0);
            for (std::uint32_t k = rng() % 5; k > 0; --k)
                s.options.push_back(randomOption());
            stands.push_back(std::move(s));
        }
        load(stands);
        parkAirport.code = rng() % 2 ? "KJFK" : "EDDF";
        RANDOM.value = rng() % 2 == 0;
        for (int step = 0; step < 25; ++step) {
            const std::string airline = pick(airlines);
            LiveAc ac = aircraft(callsign(airline), 3 + static_cast<double>(rng() % 35),
                                 std::array{0, 2, 3, 5}[rng() % 4], airline, pick(types));
            ac.cargo = rng() % 6 == 0;
            ac.registration = "D-A" + std::to_string(rng() % 5);
            const DaySlot t{3 + static_cast<int>(rng() % 2), 17 + static_cast<int>(rng() % 6)};
            const bool next = rng() % 2 == 0;
            const std::uint32_t seed = rng();
            // Both ways start from the same random state. If one of them drew more or less often
            // than the other, or from a list in another order, the chosen stands would drift
            // apart.
            const auto choose = [&](bool walks) {
                standChoiceWalks = walks;
                threadRng().seed(seed);
                return idOf(lf_chooseStand(t, ac, next));
            };
            const std::string walked = choose(true);
            ASSERT_EQ(choose(false), walked) << "step " << step;
            // The change comes after the comparison, so the next step has to find the index up to
            // date with it.
            Stand& s = standList[rng() % standList.size()];
            switch (rng() % 5) {
                case 0:
                    lf_addSoftParkPosOption(static_cast<std::int32_t>(s.number), ac, false, t);
                    break;
                case 1:
                    if (!s.options.empty())
                        s.markOptionSlot(t, s.options[rng() % s.options.size()].serial, ac.callsign);
                    break;
                case 2:
                    if (!s.options.empty()) {
                        s.options[rng() % s.options.size()].serial = 0;  // put aside by the planning
                        // Changing an option in place leaves the number of options as it was, so
                        // the index has to be told. Plain growth, as in the default case, goes
                        // without a notice.
                        lf_standOptionsEdited(s);
                    }
                    break;
                case 3:
                    for (Stand& x : standList) {
                        std::int32_t serial = 0;
                        // Renumbering also brings options that were put aside back into use, at
                        // every stand at once, hence the notice for the whole list below.
                        for (ParkPosOption& o : x.options)
                            o.serial = ++serial;
                    }
                    lf_allStandOptionsEdited();
                    break;
                default:
                    s.options.push_back(randomOption());
            }
        }
    }
}

TEST_F(StandSearchTest, OptionQueries) {
    const ParkPosOption o = option("DLH", "A320", "DLH1", "DLH2", 3, {0, 10});
    // Either callsign is enough by itself; without one, airline and type must both match. Soft
    // options and those put aside match nobody, even with the right callsign.
    EXPECT_TRUE(lf_isAircraftsOption(o, "DLH2", "", ""));
    EXPECT_TRUE(lf_isAircraftsOption(o, "XXX", "DLH", "A320"));
    EXPECT_FALSE(lf_isAircraftsOption(o, "XXX", "DLH", "A321"));
    ParkPosOption soft = o;
    soft.real = 0;
    EXPECT_FALSE(lf_isAircraftsOption(soft, "DLH1", "DLH", "A320"));
    ParkPosOption aside = o;
    aside.serial = 0;
    EXPECT_FALSE(lf_isAircraftsOption(aside, "DLH1", "DLH", "A320"));
    // The range runs downwards and includes both ends: 12 with 2 tests 12, 11 and 10, and finds
    // 10. With 1 it stops at 11.
    EXPECT_TRUE(testRange(o, 12, 2));
    EXPECT_FALSE(testRange(o, 12, 1));
    EXPECT_TRUE(testRange(o, 3, 10));    // down to half-hour 0
    EXPECT_FALSE(testRange(o, 48, 0));   // above 47: logged, false
    // 48 - 38 would reach the marked half-hour 10, but the walk never gets past 48.
    EXPECT_FALSE(testRange(o, 48, 38));  // the walk ends at the first bad bit
    EXPECT_EQ(lf_daySlotText({7, 47}), "day=7 hh=47");
}

}  // namespace
