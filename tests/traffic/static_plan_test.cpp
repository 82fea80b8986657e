// The static parking plan: the widening window and its log lines, the surplus of the last window,
// the stand and option rules (neighbours, helicopters, live callsigns, registrations, the
// next half-hour), the random pick of the option a static stands under, bad week slots, and the
// planning's indexes against the plain walks on small random airports.
#include <random>

#include <gtest/gtest.h>

#include "base/folders.h"
#include "static_parking_support.h"

namespace {

using namespace zeb;
using dvtn_test::parkOption;
using dvtn_test::StaticParkingTest;
using dvtn_test::TestStand;

using StaticPlanTest = StaticParkingTest;

// Four stands 100 m apart holding DLH B738 options on Wednesday at 20, 19, 18 and 10.
std::vector<TestStand> fourStands() {
    return {{"A", 0, {parkOption("DLH", "B738", "DLH1", "DLH2", 3, {20, 21})}},
            {"B", 100, {parkOption("DLH", "B738", "DLH3", "", 3, {19})}},
            {"C", 200, {parkOption("DLH", "B738", "DLH5", "DLH6", 3, {18})}},
            {"D", 300, {parkOption("DLH", "B738", "DLH7", "", 3, {10})}}};
}

TEST_F(StaticPlanTest, TheWindowWidensUntilTheWantedStandsArePlanned) {
    airport(fourStands());
    CUSTOM_PARKING_PERCENTAGE.value = 75;  // 3 of 4
    lf_initialStaticParking();
    EXPECT_EQ(planStands(), (std::vector<std::string>{"C", "B", "A"}));  // oldest first, created last
    EXPECT_EQ(realFitWindow, 2);
    EXPECT_TRUE(logHas("3 real positions found, Max fit=24 hours, day 3, hh:20 or 10.5 hrs fit: 1.5 hour"));
    EXPECT_TRUE(logHas("3 positions (75% vs wanted 30%, with Max fit=24 hours)"));
    EXPECT_TRUE(staticParkingBusy.load());
    const StaticParkEntry& a = staticPlan.back();
    EXPECT_EQ(a.halfHoursBack, 0u);
    EXPECT_TRUE(a.staysNextSlot);                    // holds 21 too
    EXPECT_FALSE(staticPlan.front().staysNextSlot);  // C: DLH6 leaves, 19 not held
    EXPECT_TRUE(staticPlan[1].staysNextSlot);        // B: no departure callsign
    EXPECT_EQ(lastWantedStatics, 3);
    EXPECT_EQ(mainWindow.maxParkCount.load(), 3);

    // Only the plan is cleared, not the marks the first run left on the stands, and A must still
    // be planned again. With a limit of 0 the window cannot go back at all, so B at slot 19 stays
    // out.
    staticPlan.clear();
    MAX_FIT.value = 0;
    lf_initialStaticParking();
    EXPECT_EQ(planStands(), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(logHas("1 real position found, Max fit=0.5 hours, day 3, hh:20 or 10.5 hrs fit: 0.5 hour"));

    // The plan still holds A from the run before, so finding it empty shows that the call drops an
    // old plan even when nothing is wanted. The maximum of 0 also wins over the 75 percent that is
    // still set.
    CUSTOM_MAX_PARK.value = 0;  // wanted 0: nothing searched
    lf_initialStaticParking();
    EXPECT_TRUE(staticPlan.empty());
    EXPECT_TRUE(logHas("no parking positions found"));
    EXPECT_FALSE(staticParkingBusy.load());
}

// The stands do hold options for Wednesday at 20, so the empty plan comes from day 0 alone: days
// start at 1.
TEST_F(StaticPlanTest, ABadWeekSlotPlansNothing) {
    airport(fourStands());
    currentDaySlot.store({0, 20});
    lf_initialStaticParking();
    EXPECT_TRUE(staticPlan.empty());
    EXPECT_TRUE(logHas("lf_initialStaticParking: no week slot for day 0 half-hour 20, skipped"));
    EXPECT_TRUE(logHas("no parking positions found"));
}

// A window is searched to its end, so it can find more than is wanted. Here all three stands match
// at offset 0: three entries and one stayer against two wanted make a surplus of two, and C and B
// leave from the end.
TEST_F(StaticPlanTest, TheSurplusOfTheLastWindowLeavesFromItsEndAndExactlyTheRestFromThePlan) {
    airport({{"A", 0, {parkOption("DLH", "B738", "DLH1", "", 3, {20})}},
             {"B", 100, {parkOption("DLH", "B738", "DLH3", "", 3, {20})}},
             {"C", 200, {parkOption("DLH", "B738", "DLH5", "", 3, {20})}}});
    lf_planStatics({3, 20}, 2, 1, 1);  // wanted 2, one stayer
    EXPECT_EQ(planStands(), (std::vector<std::string>{"A"}));

    // Two entries already planned, two stayers' stands marked: wanted 3 is reached at once, and
    // exactly one entry (2 + 2 - 3) leaves the plan.
    resetStatics();
    airport(
        {{"A", 0}, {"B", 100}, {"C", 200}, {"D", 300}, {"E", 400, {parkOption("BAW", "A320", "BAW1", "", 3, {20})}}});
    // The marks must be set after airport(), which replaces the whole list. Two of them stand for
    // the entries planned below and two for the stayers. E is the one stand with a fitting option,
    // and it must stay unplanned because the wanted number is already reached.
    for (const char* id : {"A", "B", "C", "D"})
        standNamed(id).staticPlanned = true;
    // Stand numbers 1 and 2 are A and B. The surplus leaves from the end of the plan, so B goes
    // and A remains.
    staticPlan = {{1, 0, "DLH", "B738", "DLH1", "", "", true}, {2, 0, "DLH", "B738", "DLH3", "", "", true}};
    lf_planStatics({3, 20}, 3, 2, 0);
    EXPECT_EQ(planStands(), (std::vector<std::string>{"A"}));
}

// Each case gets a fresh airport, and its before step changes that airport or the globals. The
// search then runs once, and the plan is compared by stand id in plan order. The after step looks
// at marks the plan does not show, above all whether an option was consumed (serial 0) or merely
// skipped (serial unchanged).
TEST_F(StaticPlanTest, StandAndOptionRules) {
    struct Case {
        const char* what;
        std::vector<TestStand> stands;
        std::function<void()> before;
        std::vector<std::string> planned;
        std::function<void()> after;
    };
    const auto o = [](const char* cs1, const char* cs2 = "", const char* reg = "",
                      std::initializer_list<int> hh = {20}) {
        return parkOption("DLH", "B738", cs1, cs2, 3, hh, 1, reg);
    };
    const std::vector<Case> cases = {
        {"a stand next to a planned one gets nothing",
         {{"A", 0, {o("DLH1")}}, {"B", 30, {o("DLH3")}}, {"C", 100, {o("DLH5")}}},
         {},
         {"A", "C"},
         [] { EXPECT_TRUE(standNamed("B").nextToStatic); }},
        {"a heli stand only with HELICOPTERS",
         {{"H", 0, {o("DLH1")}, 20, true}, {"A", 100, {o("DLH3")}}},
         {},
         {"A"},
         {}},
        {"with HELICOPTERS the heli stand too",
         {{"H", 0, {o("DLH1")}, 20, true}, {"A", 100, {o("DLH3")}}},
         [] { HELICOPTERS.value = true; },
         {"H", "A"},
         {}},
        {"a live arrival callsign consumes its option, a live departure callsign skips it",
         {{"A", 0, {o("DLH1", "DLH2")}}, {"B", 100, {o("DLH3", "DLH4")}}, {"C", 200, {o("DLH5")}}},
         [] {
             // The name with the trailing underscore is the arrival: it matches the first callsign
             // of A and uses that option up. DLH4 matches the second callsign of B, which is
             // passed over in this search but keeps its serial.
             recentLiveCallsigns = {"DLH1_", "DLH4"};
         },
         {"C"},
         [] {
             EXPECT_EQ(standNamed("A").options[0].serial, 0);
             EXPECT_EQ(standNamed("B").options[0].serial, 1);
         }},
        {"one registration twice in one window gives two entries",
         {{"A", 0, {o("DLH1", "", "D-AIAA")}}, {"B", 100, {o("DLH3", "", "D-AIAA")}}},
         {},
         {"A", "B"},
         {}},
        {"a registration planned in an earlier window consumes the option",
         {{"A", 0, {o("DLH1", "", "D-AIAA", {20})}}, {"B", 100, {o("DLH3", "", "D-AIAA", {19})}}},
         {},
         {"A"},
         [] { EXPECT_EQ(standNamed("B").options[0].serial, 0); }},
        {"a static or stayer with the callsign consumes the option",
         {{"A", 0, {o("DLH1")}}, {"B", 100, {o("DLH3")}}, {"C", 200, {o("DLH5")}}, {"S", 400}},
         [] {
             // Two sources are covered at once: the static on S blocks DLH1 and the live stayer
             // blocks DLH3, which leaves only C. S has no options, so it cannot appear in the plan
             // itself.
             staticAt("S", "DLH", "B738", "DLH1*", {3, 20}, "DLH1");
             liveStayers.push_back({"DLH3", 4, 5});
         },
         {"C"},
         {}},
        {"an option colliding with the static on a neighbour stand is dropped",
         {{"A", 0, {o("DLH1")}, 40}, {"B", 30, {o("DLH3")}, 40}},
         [] {
             // With radii of 40 m and 30 m between them, A and B are neighbours. B is marked
             // reserved as well, and neither stand may enter the plan.
             staticAt("B", "BAW", "A320", "BAW9*");
             standNamed("B").reserved = true;
         },
         {},
         {}},
        {"a stand searched with WEEK takes options of any day",
         {{"A", 0, {parkOption("DLH", "B738", "DLH1", "", 6, {20})}}},
         [] { WEEK.value = true; },
         {"A"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetStatics();
        airport(c.stands);
        // This has to follow airport(), since some steps look up stands by id or change them.
        // Calling an empty std::function would throw, so cases without a step are skipped.
        if (c.before)
            c.before();
        std::vector<StaticParkEntry> found;
        // The search enters what it finds in staticPlan, and the ids below are read from there
        // rather than from the local vector.
        lf_fitSearch({3, 20}, 1, 10, found);
        std::vector<std::string> ids;
        for (const StaticParkEntry& e : staticPlan)
            ids.push_back(standList.at(e.standNumber - 1).id);
        EXPECT_EQ(ids, c.planned);
        if (c.after)
            c.after();
        // resetStatics() leaves the statics in place. Without this, the DLH1 static of one case
        // would use up the DLH1 options of the cases after it.
        staticAcs.clear();
    }
}

// Sunday 47 is followed by Monday 0, so the answer lies in another option of the same stand, not
// in the next bit of the same one. A has such an option on Monday and stays; B has one on Tuesday
// only and leaves. Both carry a departure callsign, because an option without one counts as
// staying anyway.
TEST_F(StaticPlanTest, AtHalfHour47TheNextWeekdaySaysWhetherTheStaticStays) {
    airport(
        {{"A",
          0,
          {parkOption("DLH", "B738", "DLH1", "DLH2", 7, {47}), parkOption("DLH", "B738", "DLH1", "DLH2", 1, {0})}},
         {"B",
          100,
          {parkOption("DLH", "B738", "DLH3", "DLH4", 7, {47}), parkOption("DLH", "B738", "DLH3", "DLH4", 2, {0})}}});
    std::vector<StaticParkEntry> found;
    lf_searchStands({7, 47}, 1, 0, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].staysNextSlot);   // Monday half-hour 0 is held
    EXPECT_FALSE(found[1].staysNextSlot);  // only Tuesday's
}

// All three options fit the slot, but a static already stands on A under BAW1. The search must
// choose that option even though RANDOM is on, so that the aircraft standing there matches its
// plan entry.
TEST_F(StaticPlanTest, WithRandomTheOptionAStaticStandsUnderIsPicked) {
    RANDOM.value = true;
    threadRng().seed(7);
    airport({{"A",
              0,
              {parkOption("DLH", "B738", "DLH1", "", 3, {20}), parkOption("BAW", "A320", "BAW1", "BAW2", 3, {20}),
               parkOption("DLH", "B738", "DLH5", "", 3, {20})}}});
    staticAt("A", "BAW", "A320", "BAW2*", {3, 18}, "BAW1", "BAW2");
    // A free choice among three options would hit BAW1 five times in a row only once in 243 tries,
    // so the repetition tells the rule from luck.
    for (int i = 0; i < 5; ++i) {
        std::vector<StaticParkEntry> found;
        // The search marks the stand as planned; while that mark is set, the next round would find
        // nothing.
        standNamed("A").staticPlanned = false;
        lf_searchStands({3, 20}, 1, 0, found);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].callsign1, "BAW1");  // not consumed by the static standing under it
    }
}

// Only B has a departure callsign, so only B needs the stay test. A comes before it in stand order
// and is kept, while C comes after it and is never reached, although its option fits just as well.
TEST_F(StaticPlanTest, AnExceptionEndsTheSearchAndKeepsTheEntriesFoundBeforeIt) {
    // Half-hour -5 of Wednesday searches Tuesday 21:30; the stay test of B's coupled option then
    // asks the half-hour after -5, which throws.
    airport({{"A", 0, {parkOption("DLH", "B738", "DLH1", "", 2, {43})}},
             {"B", 100, {parkOption("DLH", "B738", "DLH3", "DLH4", 2, {43})}},
             {"C", 200, {parkOption("DLH", "B738", "DLH5", "", 2, {43})}}});
    std::vector<StaticParkEntry> found;
    lf_searchStands({3, -5}, 1, 0, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].callsign1, "DLH1");
    EXPECT_TRUE(standNamed("A").staticPlanned);
    EXPECT_FALSE(standNamed("C").staticPlanned);
    const std::vector<std::string> logged = logFrom("lf_searchStands: day: day=3 hh=-5, offset 0: ");
    ASSERT_FALSE(logged.empty());
    // rfind with position 0 can match only at the very start, which makes it a test for the
    // prefix.
    EXPECT_EQ(logged.front().rfind("===> lf_searchStands: day: day=3 hh=-5, offset 0: ", 0), 0u);  // highlighted
}

