// Static aircraft made from the plan: their callsigns, the live and static conflicts that drop an
// entry, the creation values, the hexid counter, and the park limits that remove the longest
// parked live aircraft and the oldest static.
#include <gtest/gtest.h>

#include "static_parking_support.h"

namespace {

using namespace zeb;
using dvtn_test::parkOption;
using dvtn_test::StaticParkingTest;

using StaticCreationTest = StaticParkingTest;

// Airline DLH, type B738 and registration D-ABCD are the same in each entry, so a test varies just
// the stand, the two callsigns, whether the aircraft stays, and how many half-hours back it was
// found.
StaticParkEntry entry(std::uint32_t stand, std::string cs1, std::string cs2 = "", bool stays = true,
                      std::uint32_t back = 0) {
    return {stand, back, "DLH", "B738", std::move(cs1), std::move(cs2), "D-ABCD", stays};
}

// An aircraft that stays takes its arrival callsign cs1, one about to leave its departure callsign
// cs2.
TEST_F(StaticCreationTest, CallsignFromTheArrivalOrDepartureCallsign) {
    struct Case {
        const char* cs1;
        const char* cs2;
        bool stays;
        const char* expected;
    };
    // Trailing underscores go before the star is added, so "XYZ1__" gives "XYZ1*". A callsign
    // already ending in a star is kept as it is, even with an underscore in front of the star:
    // "XYZ2_*" stays "XYZ2_*" and gets no second star.
    for (const Case c : {Case{"XYZ123_", "XYZ124", true, "XYZ123*"}, Case{"XYZ123", "XYZ124", false, "XYZ124*"},
                         Case{"XYZ123*", "", true, "XYZ123*"}, Case{"XYZ1__", "", true, "XYZ1*"},
                         Case{"XYZ1", "XYZ2_*", false, "XYZ2_*"}}) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(lf_staticCallsign(entry(1, c.cs1, c.cs2, c.stays)), c.expected);
    }
}

TEST_F(StaticCreationTest, AnEntryBecomesAQueuedStaticAtItsStand) {
    airport({{"A1", 0}, {"A2", 100}});
    currentDaySlot.store({1, 1});
    // Each call of lf_parkStatic makes one static and takes the entry from the back of the plan,
    // so stand 1, listed last, comes first and stand 2 waits for the second call.
    staticPlan = {entry(2, "", "DLH2", true, 3), entry(1, "DLH1_", "DLH2", true, 3)};
    lf_parkStatic();
    ASSERT_EQ(staticAcs.size(), 1u);
    const SimAc& s = staticAcs[0];
    EXPECT_EQ(s.callsign, "DLH1*");
    EXPECT_EQ(s.hexid, 1u);
    EXPECT_EQ(s.standId, 1);
    EXPECT_EQ(s.simState, SimState::CreateQueued);
    // From day 1 half-hour 1, three steps back pass half-hour 0, then day 7 half-hour 47, and end
    // at day 7 half-hour 46.
    EXPECT_EQ(s.parkSlot, (DaySlot{7, 46}));  // Monday 1 moved back by 3
    EXPECT_EQ(s.liveryTitle, "Boeing 737-800 Lufthansa");
    EXPECT_EQ(s.registration, "D-ABCD");
    ASSERT_EQ(staticCreates.size(), 1u);
    const AiCreateRequest& r = staticCreates[0];
    EXPECT_EQ(r.callsign, "DLH1*");
    EXPECT_EQ(r.hexid, 1u);
    EXPECT_DOUBLE_EQ(r.initPos.latitude, standList[0].latitude);
    EXPECT_DOUBLE_EQ(r.initPos.longitude, standList[0].longitude);
    // The request carries degrees: 0.5 radians is about 28.65 degrees.
    EXPECT_DOUBLE_EQ(r.initPos.heading, 0.5 * 57.29577951308232);
    EXPECT_EQ(r.initPos.onGround, 1u);
    EXPECT_EQ(r.initPos.altitude, 0);
    EXPECT_EQ(r.initPos.airspeed, 0u);
    lf_parkStatic();  // no arrival callsign: airline, hexid and "*"
    ASSERT_EQ(staticAcs.size(), 2u);
    EXPECT_EQ(staticAcs[1].callsign, "DLH2*");
}

