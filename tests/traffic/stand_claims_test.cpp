// Stand claims of live aircraft created at a stand: who keeps a stand by callsign and ghost
// mark, neighbours by wing span, and the statics that make way.
#include "traffic/stand_claims.h"

#include <gtest/gtest.h>

#include "stand_claims_fixture.h"

namespace {

using namespace zeb;
using dvtn_test::StandClaimsTest;

TEST_F(StandClaimsTest, AGroundAircraftStandingAtAFreeStandIsCreatedParkedThere) {
    standingAt(30001, "DLH10", north(10));  // 10 m from G1, 26 m from G2
    run(800);
    const LiveAc* ac = live(30001);
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->motionState, MotionState::Parked);
    EXPECT_EQ(ac->simState, SimState::InSim);
    EXPECT_EQ(gf_standName(ac->standId), "G1");
    // The track, cut down to the stand, has ended: the parked aircraft stays for a week-long leg
    // and leaves its stand free for an arriving aircraft.
    EXPECT_FALSE(stand("G1").liveOccupied);
    EXPECT_EQ(ac->holdCount, 1);
    ASSERT_EQ(ac->reports.size(), 1u);
    EXPECT_EQ(ac->reports.front().lat, stand("G1").latitude);
    EXPECT_EQ(ac->reports.front().track, 90);
    const auto object = gf_embeddedSim().aiObjectByAtcId("DLH10");
    ASSERT_TRUE(object.has_value());
    EXPECT_NEAR(gf_distanceNm({object->latitude, object->longitude}, stand("G1").pos()) * metresPerNm, 0, 0.01);
    EXPECT_NEAR(object->headingRad, pi / 2, 1e-6);
}

TEST_F(StandClaimsTest, WhoKeepsAStandAtSpawnGoesByCallsignAndGhostMark) {
    // The holder is pushing back (its stand free again for the search) when the newcomer appears
    // on the stand.
    struct Case {
        const char* holder;
        const char* newcomer;
        bool holderNearStand;
        bool newcomerParks;  // else it is dropped and the holder stays
    };
    const Case cases[] = {
        {"DLH10", "DLH10", false, true},    // same callsign: the holder is the old copy
        {"DLH2", "DLH22", false, false},    // the newcomer's callsign less its last character is the holder's
        {"DLH33", "DLH3", false, true},     // and the other way round: the holder leaves
        {"DLH40_", "BAW40", false, true},   // a ghost holder gives way
        {"DLH50", "BAW50_", false, false},  // a ghost newcomer does not take a stand
        {"DLH60", "BAW60", true, false},    // a holder still near its stand keeps it
        {"DLH70", "BAW70", false, true},    // else the newcomer takes it
    };
    const char* stands[] = {"G4", "G5", "G6", "G7", "G8", "G9", "G10"};
    std::uint32_t hexid = 40000;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.holder) + " / " + c.newcomer);
        const std::uint32_t holderHex = ++hexid, newHex = ++hexid;
        LiveAc& holder = parkedAt(holderHex, c.holder, stands[i]);
        holder.setMotionState(MotionState::Pushback);
        holder.nearStand = c.holderNearStand;
        stand(stands[i]).liveOccupied = false;
        standingAt(newHex, c.newcomer, stand(stands[i]).pos(), "A320");
        run(400);
        const LiveAc* h = live(holderHex);
        const LiveAc* n = live(newHex);
        EXPECT_EQ(h != nullptr && h->simState == SimState::InSim, !c.newcomerParks);
        EXPECT_EQ(n != nullptr && n->motionState == MotionState::Parked && gf_standName(n->standId) == stands[i],
                  c.newcomerParks);
    }
    EXPECT_EQ(logCount("G4      : DLH10    ac with same callsign DLH10 wants it, remove existing ... "), 1);
    EXPECT_EQ(logCount("G6      : DLH33    ghost, replace by DLH3"), 1);
    EXPECT_EQ(logCount("G7      : DLH40_   ghost, replace by BAW40"), 1);
    EXPECT_EQ(logCount("G10     : DLH70    removed because another live BAW70 wants the stand ..."), 1);
}

