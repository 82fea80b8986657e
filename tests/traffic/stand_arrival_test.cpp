// A taxiing live aircraft whose track ends near a stand: the stand it enters, the roll onto it,
// the arrival or the return to taxiing, what the arrival clears, and the cargo mark.
#include <gtest/gtest.h>

#include "stand_claims_fixture.h"

namespace {

using namespace zeb;
using dvtn_test::StandClaimsTest;

// Drives live aircraft from a taxi track that ends near a stand through to parking, going back to
// taxiing, or removal. The first test runs the whole tick against the embedded simulator. The
// others call enterStand and arriveAtStand directly on records that have no simulator object, so
// they must not run the tick. In those, trackEndingNear builds the track, enterStand adds the
// roll, rolledIn stands in for the motion, and arriveAtStand decides the outcome. That order
// matters, because rolledIn relies on the stand position and the reports that enterStand leaves
// behind.
class StandArrivalTest : public StandClaimsTest {
  protected:
    // The aircraft's track ends `metres` north of the stand.
    static LiveAc& trackEndingNear(std::uint32_t hexid, const std::string& callsign, const std::string& standId,
                                   double metres) {
        const GeoPos end{stand(standId).latitude + metres / kMetresPerDegreeLat, kLon};
        // The reference points into liveAcs, so a test finishes with one aircraft before it
        // creates the next.
        LiveAc& a = taxiing(hexid, callsign, north(150));
        PosReport last = a.reports.front();
        last.lat = end.lat;
        last.lon = end.lon;
        last.groundSpeed = 0;
        last.stopped = true;
        last.dueTick = a.reports.front().dueTick + 1000;
        a.reports.push_back(last);
        return a;
    }
    // The aircraft rolled onto its stand entry point, `shortBy` metres short of the stand.
    static void rolledIn(LiveAc& a, double shortBy = 0) {
        a.lat = a.standPos.lat + shortBy / kMetresPerDegreeLat;
        a.lon = a.standPos.lon;
        // Entering leaves three reports: front, roll and stop. Dropping two makes the stop the
        // front report, as it would be once the roll has been flown.
        a.reports.pop_front();
        a.reports.pop_front();
    }
};

TEST_F(StandArrivalTest, ATaxiingAircraftWhoseTrackEndsNearAStandRollsOntoItAndParks) {
    // Through the tick: taxiing north towards G4 (200 m), stopping 10 m short of it.
    const std::pair<double, double> track[] = {{100, 6}, {160, 6}, {190, 0}, {190, 0}};
    for (int i = 0; i < 4; ++i) {
        const GeoPos p = north(track[i].first);
        TrafficRecord r =
            record(30001, "DLH1", 100 + 20.0 * i, p.lat, p.lon, 0, track[i].second, aiTick.load() + 300 + 2000 * i);
        r.pos.track = 0;
        r.registration = "D-30001";
        dbaseRegcodes[r.registration] = {"DLH", "B738", "", false};
        lf_handleTrafficRecord(r);
    }
    bool entered = false;
    // At most 12000 ticks, or 120 s, while the last report is due after 6300. EnteringStand is
    // only passed through, so it is noted after every 100 ticks; at the end the state is already
    // Parked.
    for (int i = 0; i < 120 && !(live(30001) && live(30001)->motionState == MotionState::Parked); ++i) {
        run(100);
        entered = entered || (live(30001) && live(30001)->motionState == MotionState::EnteringStand);
    }
    const LiveAc* a = live(30001);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(entered);
    EXPECT_EQ(a->motionState, MotionState::Parked);
    EXPECT_EQ(gf_standName(a->standId), "G4");
    EXPECT_EQ(logCount("G4      : DLH1     arrived at stand"), 1);
    // The simulator's own object is measured too, since the record could say Parked while the
    // object stands elsewhere.
    const auto object = gf_embeddedSim().aiObjectByAtcId("DLH1");
    ASSERT_TRUE(object.has_value());
    EXPECT_LT(gf_distanceNm({object->latitude, object->longitude}, stand("G4").pos()) * metresPerNm, 2.0);
}

TEST_F(StandArrivalTest, ATrackEndEntersTheStandWithinTwentyMetresOrFiftyFiveAfterALanding) {
    struct Case {
        double metres;
        bool landedSearch;
        bool enters;
    };
    // 25 m tells the two searches apart: the ordinary one refuses it, the one after a landing
    // accepts it.
    const Case cases[] = {{15, false, true}, {25, false, false}, {25, true, true}};
    std::uint32_t hexid = 30000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        ++hexid;
        LiveAc& a = trackEndingNear(hexid, "DLH" + std::to_string(hexid), "G4", c.metres);
        a.enterStand(c.landedSearch);
        EXPECT_EQ(a.motionState == MotionState::EnteringStand, c.enters);
        if (!c.enters) {
            // A refused stand leaves the track as it was, with its two reports.
            EXPECT_EQ(a.reports.size(), 2u);
            continue;
        }
        EXPECT_EQ(a.prevMotionState, MotionState::Taxi);
        EXPECT_EQ(gf_standName(a.standId), "G4");
        // The front report, the roll onto the stand at pushback speed, the stop 50 ticks later.
        ASSERT_EQ(a.reports.size(), 3u);
        const PosReport &front = a.reports[0], &roll = a.reports[1], &stop = a.reports[2];
        EXPECT_EQ(front.groundSpeed, a.pushbackSpeed);
        EXPECT_EQ(gf_distanceNm(gf_reportPos(roll), stand("G4").pos()), 0);
        EXPECT_EQ(roll.groundSpeed, a.pushbackSpeed);
        EXPECT_FALSE(roll.stopped);
        const double metresToStand = gf_distanceNm(gf_reportPos(front), stand("G4").pos()) * metresPerNm;
        // Nautical miles over knots gives hours, and an hour is 360000 ticks of 10 ms. For
        // example, 50 m at 3 knots takes 3240 ticks; a very short roll still gets 100.
        EXPECT_EQ(gf_tickDiff(roll.dueTick, front.dueTick),
                  std::max<std::int32_t>(100, std::lround(metresToStand / metresPerNm * 360000 / a.pushbackSpeed)));
        EXPECT_EQ(gf_tickDiff(stop.dueTick, roll.dueTick), 50);
        EXPECT_TRUE(stop.stopped && stop.groundSpeed == 0);
        // The stand's heading of 90 degrees, in radians.
        EXPECT_DOUBLE_EQ(a.targetHeading, pi / 2);
        // The same track end is not searched again.
        a.setMotionState(MotionState::Taxi);
        a.enterStand(c.landedSearch);
        EXPECT_EQ(a.reports.size(), 3u);
        // The last case uses G4 again, so this aircraft has to give it up first.
        a.removeFromSim();
        gf_freeStand(a.standId);
    }
}

