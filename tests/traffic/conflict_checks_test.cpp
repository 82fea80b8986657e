// The checks that take AI aircraft out of the user aircraft's way and statics out of a live
// aircraft's: in the air, on the runway, on the ground, the spawn test, the statics matching an
// arrived flight, the static twin, the reserved stand and all statics at once.
#include <gtest/gtest.h>

#include "simlink/user_aircraft_ident.h"
#include "stand_claims_fixture.h"

namespace {

using namespace zeb;
using dvtn_test::StandClaimsTest;

constexpr double kFeetPerMetre = 3.280839895;

class ConflictChecksTest : public StandClaimsTest {
  protected:
    static void userHalfSpanMetres(std::optional<double> metres) {
        std::lock_guard lock(userAcMutex);
        userHalfWingSpan = metres ? std::optional<double>(*metres * nmPerMetre) : std::nullopt;
    }
    // A static in the simulator at the stand (no object: these statics are not ticked).
    SimAc& staticInSim(std::uint32_t hexid, const std::string& standId, const std::string& callsign1,
                       const std::string& registration) {
        SimAc& s = staticAt(hexid, standId, callsign1, registration, false);
        s.simState = SimState::InSim;
        s.objectId = hexid;
        staticCreates.clear();
        return s;
    }
};

TEST_F(ConflictChecksTest, AnAircraftInTheAirborneUsersWayIsRemoved) {
    // The user flies north at 5000 ft.
    struct Case {
        const char* what;
        bool airborne;
        double userAgl;
        double aheadFeet;   // along the user's heading
        double acrossFeet;  // east of it
        double heading;     // of the aircraft
        double below;       // feet below the user
        bool removed;
    };
    const double nm = feetPerNm;
    const Case cases[] = {
        {"on the runway, user at 400 ft", false, 400, 0.8 * nm, 30, 0, 0, true},
        {"on the runway, user at 600 ft", false, 600, 0.8 * nm, 30, 0, 0, false},
        {"on the runway, 80 ft aside", false, 400, 0.8 * nm, 80, 0, 0, false},
        {"crossing 600 ft ahead, 3 nm east", true, 4000, 600, 3 * nm, 1.5 * pi, 800, true},
        {"crossing 800 ft ahead, 3 nm east", true, 4000, 800, 3 * nm, 1.5 * pi, 800, false},
        {"crossing 600 ft ahead, 1200 ft below", true, 4000, 600, 3 * nm, 1.5 * pi, 1200, false},
    };
    const GeoPos user{kLat + 0.2, kLon};
    std::uint32_t hexid = 30000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        userAc.latitude = user.lat;
        userAc.longitude = user.lon;
        userAc.heading = 0;
        userAc.altitude = 5000;
        userAc.altAboveGround = c.userAgl;
        const GeoPos p = gf_destinationPoint(gf_destinationPoint(user, 0, c.aheadFeet), pi / 2, c.acrossFeet);
        ++hexid;
        LiveAc& a = taxiing(hexid, "DLH" + std::to_string(hexid), p);
        a.onGround = !c.airborne;
        a.heading = c.heading;
        a.altitude = 5000 - c.below;
        EXPECT_EQ(a.checkUserCollisionAir(), c.removed);
        EXPECT_EQ(a.simState == SimState::Removing, c.removed);
        a.simState = SimState::CreateQueued;
        EXPECT_FALSE(a.checkUserCollisionAir());  // only aircraft in the simulator
    }
}

TEST_F(ConflictChecksTest, AnAirborneNewcomerFlyingAtTheUserWaitsEvenBeforeItHasACourseOfItsOwn) {
    // The user (the simulator's) is at 8000 ft, 30 nm north of the airport. Two aircraft 5 nm east
    // of it at its height: one flies west, straight at it, one north. Neither was ever in the
    // simulator, so neither has a course of its own yet: their reports' tracks stand for it.
    const GeoPos user{kLat + 0.5, kLon};
    run(210);  // the user's position comes from the simulator
    ASSERT_NEAR(userAc.latitude, user.lat, 1e-9);
    for (const auto& [hexid, track] : {std::pair{30001u, 270.0}, std::pair{30002u, 0.0}}) {
        for (int i = 0; i < 3; ++i) {
            const double bearing = track * degToRad;
            const GeoPos p =
                gf_destinationPoint(gf_destinationPoint(user, pi / 2, 5 * feetPerNm), bearing, i * 2.5 * feetPerNm);
            TrafficRecord r = record(hexid, "DLH" + std::to_string(hexid), 100 + 30.0 * i, p.lat, p.lon, 8000, 300,
                                     aiTick.load() + 150 + 3000 * i);
            r.pos.track = track;
            r.registration = "D-" + std::to_string(hexid);
            dbaseRegcodes[r.registration] = {"DLH", "B738", "", false};
            lf_handleTrafficRecord(r);
        }
    }
    run(120);  // the first reports are due
    ASSERT_NE(live(30001), nullptr);
    EXPECT_TRUE(live(30001)->heldForUser);
    EXPECT_EQ(live(30001)->simState, SimState::Buffered);
    ASSERT_NE(live(30002), nullptr);
    EXPECT_FALSE(live(30002)->heldForUser);
    EXPECT_EQ(live(30002)->simState, SimState::CreateQueued);
}