TEST_F(StandClaimsTest, ANeighbourWithinReachOfTheWingsKeepsANewcomerOff) {
    parkedAt(30001, "DLH10", "G2");                 // B738 at G2
    standingAt(30002, "DLH20", stand("G1").pos());  // 36 m away: within 1.1 x (18 + 18) m
    standingAt(30003, "DLH30", stand("G3").pos());  // 42 m away: out of reach
    run(800);
    EXPECT_EQ(live(30002), nullptr);
    ASSERT_NE(live(30003), nullptr);
    EXPECT_EQ(gf_standName(live(30003)->standId), "G3");
    EXPECT_EQ(live(30001)->simState, SimState::InSim);
    EXPECT_TRUE(inSimulator("DLH10"));
    EXPECT_FALSE(inSimulator("DLH20"));
}

TEST_F(StandClaimsTest, ASmallNeighbourLetsALargeAircraftParkNextToIt) {
    parkedAt(30001, "PVT1", "G2", "C172");          // 1.1 x (5.5 + 18) m = 25.9 m reach
    standingAt(30002, "DLH20", stand("G1").pos());  // 36 m away
    run(800);
    ASSERT_NE(live(30002), nullptr);
    EXPECT_EQ(live(30002)->motionState, MotionState::Parked);
    EXPECT_EQ(live(30001)->simState, SimState::InSim);
}

TEST_F(StandClaimsTest, StaticsOnTheStandAndWithinReachMakeWayForALiveAircraftCreatedThere) {
    staticAt(1, "G1", "DLH10", "D-AIAA");  // the same flight as the newcomer
    staticAt(2, "G2", "BAW5", "G-EUAA");   // neighbour within reach
    staticAt(3, "G3", "BAW6", "G-EUAB");   // not a neighbour of G1
    ASSERT_TRUE(inSimulator("DLH10*") && inSimulator("BAW5*") && inSimulator("BAW6*"));
    standingAt(30001, "DLH10", stand("G1").pos());
    run(800);
    ASSERT_NE(live(30001), nullptr);
    EXPECT_EQ(live(30001)->motionState, MotionState::Parked);
    EXPECT_FALSE(inSimulator("DLH10*"));
    EXPECT_FALSE(inSimulator("BAW5*"));
    EXPECT_TRUE(inSimulator("BAW6*"));
    EXPECT_TRUE(inSimulator("DLH10"));
    EXPECT_EQ(logCount("G1      : DLH10*   D-AIAA makes way for the same live version DLH10 D-30001"), 1);
    EXPECT_EQ(logCount("G2      : BAW5*    removed by DLH10 parking at adjacent stand G1"), 1);
}

TEST_F(StandClaimsTest, AQueuedStaticIsWithdrawnAndOneOnItsWayLeavesOnceItExists) {
    staticAt(1, "G4", "BAW5", "G-EUAA", false);                  // still in the creation queue
    standingAt(30001, "DLH10", stand("G4").pos(), "B738", 100);  // created in the next tick
    run(800);
    EXPECT_EQ(staticOf(1), nullptr);
    EXPECT_TRUE(staticCreates.empty());
    EXPECT_EQ(logCount("queued G4      : BAW5*    G-EUAA makes way for DLH10 D-30001"), 1);

    staticAt(2, "G5", "BAW6", "G-EUAB", false);
    run(60);  // handed to the simulator, not yet made known as parked
    ASSERT_TRUE(staticCreates.empty());
    ASSERT_EQ(staticOf(2)->simState, SimState::CreateQueued);
    standingAt(30002, "DLH20", stand("G5").pos());
    run(150);
    ASSERT_NE(live(30002), nullptr);
    EXPECT_EQ(live(30002)->motionState, MotionState::Parked);
    EXPECT_TRUE(staticOf(2)->removeWhenCreated);
    run(600);
    EXPECT_FALSE(inSimulator("BAW6*"));
    EXPECT_TRUE(inSimulator("DLH20"));
}

}  // namespace
