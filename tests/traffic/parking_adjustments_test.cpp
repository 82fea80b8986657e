// The parking adjustments: which live parked aircraft stay, the surplus of live aircraft, statics
// against plan entries of their own or a neighbouring stand, the schedule test, departures
// replanned under their departure callsign, and the surplus worked off to the wanted number.
#include <gtest/gtest.h>

#include "static_parking_support.h"

namespace {

using namespace zeb;
using dvtn_test::parkOption;
using dvtn_test::StaticParkingTest;

using ParkingAdjustmentsTest = StaticParkingTest;

// The limit depends on the aircraft: the B744 stays at 179 minutes and leaves at 181, while the
// others stay at 90 and leave at 91. The aircraft near its stand stays despite its 500 minutes and
// is listed with 0. The one still queued for creation is neither listed nor counted.
TEST_F(ParkingAdjustmentsTest, LiveStayersByCategoryAndMinutes) {
    airport({{"A", 0}, {"B", 100}, {"C", 200}, {"D", 300}, {"E", 400}, {"F", 500}});
    liveParkedAt("A", "BAW1", 179, "B744");
    liveParkedAt("B", "BAW2", 181, "B744");
    liveParkedAt("C", "DLH3", 90);
    liveParkedAt("D", "DLH4", 91);
    liveParkedAt("E", "DLH5", 500).nearStand = true;  // reported at its stand
    liveParkedAt("F", "DLH6", 5).simState = SimState::CreateQueued;
    lf_liveStayers();
    std::vector<std::string> stayers;
    for (const LiveStayer& l : liveStayers)
        stayers.push_back(l.callsign + ":" + std::to_string(l.minutes));
    // The shortest parked comes first, whatever the order of stands. Taking a surplus from the
    // longest parked relies on these minutes.
    EXPECT_EQ(stayers, (std::vector<std::string>{"DLH5:0", "DLH3:90", "BAW1:179"}));
    EXPECT_EQ(liveAcs[1].simState, SimState::Removing);
    EXPECT_EQ(liveAcs[3].simState, SimState::Removing);

    // Emptied so that the count below comes from the second call alone.
    liveStayers.clear();
    // BAW2 is put back in the simulator while DLH4 stays on its way out, which leaves BAW1, BAW2,
    // DLH3 and DLH5: four stayers, with the time limits no longer applied.
    liveAcs[1].simState = SimState::InSim;
    INITIAL_LOAD_ONLY.value = true;
    lf_liveStayers();
    EXPECT_EQ(liveStayers.size(), 4u);  // every one in the simulator stays
}

TEST_F(ParkingAdjustmentsTest, MoreStayersThanWantedTheLongestParkedLeave) {
    std::vector<dvtn_test::TestStand> stands;
    for (int i = 0; i < 10; ++i)
        stands.push_back({"S" + std::to_string(i), 100.0 * i});
    airport(stands);
    // All ten stands could be used at 100 percent, but the cap brings the wanted number down to 5.
    // Seven aircraft parked for 10 to 16 minutes are 2 too many, and those with 16 and 15 minutes
    // go.
    CUSTOM_MAX_PARK.value = 5;
    parking_percentage.value = 100;
    for (int i = 0; i < 7; ++i)
        liveParkedAt("S" + std::to_string(i), "DLH" + std::to_string(i), 10 + i);
    gf_adjustParking();
    EXPECT_TRUE(logHas("Parking adjustments: 2 more live ac than wanted"));
    EXPECT_EQ(liveStayers.size(), 5u);
    EXPECT_EQ(liveAcs[6].simState, SimState::Removing);
    EXPECT_EQ(liveAcs[5].simState, SimState::Removing);
    EXPECT_EQ(liveAcs[4].simState, SimState::InSim);
}

TEST_F(ParkingAdjustmentsTest, AStaticAgainstAPlanEntryForItsStand) {
    struct Case {
        std::uint32_t back;
        bool removed;
    };
    // The static has stood since slot 20 and it is slot 30 now, so 10 half-hours. An entry that
    // starts now puts it out. One that began 15 half-hours ago, before the static came, lets it
    // stay.
    for (const Case c : {Case{0, true}, Case{15, false}}) {
        SCOPED_TRACE(c.back);
        resetStatics();
        staticAcs.clear();
        airport({{"A", 0}});
        currentDaySlot.store({3, 30});
        staticAt("A", "BAW", "A320", "BAW1*", {3, 20});
        // The first number is the stand: 1 is A, the stand of the static itself.
        staticPlan = {{1, c.back, "DLH", "B738", "DLH1", "", "", true}};
        lf_keepOrRemoveStatic(staticAcs[0]);
        EXPECT_EQ(staticRemovals.size(), c.removed ? 1u : 0u);
        EXPECT_EQ(keptStatics.size(), c.removed ? 0u : 1u);
        EXPECT_EQ(staticPlan.size(), c.removed ? 1u : 0u);  // a kept static takes the entry's place
    }
}

TEST_F(ParkingAdjustmentsTest, KeepOrRemoveOneStatic) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        bool kept;
        std::size_t planLeft;
    };
    // Each case changes one thing around the same static, BAW1* on stand A. The last number tells
    // what becomes of the plan: an entry for the static itself is used up when it is kept, while
    // an entry for the stand next door remains in both outcomes.
    const std::vector<Case> cases = {
        {"the planned aircraft itself",
         [] {
             // Same airline, type and callsigns as the static, so the plan asks for what is
             // already there.
             staticPlan = {{1, 0, "BAW", "A320", "BAW1", "BAW2", "", true}};
         },
         true, 0},
        {"its arrival callsign is live", [] { recentLiveCallsigns = {"BAW1"}; }, false, 0},
        {"an entry next door it collides with, found now",
         [] {
             staticPlan = {{2, 0, "DLH", "B738", "DLH1", "", "", true}};
         },
         false, 1},
        {"an entry far enough next door: the schedule decides",
         [] {
             // A C172 at B leaves room for the A320 at A, where the B738 of the case before did
             // not. With no collision the option at A decides, and slot 14 is recent enough.
             staticPlan = {{2, 0, "PVT", "C172", "PVT1", "", "", true}};
             standNamed("A").options.push_back(parkOption("BAW", "A320", "BAW1", "BAW2", 3, {14}));
             standNamed("A").options.back().serial = 1;
         },
         true, 1},
        {"the schedule: held 6 half-hours back",
         [] {
             // It is slot 20, so an option last held in slot 14 is 6 half-hours back and just
             // inside the window of 6.
             standNamed("A").options.push_back(parkOption("BAW", "A320", "BAW1", "BAW2", 3, {14}));
             standNamed("A").options.back().serial = 1;
         },
         true, 0},
        {"the schedule: held 7 half-hours back",
         [] {
             // One slot earlier makes 7 half-hours, outside the window, and the static has to go.
             standNamed("A").options.push_back(parkOption("BAW", "A320", "BAW1", "BAW2", 3, {13}));
             standNamed("A").options.back().serial = 1;
         },
         false, 0},
        {"a static on a stand no longer listed", [] { staticAcs[0].standId = 9; }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetStatics();
        staticAcs.clear();
        // The two stands are just 45 apart, closer than the 100 used in the other tests, so that
        // aircraft on both can collide.
        airport({{"A", 0, {}, 25}, {"B", 45, {}, 25}});
        realFitWindow = 6;
        staticAt("A", "BAW", "A320", "BAW1*", {3, 18}, "BAW1", "BAW2");
        // Runs after the stands and the static exist, because the cases change them or add an
        // option to stand A.
        c.setUp();
        lf_keepOrRemoveStatic(staticAcs[0]);
        EXPECT_EQ(keptStatics.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(staticRemovals.size(), c.kept ? 0u : 1u);
        EXPECT_EQ(staticPlan.size(), c.planLeft);
    }
}

// One adjustment at a dozen stands: a static that keeps its stand, one replaced under its
// departure callsign, one whose time is over, a new entry, and the counts within the wanted
// number.
TEST_F(ParkingAdjustmentsTest, AnAdjustmentKeepsReplacesRemovesAndAdds) {
    std::vector<dvtn_test::TestStand> stands;
    for (int i = 0; i < 12; ++i)
        stands.push_back({"S" + std::to_string(i), 100.0 * i});
    stands[0].options = {parkOption("DLH", "B738", "DLH1", "DLH2", 3, {18, 19, 20, 21})};      // stays
    stands[1].options = {parkOption("BAW", "A320", "BAW3", "BAW4", 3, {16, 17, 18, 19, 20})};  // leaves at 21
    // S2: no option of its static any more
    stands[3].options = {parkOption("BAW", "A320", "BAW7", "", 3, {20})};  // new
    airport(stands);
    parking_percentage.value = 50;  // 6 wanted
    // Three statics with three fates. S0 has an option that goes on into slot 21 and stays. S1 is
    // in the last slot of its option and turns into its departure. S2 has no option at all and is
    // removed without a successor on its stand.
    staticAt("S0", "DLH", "B738", "DLH1*", {3, 18}, "DLH1", "DLH2");
    staticAt("S1", "BAW", "A320", "BAW3*", {3, 16}, "BAW3", "BAW4");
    staticAt("S2", "DLH", "B738", "DLH5*", {3, 2}, "DLH5");
    gf_adjustParking();
    std::vector<std::string> kept, removed;
    for (const KeptStatic& k : keptStatics)
        kept.push_back(k.callsign);
    for (const StaticRemoval& r : staticRemovals)
        removed.push_back(r.callsign);
    EXPECT_EQ(kept, (std::vector<std::string>{"DLH1*"}));
    // The removals are not in stand order: DLH5* on S2 comes before BAW3* on S1, so changing the
    // order of the passes breaks this check.
    EXPECT_EQ(removed, (std::vector<std::string>{"DLH5*", "BAW3*"}));
    ASSERT_EQ(staticPlan.size(), 2u);
    EXPECT_EQ(staticPlan[0].callsign2, "BAW4");  // the departure, four half-hours back
    // The departure takes over the time already spent on the stand, from slot 16 to slot 20. It
    // does not stay for the next slot, as the option has no slot 21.
    EXPECT_EQ(staticPlan[0].halfHoursBack, 4u);
    EXPECT_FALSE(staticPlan[0].staysNextSlot);
    EXPECT_EQ(staticPlan[1].callsign1, "BAW7");
    EXPECT_EQ(staticAcs[1].simState, SimState::Removing);
    EXPECT_EQ(staticAcs[2].simState, SimState::Removing);
    EXPECT_EQ(staticAcs[0].simState, SimState::InSim);
    // One kept static and two new entries make 3, well within the 6 wanted, so no surplus has to
    // be worked off.
    EXPECT_TRUE(logHas("Parking adjustments: 2 to be removed, 2 to be added"));
    // Still set after the call, as the removals and additions it ordered are not finished yet.
    EXPECT_TRUE(staticParkingBusy.load());
}

TEST_F(ParkingAdjustmentsTest, TheSurplusLeavesPlanThenOldestKeptStatics) {
    std::vector<dvtn_test::TestStand> stands;
    // Each option holds slots 14 and 20, so the schedule alone would let the four statics stay and
    // the cap of 2 is what sends some away.
    for (int i = 0; i < 10; ++i)
        stands.push_back({"S" + std::to_string(i),
                          100.0 * i,
                          {parkOption("DLH", "B738", "DLH" + std::to_string(i), "", 3, {14, 20})}});
    airport(stands);
    CUSTOM_MAX_PARK.value = 2;
    // Parked since slots 14, 15, 16 and 17, so DLH0 and DLH1 are the oldest and leave. The kept
    // list below starts with the youngest.
    for (int i = 0; i < 4; ++i)
        staticAt("S" + std::to_string(i), "DLH", "B738", "DLH" + std::to_string(i) + "*", {3, 14 + i},
                 "DLH" + std::to_string(i));
    gf_adjustParking();  // plan 0 + 4 kept - 2: the two oldest kept statics leave
    EXPECT_TRUE(staticPlan.empty());
    ASSERT_EQ(keptStatics.size(), 2u);
    EXPECT_EQ(keptStatics[0].callsign, "DLH3*");
    EXPECT_EQ(keptStatics[1].callsign, "DLH2*");

    // Wanted 0: the stayers give way one by one; with INITIAL_LOAD_ONLY on they never do, and the
    // surplus loop ends all the same.
    for (const bool initialLoadOnly : {false, true}) {
        SCOPED_TRACE(initialLoadOnly);
        resetStatics();
        staticAcs.clear();
        liveAcs.clear();
        airport(stands);
        INITIAL_LOAD_ONLY.value = initialLoadOnly;
        CUSTOM_MAX_PARK.value = 0;
        // 60 minutes is within the time limit, so an aircraft that leaves here does so because of
        // the surplus.
        for (int i = 0; i < 3; ++i)
            liveParkedAt("S" + std::to_string(i), "BAW" + std::to_string(i), 60);
        gf_adjustParking();
        EXPECT_EQ(liveStayers.size(), initialLoadOnly ? 3u : 0u);
        for (const LiveAc& a : liveAcs)
            EXPECT_EQ(a.simState, initialLoadOnly ? SimState::InSim : SimState::Removing);
        EXPECT_TRUE(staticPlan.empty());
    }
}

TEST_F(ParkingAdjustmentsTest, ABadWeekSlotAdjustsNothing) {
    airport({{"A", 0, {parkOption("DLH", "B738", "DLH1", "", 3, {20})}}});
    staticAt("A", "BAW", "A320", "BAW1*");
    // A day has slots 0 to 47, so 48 is the first that does not exist.
    currentDaySlot.store({3, 48});
    gf_adjustParking();
    EXPECT_TRUE(logHas("gf_adjustParking: no week slot for day 3 half-hour 48, skipped"));
    // The BAW static has no option on its stand and an ordinary adjustment could remove it; that
    // it stays shows the call ended before touching anything.
    EXPECT_EQ(staticAcs[0].simState, SimState::InSim);
    // The busy flag is not raised either, so a skipped adjustment leaves nothing waiting to be
    // finished.
    EXPECT_FALSE(staticParkingBusy.load());
}

}  // namespace