TEST_F(ConflictChecksTest, OnTheGroundOneAircraftNearTheUserLeavesPerCheckAndStaticsOncePerUserPosition) {
    userOnGround.store(true);
    const GeoPos user = stand("G8").pos();
    userAc.latitude = user.lat;
    userAc.longitude = user.lon;
    userHalfSpanMetres(std::nullopt);  // no span known yet: counts as 0
    // (0 + 18) x 1.15 = 20.7 m around the user for a B738.
    taxiing(30001, "DLH1", gf_destinationPoint(user, 0, 10 * kFeetPerMetre));
    taxiing(30002, "DLH2", gf_destinationPoint(user, pi, 15 * kFeetPerMetre));
    taxiing(30003, "DLH3", gf_destinationPoint(user, pi / 2, 25 * kFeetPerMetre));
    staticInSim(1, "G8", "BAW5", "G-EUAA");
    auto removing = [](std::uint32_t hexid) { return live(hexid)->simState == SimState::Removing; };

    gf_checkUserCollisionGnd();
    EXPECT_TRUE(removing(30001));
    EXPECT_FALSE(removing(30002));
    gf_checkUserCollisionGnd();
    EXPECT_TRUE(removing(30002));
    EXPECT_FALSE(removing(30003));
    EXPECT_EQ(staticOf(1)->simState, SimState::InSim);  // a live aircraft left this time
    gf_checkUserCollisionGnd();
    EXPECT_FALSE(removing(30003));
    EXPECT_EQ(staticOf(1)->simState, SimState::Removing);

    // Another static at the user's position waits until the user moves.
    staticInSim(2, "G8", "BAW6", "G-EUAB");
    gf_checkUserCollisionGnd();
    EXPECT_EQ(staticOf(2)->simState, SimState::InSim);
    userAc.latitude += 1e-6;
    gf_checkUserCollisionGnd();
    EXPECT_EQ(staticOf(2)->simState, SimState::Removing);

    // With the user's span known the third aircraft, 25 m away, is in the way too.
    userHalfSpanMetres(17.0);
    gf_checkUserCollisionGnd();
    EXPECT_TRUE(removing(30003));
}

TEST_F(ConflictChecksTest, ATaxiingAircraftRemovesOneStaticItWouldTouchPerCheck) {
    SimAc& near = staticInSim(1, "G9", "BAW5", "G-EUAA");
    near.standPos = gf_destinationPoint(stand("G9").pos(), 0, 20 * kFeetPerMetre);
    staticInSim(2, "G9", "BAW6", "G-EUAB");
    staticInSim(3, "G10", "BAW7", "G-EUAC");  // 100 m away
    const LiveAc& a = taxiing(30001, "DLH1", stand("G9").pos());
    gf_checkStaticCollision(a);
    EXPECT_EQ(staticOf(1)->simState, SimState::Removing);
    EXPECT_EQ(staticOf(2)->simState, SimState::InSim);
    gf_checkStaticCollision(a);
    EXPECT_EQ(staticOf(2)->simState, SimState::Removing);
    gf_checkStaticCollision(a);
    EXPECT_EQ(staticOf(3)->simState, SimState::InSim);
    EXPECT_EQ(logCount("G9      : BAW5*    removed for collision avoidance with live DLH1"), 1);
}