TEST_F(StaticCreationTest, LiveAndStaticAircraftAtTheStandOrNextToItDropTheEntry) {
    struct Case {
        const char* what;
        std::function<void()> occupy;
        const char* line;
    };
    // The occupants are functions because they need the stands, which are built afresh for each
    // case after the lists are cleared. A live aircraft blocks while it is still entering the
    // stand, and a static blocks while it is still queued.
    const std::vector<Case> cases = {
        {"live entering", [] { liveParkedAt("A", "BAW5", 3).motionState = MotionState::EnteringStand; },
         "A       : no static parking for DLH1, live aircraft BAW5 standing here"},
        {"live parked next door", [] { liveParkedAt("B", "BAW6", 3); },
         "A       : no static parking for DLH1, live aircraft BAW6 is adjacent at B, possibly colliding"},
        {"static queued next door",
         [] {
             staticAt("B", "BAW", "A320", "BAW7*", {3, 20}, "", "", SimState::CreateQueued);
         },
         "A       : no static parking for DLH1, static aircraft BAW7* is adjacent at B, possibly colliding"},
        {"stand missing", [] { staticPlan.back().standNumber = 9; }, "===> stand with id 9 not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetStatics();
        liveAcs.clear();
        staticAcs.clear();
        airport({{"A", 0}, {"B", 30}, {"C", 200}});
        // The plan must be filled before occupy() runs, since the last case changes the stand
        // number of the entry at its back.
        staticPlan = {entry(1, "DLH1")};
        c.occupy();
        // Counted after occupy(), because one case adds a static of its own; the check below is
        // that lf_parkStatic adds none.
        const std::size_t statics = staticAcs.size();
        lf_parkStatic();
        // A blocked entry is dropped for good and not kept for a later try.
        EXPECT_TRUE(staticPlan.empty());
        EXPECT_EQ(staticAcs.size(), statics);
        EXPECT_TRUE(logHas(c.line));
    }
}

TEST_F(StaticCreationTest, HexidsWrapAfter9999AndSkipThoseStillHeld) {
    airport({{"A", 0}, {"B", 100}, {"C", 200}, {"D", 300}});
    // The counter holds the last number given out: 9998 leads to 9999, then the wrap reaches 0,
    // which BAW1* holds, so 1 follows and then 2.
    staticHexCounter = 9998;
    staticAt("D", "BAW", "A320", "BAW1*").hexid = 0;  // still held after the wrap
    for (std::uint32_t s : {1u, 2u, 3u}) {
        staticPlan = {entry(s, "DLH" + std::to_string(s))};
        lf_parkStatic();
    }
    ASSERT_EQ(staticAcs.size(), 4u);
    EXPECT_EQ(staticAcs[1].hexid, 9999u);
    EXPECT_EQ(staticAcs[2].hexid, 1u);  // 0 is held
    EXPECT_EQ(staticAcs[3].hexid, 2u);
}

TEST_F(StaticCreationTest, NoLiveryNoStatic) {
    airport({{"A", 0}});
    // Written out in full because entry() fixes an airline and type that do have a livery.
    staticPlan = {{1, 0, "QQQ", "F16", "QQQ1", "", "", true}};
    lf_parkStatic();
    EXPECT_TRUE(staticAcs.empty());
    EXPECT_TRUE(staticCreates.empty());
}

TEST_F(StaticCreationTest, ParkLimits) {
    struct Case {
        const char* what;
        int wanted;
        bool initialLoadOnly;
        bool liveRemoved;
        bool staticRemoved;
    };
    // Six aircraft are parked in each case, four live and two static. That is over a limit of 4
    // and under a limit of 7. With INITIAL_LOAD_ONLY set the live ones are spared, but the static
    // still goes.
    for (const Case c : {Case{"W 4: the longest parked live and the oldest static", 4, false, true, true},
                         Case{"INITIAL_LOAD_ONLY: only the oldest static", 4, true, false, true},
                         Case{"W 7: nothing", 7, false, false, false}}) {
        SCOPED_TRACE(c.what);
        resetStatics();
        liveAcs.clear();
        staticAcs.clear();
        airport({{"A", 0}, {"B", 100}, {"C", 200}, {"D", 300}, {"E", 400}, {"F", 500}});
        lastWantedStatics = c.wanted;
        INITIAL_LOAD_ONLY.value = c.initialLoadOnly;
        currentDaySlot.store({1, 10});
        liveParkedAt("A", "DLH10", 30);
        liveParkedAt("B", "DLH11", 300);
        liveParkedAt("C", "DLH12", 20);
        liveParkedAt("D", "DLH13", 10);
        staticAt("E", "BAW", "A320", "BAW1*", {1, 2});
        // At day 1 half-hour 10 this one is 18 half-hours old, 8 up to the end of day 7 and 10
        // after it, while BAW1* is only 8. Comparing day numbers alone would not show that.
        staticAt("F", "BAW", "A320", "BAW2*", {7, 40});  // the older, across the week
        lf_checkMaxPark(1);
        EXPECT_EQ(liveAcs[1].simState == SimState::Removing, c.liveRemoved);
        if (c.liveRemoved) {
            EXPECT_TRUE(logHas("B: DLH11    max park exceeded, removed"));
        }
        // DLH10 is the second longest parked, so its staying shows that one call removes no more
        // than one live aircraft.
        EXPECT_EQ(liveAcs[0].simState, SimState::InSim);
        EXPECT_EQ(staticAcs[1].simState == SimState::Removing, c.staticRemoved);
        EXPECT_EQ(staticAcs[0].simState, SimState::InSim);
    }
    // Wanted 0: every call removes the oldest static left in the simulator.
    liveAcs.clear();
    staticAcs.clear();
    lastWantedStatics = 0;
    staticAt("E", "BAW", "A320", "BAW1*", {1, 2});
    staticAt("F", "BAW", "A320", "BAW2*", {7, 40});
    lf_checkMaxPark(0);
    EXPECT_EQ(staticAcs[1].simState, SimState::Removing);
    EXPECT_EQ(staticAcs[0].simState, SimState::InSim);
    // Nothing in this test takes a removed static out of the list, so it is erased by hand; BAW1*
    // is then the oldest left.
    staticAcs.erase(staticAcs.begin() + 1);
    lf_checkMaxPark(0);
    EXPECT_EQ(staticAcs[0].simState, SimState::Removing);
}

TEST_F(StaticCreationTest, TheLongestParkedLiveAircraftLeave) {
    airport({{"A", 0}, {"B", 100}, {"C", 200}});
    liveParkedAt("A", "DLH10", 30);
    liveParkedAt("B", "DLH11", 300);
    liveParkedAt("C", "DLH12", 60);
    // Of 30, 300 and 60 the two largest go, whatever their order in the list.
    lf_removeLongestParkedLive(2);
    EXPECT_EQ(liveAcs[0].simState, SimState::InSim);
    EXPECT_EQ(liveAcs[1].simState, SimState::Removing);
    EXPECT_EQ(liveAcs[2].simState, SimState::Removing);
    EXPECT_TRUE(logHas("live parked " + liveAcs[1].acText() + " at B removed"));
    // Two aircraft are already being removed, so only DLH10 is left to take; a count above that is
    // no error.
    lf_removeLongestParkedLive(5);  // more than there are
    EXPECT_EQ(liveAcs[0].simState, SimState::Removing);
}

}  // namespace

