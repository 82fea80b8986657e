// The aircraft records: per-category constants, a new live aircraft, the settings events, the
// removal from the simulator, tick arithmetic across the wrap and the learning half-hours.
#include "traffic/aircraft_records.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "airportdata/stand_list.h"
#include "simlink/sim_vocabulary.h"
#include "traffic/stand_services.h"
#include "traffic_test_support.h"

namespace {

using namespace zeb;
using dvtn_test::TrafficTest;

class RecordsTest : public TrafficTest {};

// The tolerance absorbs rounding in radians but is far smaller than the gap between the two
// pitches a profile may have.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-12;
}

TEST_F(RecordsTest, AProfileTakesItsCategorysConstantsWithExactlyChangedPitches) {
    AcIdentity heavy;
    heavy.type = "B744";
    // A pitch takes one of two values, 2.5 percent either side of -5 degrees for the Heavy's
    // rotation and 5 percent either side of -15 for the Light's climb. Repeating the construction
    // gives both a chance to appear.
    for (int i = 0; i < 20; ++i) {
        AcIdentity id = heavy;
        AcProfile p(std::move(id));
        p.setLiveConstants();
        EXPECT_EQ(p.category, 3);
        EXPECT_EQ(p.rotationTicks, 250);
        EXPECT_EQ(p.climbPitchTicks, 400);
        EXPECT_EQ(p.flareTicks, 450);
        EXPECT_EQ(p.touchdownTicks, 450);
        EXPECT_DOUBLE_EQ(p.turnRateStd, 0.05 * degToRad);
        EXPECT_EQ(p.turnRate, p.turnRateStd);
        EXPECT_EQ(p.maxClimbStep, 0.5);
        EXPECT_EQ(p.pushbackSpeed, 3.0);
        EXPECT_TRUE(near(p.rotationPitch, -5.125 * degToRad) || near(p.rotationPitch, -4.875 * degToRad));
        AcIdentity light;
        light.type = "C172";
        AcProfile l(std::move(light));
        EXPECT_TRUE(near(l.climbPitch, -15.75 * degToRad) || near(l.climbPitch, -14.25 * degToRad));
        EXPECT_EQ(l.turnRateStd, 0);  // static aircraft keep the live constants at 0
    }
}

TEST_F(RecordsTest, ANewLiveAircraftStartsBufferedWithOneReport) {
    TrafficRecord r = record(20001, "DLH1", 100, 50, 8);
    // Copied out before the next line moves the identity part out of the record.
    const PosReport first = r.pos;
    LiveAc a(first, AcProfile(std::move(static_cast<AcIdentity&>(r))), 100);
    EXPECT_EQ(a.motionState, MotionState::New);
    EXPECT_EQ(a.prevMotionState, MotionState::New);
    EXPECT_EQ(a.simState, SimState::Buffered);
    EXPECT_EQ(a.agl, 2500);
    EXPECT_EQ(a.dueLeadLimit, 1000);
    EXPECT_EQ(a.dueLagLimit, 1000);
    EXPECT_EQ(a.countdown, 1);
    EXPECT_EQ(a.throttleIndex, 5);
    EXPECT_EQ(a.flapsIndex, 4);
    EXPECT_EQ(a.objectId, 0u);
    EXPECT_EQ(a.reports.size(), 1u);
    EXPECT_EQ(a.lastStamp, 100);
    EXPECT_EQ(a.callsign, "DLH1");
    EXPECT_FALSE(a.curve.active());
}

TEST_F(RecordsTest, SettingsEventsAreSentOnlyWhenTheyChange) {
    LiveAc a;
    a.objectId = 9;
    a.setFlaps(4);  // the initial index
    EXPECT_TRUE(events().empty());
    a.setFlaps(0);
    a.setThrottle(2);
    // Index 5 sends nothing itself but is remembered, so the following 2 counts as a change and is
    // sent again. The last call repeats 2 and is silent, which leaves one flaps event and two
    // throttle events.
    a.setThrottle(5);
    a.setThrottle(2);
    a.setThrottle(2);
    auto sent = events();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].eventId, FLAPS_SET);
    EXPECT_EQ(sent[0].data, 0u);
    EXPECT_EQ(sent[1].eventId, THROTTLE_SET);
    EXPECT_EQ(sent[1].data, 8191u);
    EXPECT_EQ(sent[2].data, 8191u);
    EXPECT_THROW(a.setThrottle(7), std::out_of_range);
    clearEvents();
    LiveAc heli;
    // For this category flaps and gear send no event, so the throttle is the only one expected.
    heli.category = 5;
    heli.objectId = 10;
    heli.setFlaps(1);
    heli.setGear(true);
    heli.setThrottle(4);
    sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].eventId, THROTTLE_SET);
}