TEST_F(StandArrivalTest, TheReservedStandAndTheUsersStandAreNeverEntered) {
    activeReservedStand = "G4";
    LiveAc& a = trackEndingNear(30001, "DLH1", "G4", 5);
    // At 5 m and with the wider search, distance cannot be the reason for the refusal.
    a.enterStand(true);
    EXPECT_EQ(a.motionState, MotionState::Taxi);

    // The fixture leaves the user airborne far to the north, so the user is put on the ground at
    // G5. G5 is not the reserved stand, so only the user's presence can rule it out.
    userOnGround.store(true);
    userAc.latitude = stand("G5").latitude;
    userAc.longitude = stand("G5").longitude;
    LiveAc& b = trackEndingNear(30002, "DLH2", "G5", 5);
    b.enterStand(true);
    EXPECT_EQ(b.motionState, MotionState::Taxi);
    EXPECT_EQ(b.standId, 0);
}

TEST_F(StandArrivalTest, AnAircraftParksWithinTwoMetresAndTaxisOnWhenThreeShort) {
    LiveAc& a = trackEndingNear(30001, "DLH1", "G6", 5);
    a.enterStand(false);
    // 3 m short is too far to park. The failed arrival must leave G6 unoccupied and queue nothing,
    // which also lets the second aircraft try the same stand.
    rolledIn(a, 3);
    a.arriveAtStand();
    EXPECT_EQ(a.motionState, MotionState::Taxi);
    EXPECT_EQ(a.prevMotionState, MotionState::EnteringStand);
    EXPECT_FALSE(stand("G6").liveOccupied);
    EXPECT_TRUE(arrivalQueue.empty());

    LiveAc& b = trackEndingNear(30002, "DLH2", "G6", 5);
    b.enterStand(false);
    rolledIn(b, 1.5);
    b.arriveAtStand();
    EXPECT_EQ(b.motionState, MotionState::Parked);
    EXPECT_TRUE(stand("G6").liveOccupied);
    EXPECT_TRUE(b.reports.front().stopped);
    EXPECT_NE(b.parkedSince, 0);
    EXPECT_EQ(b.throttleIndex, 0);  // engines off
    ASSERT_EQ(arrivalQueue.size(), 1u);
    EXPECT_EQ(arrivalQueue.front(), 30002u);
    EXPECT_EQ(logCount("G6      : DLH2     arrived at stand"), 1);
}