namespace {

// The static an adjustment replaces under its departure callsign is still being removed when its
// successor's turn comes: it does not block it, while any other static there does.
TEST_F(StaticCreationTest, TheReplacedStaticBeingRemovedGivesWayToItsSuccessor) {
    airport({{"A", 0}});
    // The old static shares stand, callsigns and registration with the entry below, which is what
    // marks it as the one being replaced.
    SimAc& old = staticAt("A", "DLH", "B738", "DLH1*", {3, 18}, "DLH1", "DLH2", SimState::Removing);
    old.registration = "D-ABCD";
    staticPlan = {entry(1, "DLH1", "DLH2", false, 2)};
    lf_parkStatic();
    ASSERT_EQ(staticAcs.size(), 2u);
    EXPECT_EQ(staticAcs[1].callsign, "DLH2*");
    // The successor is taken out again, so that only the old static can block the stand. Its
    // arrival callsign then no longer matches the entry's, and it blocks although it is still
    // being removed.
    staticAcs.pop_back();
    staticAcs[0].callsign1 = "DLH9";
    staticPlan = {entry(1, "DLH1", "DLH2", false, 2)};
    lf_parkStatic();
    EXPECT_EQ(staticAcs.size(), 1u);
}

// Without a week slot nothing ages: the plan waits (one line), and the park limit removes no
// static by age.
TEST_F(StaticCreationTest, WithoutAWeekSlotThePlanWaitsAndNoStaticAges) {
    airport({{"A", 0}, {"B", 100}});
    currentDaySlot.store({0, 0});
    staticPlan = {entry(1, "DLH1")};
    lf_parkStatic();
    // The second call must leave the entry in the plan as well, and must not repeat the log line.
    lf_parkStatic();
    EXPECT_EQ(staticPlan.size(), 1u);
    EXPECT_TRUE(staticAcs.empty());
    EXPECT_EQ(logFrom("lf_parkStatic: no week slot for day 0 half-hour 0, skipped").size(), 1u);
    staticAt("B", "BAW", "A320", "BAW1*");
    // With none wanted this static would be removed at once if its age could be told.
    lastWantedStatics = 0;
    lf_checkMaxPark(0);
    EXPECT_EQ(staticAcs[0].simState, SimState::InSim);
    EXPECT_TRUE(logHas("lf_checkMaxPark: no week slot for day 0 half-hour 0, skipped"));
    currentDaySlot.store({3, 20});
    // The waiting entry is made although lastWantedStatics is still 0: creation does not apply the
    // park limit, lf_checkMaxPark does.
    lf_parkStatic();  // with a week slot the entry is made
    EXPECT_TRUE(staticPlan.empty());
    EXPECT_EQ(staticAcs.size(), 2u);
}

}  // namespace