// Random small airports: stands with neighbours, options over two days, statics, stayers and a
// plan; the planning with its indexes gives the plan and consumed options the walks give.
TEST_F(StaticPlanTest, IndexesAnswerAsTheWalks) {
    // The fixed seed gives the same airports on each run of one build. Several draws are arguments
    // of a single call, whose order of evaluation C++ leaves open, so another compiler may build
    // different airports.
    std::mt19937 rng(12345);
    const char* airlines[] = {"DLH", "BAW"};
    const char* types[] = {"B738", "A320"};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        resetStatics();
        RANDOM.value = round % 2 == 1;
        std::vector<TestStand> stands;
        const int n = 3 + static_cast<int>(rng() % 10);
        for (int i = 0; i < n; ++i) {
            // Stands are 25 m apart plus a shift of 0 to 39 m, so circles of 20 m radius often
            // overlap and list order need not be order from west to east. The few airlines,
            // callsign numbers and registrations make matches between options, statics and stayers
            // frequent.
            TestStand t{"S" + std::to_string(i), 25.0 * i + static_cast<double>(rng() % 40), {}};
            const int k = static_cast<int>(rng() % 5);
            for (int j = 0; j < k; ++j) {
                const std::string a = airlines[rng() % 2];
                t.options.push_back(parkOption(a, types[rng() % 2], a + std::to_string(rng() % 6),
                                               rng() % 2 ? a + std::to_string(10 + rng() % 6) : "", 2 + rng() % 2,
                                               {static_cast<int>(rng() % 4), static_cast<int>(rng() % 4)}, rng() % 2,
                                               rng() % 3 ? "" : "D-A" + std::to_string(rng() % 4)));
            }
            stands.push_back(std::move(t));
        }
        airport(stands);
        const int statics = static_cast<int>(rng() % 4);
        for (int i = 0; i < statics; ++i) {
            const std::string a = airlines[rng() % 2];
            SimAc& s = staticAt("S" + std::to_string(rng() % n), a, types[rng() % 2],
                                a + std::to_string(rng() % 6) + "*", {3, 1}, a + std::to_string(rng() % 6), "",
                                rng() % 3 ? SimState::InSim : SimState::CreateQueued);
            s.registration = rng() % 2 ? "D-A" + std::to_string(rng() % 4) : "";
        }
        if (rng() % 2)
            liveStayers.push_back({"DLH" + std::to_string(rng() % 6), 0, 3});
        recentLiveCallsigns = {"BAW" + std::to_string(rng() % 6) + "_"};
        // Planning marks stands and consumes options, so both runs have to begin from copies of
        // the same state.
        const std::vector<Stand> start = standList;
        const std::vector<StaticParkEntry> startPlan = staticPlan;
        const DaySlot now{3, static_cast<std::int32_t>(rng() % 4)};
        MAX_FIT.value = static_cast<int>(rng() % 6);
        const std::uint32_t seed = rng();

        const auto plan = [&](bool walks) {
            standList = start;
            staticPlan = startPlan;
            staticPlanWalks = walks;
            // With RANDOM on, the options are drawn from this generator. The same seed gives both
            // runs the same draws, provided they draw equally often and in the same order.
            threadRng().seed(seed);
            lf_planRealThenSoft(now, 1 + static_cast<std::int64_t>(seed % static_cast<std::uint32_t>(n)), 0);
            std::vector<std::string> out;
            for (const StaticParkEntry& e : staticPlan)
                out.push_back(fmt::format("{}:{}:{}:{}", e.standNumber, e.halfHoursBack, e.callsign1, e.staysNextSlot));
            // The serials of all options are added to the result, so a run that consumed a
            // different option fails even when the two plans agree.
            for (const Stand& s : standList)
                for (const ParkPosOption& o : s.options)
                    out.push_back(std::to_string(o.serial));
            return out;
        };
        // resetStatics() switches this off in each round, so it is set again before the two runs.
        PARK_SOFT.value = true;
        // The two calls may be evaluated in either order; that does not matter, since each
        // restores the stands, plan and seed before it plans.
        EXPECT_EQ(plan(false), plan(true));
    }
}

}  // namespace