TEST_F(StandArrivalTest, AnAircraftReachingAStandAnotherHoldsIsRemovedAndTheStandStaysHeld) {
    LiveAc& a = trackEndingNear(30001, "DLH1", "G6", 5);
    a.enterStand(false);
    // Set only after enterStand, because the search does not offer an occupied stand and the
    // aircraft would never have started its roll.
    stand("G6").liveOccupied = true;  // another aircraft parked there meanwhile
    rolledIn(a);
    a.arriveAtStand();
    EXPECT_EQ(a.simState, SimState::Removing);
    EXPECT_EQ(a.holdCount, 1);
    // Removing the latecomer must not free the stand, as the mark belongs to the other aircraft.
    EXPECT_TRUE(stand("G6").liveOccupied);
    EXPECT_TRUE(arrivalQueue.empty());
}

TEST_F(StandArrivalTest, EnteringAStandClearsItsHolderItsNeighboursWithinReachAndTheirStatics) {
    parkedRecord(30010, "BAW10", "G2", "A320");  // on the stand to be entered
    // The reach is 1.1 x 35 = 38.5 m, so G1 at 36 m is cleared and G3 at 42 m is kept.
    parkedRecord(30011, "BAW11", "G1", "A320");  // 36 m: within 1.1 x (17 + 18) m
    parkedRecord(30012, "BAW12", "G3", "A320");  // 42 m: out of reach
    stand("G2").liveOccupied = false;            // its holder's mark is gone: the search offers the stand
    // Not created through the simulator, because that would run the tick over the parked records,
    // which have no objects. The state is set by hand instead.
    staticAt(1, "G1", "BAW5", "G-EUAA", false).simState = SimState::InSim;
    LiveAc& a = trackEndingNear(30001, "DLH1", "G2", 5);
    a.enterStand(false);
    EXPECT_EQ(a.motionState, MotionState::EnteringStand);
    EXPECT_EQ(live(30010)->simState, SimState::Removing);
    EXPECT_EQ(live(30011)->simState, SimState::Removing);
    EXPECT_EQ(live(30012)->simState, SimState::InSim);
    EXPECT_EQ(staticOf(1)->simState, SimState::Removing);
    EXPECT_EQ(logCount("G2      : BAW10    removed, DLH1 wants to park there"), 1);
    EXPECT_EQ(logCount("G1      : BAW11    removed by parking DLH1 at adjacent and possibly colliding stand G2"), 1);
    EXPECT_EQ(logCount("G1      : BAW5*    removed by DLH1 parking at adjacent stand G2"), 1);
}

TEST_F(StandArrivalTest, ACargoFlightMarksItsStandAsACargoStandOnce) {
    const char* line = "EDDF stand: G7, cargo attribute set to true";
    // The park file gives G7 as no cargo stand. The first arrival sets the mark and logs it; the
    // second finds it set, so the line count stays at one.
    for (std::uint32_t hexid : {30001u, 30002u}) {
        LiveAc& a = trackEndingNear(hexid, "DLH" + std::to_string(hexid), "G7", 5);
        a.cargo = true;
        a.enterStand(false);
        rolledIn(a);
        a.arriveAtStand();
        EXPECT_EQ(a.motionState, MotionState::Parked);
        EXPECT_TRUE(stand("G7").cargo);
        a.removeFromSim();  // leaves, freeing the stand for the next one
    }
    EXPECT_TRUE(stand("G7").cargoChanged);
    EXPECT_EQ(logCount(line), 1);
}

}  // namespace