TEST_F(RecordsTest, ACargoStandNeverShowsCabinLights) {
    for (int i = 0; i < 30; ++i) {
        clearEvents();
        SimAc s;
        s.objectId = 4;
        s.standCargo = true;
        s.setParkedSystems();
        const auto sent = events();
        ASSERT_FALSE(sent.empty());
        // The cabin lights must be the last event sent as well as off, since back() looks at
        // nothing else.
        EXPECT_EQ(sent.back().eventId, CABIN_LIGHTS_SET);
        EXPECT_EQ(sent.back().data, 0u);
    }
}

TEST_F(RecordsTest, RemovalDependsOnWhereTheAircraftIs) {
    {
        // The lock is held for this block only, as removeFromSim() below changes the stand list
        // itself.
        std::lock_guard lock(standListMutex);
        standList.clear();
        standList.emplace_back("A1", std::vector<ParkPosOption>{}, StandPose{50, 8, 0}, 30.0, false, false, false);
        standList.back().number = 1;
        standList.back().liveOccupied = true;
    }
    struct Case {
        SimState state;
        std::uint32_t objectId;
        SimState after;
        bool flagged, whenCreated, queued;
    };
    // What happens depends on whether the simulator has an object yet. A buffered aircraft is only
    // flagged, and one whose creation is queued is marked for removal once it exists. One in the
    // simulator changes to Removing, but is queued only if it has an object id to remove.
    const Case cases[] = {
        {SimState::Buffered, 0, SimState::Buffered, true, false, false},
        {SimState::CreateQueued, 0, SimState::CreateQueued, false, true, false},
        {SimState::InSim, 55, SimState::Removing, false, false, true},
        {SimState::InSim, 0, SimState::Removing, false, false, false},
        {SimState::Removing, 55, SimState::Removing, false, false, true},  // queued once more
    };
    for (const Case& c : cases) {
        removals.clear();
        LiveAc a;
        a.simState = c.state;
        a.objectId = c.objectId;
        a.removeFromSim();
        EXPECT_EQ(a.simState, c.after);
        EXPECT_EQ(a.removeFlag, c.flagged);
        EXPECT_EQ(a.removeWhenCreated, c.whenCreated);
        EXPECT_EQ(!removals.empty(), c.queued);
    }
    LiveAc parked;
    parked.simState = SimState::InSim;
    parked.objectId = 60;
    // Matches the number given to the stand above; the removal finds the stand by it and clears
    // its liveOccupied.
    parked.standId = 1;
    parked.removeFromSim();
    std::lock_guard lock(standListMutex);
    EXPECT_FALSE(standList[0].liveOccupied);
}

TEST_F(RecordsTest, TicksCompareAcrossTheWrap) {
    const std::int32_t last = std::numeric_limits<std::int32_t>::max();
    // Plain signed addition would overflow here, which is undefined in C++. After the wrap the
    // later tick is the smaller number, so a plain comparison would also put the two in the wrong
    // order.
    const std::int32_t next = gf_tickAdd(last, 1);
    EXPECT_EQ(next, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(gf_tickBefore(last, next));
    EXPECT_EQ(gf_tickDiff(next, last), 1);
    EXPECT_EQ(gf_tickDiff(gf_tickAdd(last, 300), last), 300);
    EXPECT_FALSE(gf_tickBefore(next, last));
}

// The pair is a day and a half-hour from 0 to 47, and the calls build on each other, so their
// order matters. From {1, 47} to {2, 1} are two half-hours, too few unless the last argument is
// true. The call at {2, 4} is due and becomes the new start, which is why {2, 6} is again too
// early.
TEST_F(RecordsTest, TheSoftLearningWaitsThreeHalfHoursPerAircraft) {
    EXPECT_TRUE(lf_isLearnDue({1, 47}, 7, false));
    EXPECT_FALSE(lf_isLearnDue({2, 1}, 7, false));  // two half-hours later, across midnight
    EXPECT_TRUE(lf_isLearnDue({2, 1}, 7, true));
    EXPECT_TRUE(lf_isLearnDue({2, 4}, 7, false));
    EXPECT_FALSE(lf_isLearnDue({2, 6}, 7, false));
    EXPECT_TRUE(lf_isLearnDue({2, 6}, 8, false));  // another aircraft
}

}  // namespace