TEST_F(ConflictChecksTest, AStaticMatchesAnArrivedFlightByRegistrationOrCallsign) {
    struct Case {
        const char* what;
        const char* liveCallsign;
        const char* liveCallsign2;
        const char* liveRegistration;
        const char* staticCallsign1;
        const char* staticCallsign2;
        const char* staticRegistration;
        SimState staticState;
        bool matches;
    };
    const Case cases[] = {
        {"same registration", "DLH1", "", "D-AIAA", "BAW5", "", "D-AIAA", SimState::InSim, true},
        {"same first callsign", "DLH1", "", "D-AIAA", "DLH1", "DLH2", "D-AIZZ", SimState::InSim, true},
        {"its coupled callsign", "DLH2", "", "D-AIAA", "DLH1", "DLH2", "D-AIZZ", SimState::InSim, true},
        {"the live coupled callsign", "DLH3", "DLH1", "D-AIAA", "DLH1", "", "D-AIZZ", SimState::InSim, true},
        {"a ghost of the flight", "DLH1_", "", "D-AIAA", "DLH1", "", "D-AIZZ", SimState::InSim, true},
        {"no ghost: a longer callsign", "DLH10", "", "D-AIAA", "DLH1", "", "D-AIZZ", SimState::InSim, false},
        {"no registrations", "DLH1", "", "", "BAW5", "", "", SimState::InSim, false},
        {"not in the simulator", "DLH1", "", "D-AIAA", "DLH1", "", "D-AIAA", SimState::CreateQueued, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimAc s;
        s.callsign = std::string(c.staticCallsign1) + "*";
        s.callsign1 = c.staticCallsign1;
        s.callsign2 = c.staticCallsign2;
        s.registration = c.staticRegistration;
        s.simState = c.staticState;
        LiveAc a;
        a.callsign = c.liveCallsign;
        a.callsign1 = c.liveCallsign;
        a.callsign2 = c.liveCallsign2;
        a.registration = c.liveRegistration;
        EXPECT_EQ(a.removeMatchingStatics(s, gf_callsignStem(a.callsign), true), c.matches);
    }
    EXPECT_EQ(gf_callsignStem(""), "");
    EXPECT_EQ(gf_callsignStem("D"), "");
    EXPECT_EQ(logCount("\"DLH1 DLH2\" removed, new on ground DLH1 \"DLH1 \" has same callsign"), 1);
    EXPECT_EQ(logCount("\"DLH1 DLH2\" removed, new on ground DLH2 \"DLH2 \" has coupled callsign"), 1);
}

TEST_F(ConflictChecksTest, ALiveAircraftOnTheGroundRemovesItsFirstStaticTwinInTheSimulator) {
    staticAt(1, "G4", "DLH1", "D-AIZZ", false);  // a twin still queued: passed over
    staticInSim(2, "G5", "DLH1", "D-AIZZ");
    staticInSim(3, "G6", "BAW5", "D-AIAA");  // same registration
    staticAcs.front().simState = SimState::CreateQueued;
    LiveAc& a = taxiing(30001, "DLH1", stand("G9").pos());
    a.registration = "D-AIAA";
    a.onGround = false;
    gf_removeStaticTwin(a);
    EXPECT_EQ(staticOf(2)->simState, SimState::InSim);  // airborne: none
    a.onGround = true;
    gf_removeStaticTwin(a);
    EXPECT_EQ(staticOf(1)->simState, SimState::CreateQueued);
    EXPECT_EQ(staticOf(2)->simState, SimState::Removing);
    EXPECT_EQ(staticOf(3)->simState, SimState::InSim);
    gf_removeStaticTwin(a);
    EXPECT_EQ(staticOf(3)->simState, SimState::Removing);
}

TEST_F(ConflictChecksTest, TheReservedStandIsClearedOfItsStaticFirstThenOfAParkedLiveAircraft) {
    staticInSim(1, "G11", "BAW5", "G-EUAA");
    parkedRecord(30001, "DLH1", "G11");
    // A reserved stand missing from the list holds nobody, not the aircraft without a stand.
    SimAc& loose = staticInSim(2, "G4", "BAW6", "G-EUAB");
    loose.standId = 0;
    parkedRecord(30002, "DLH2", "G5").standId = 0;
    activeReservedStand = "Z9";
    gf_clearReservedStand();
    EXPECT_EQ(staticOf(2)->simState, SimState::InSim);
    EXPECT_EQ(live(30002)->simState, SimState::InSim);

    activeReservedStand = "G11";
    gf_clearReservedStand();
    EXPECT_EQ(staticOf(1)->simState, SimState::Removing);
    EXPECT_EQ(live(30001)->simState, SimState::InSim);
    gf_clearReservedStand();
    EXPECT_EQ(live(30001)->simState, SimState::Removing);
    EXPECT_EQ(live(30002)->simState, SimState::InSim);
}

TEST_F(ConflictChecksTest, AllStaticsLeaveQueuedOnesWithdrawnAndOnesOnTheirWayOnceTheyExist) {
    staticAt(1, "G4", "BAW5", "G-EUAA");         // in the simulator
    staticAt(2, "G5", "BAW6", "G-EUAB", false);  // handed to the simulator, not yet parked
    run(60);
    staticAt(3, "G6", "BAW7", "G-EUAC", false);  // still queued
    ASSERT_EQ(staticCreates.size(), 1u);
    gf_removeAllStatics();
    EXPECT_EQ(staticOf(1)->simState, SimState::Removing);
    EXPECT_TRUE(staticOf(2)->removeWhenCreated);
    EXPECT_EQ(staticOf(3), nullptr);
    EXPECT_TRUE(staticCreates.empty());
    run(600);
    EXPECT_TRUE(gf_embeddedSim().aiObjects().empty());
}

}  // namespace
