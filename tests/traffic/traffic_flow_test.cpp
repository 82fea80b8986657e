// One live aircraft through the traffic manager's ticks (records, buffer, spawn, creation,
// configuration, driving, removal) and the rules on the way: the intake's thinning and filters,
// the simulator's answers, respawns, removal while created, and the run-ending livery error.
#include <filesystem>

#include <gtest/gtest.h>

#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/errors.h"
#include "base/window_status.h"
#include "models/livery_failures.h"
#include "simlink/flight_plan.h"
#include "simlink/sim_vocabulary.h"
#include "traffic/live_ac_update.h"
#include "traffic/sim_results.h"
#include "traffic/spawning.h"
#include "traffic/stand_claims.h"
#include "traffic/traffic_intake.h"
#include "traffic/window_services.h"
#include "traffic_test_support.h"

namespace {

using namespace zeb;
using dvtn_test::TrafficTest;

// Fixture for driving one aircraft, or a few, through the global lists that the ticks work on. Its
// helpers build tracks and push simulator answers by hand, so a test decides in which tick the
// simulator replies.
class TrafficFlowTest : public TrafficTest {
  protected:
    // The base set-up runs first, so nothing it prepares can overwrite this entry. With it, D-ADLH
    // leads to operator DLH and type B738 even when a record's own type is unknown.
    void SetUp() override {
        TrafficTest::SetUp();
        dbaseRegcodes["D-ADLH"] = {"DLH", "B738", "", false};
    }
    // An airborne track of n reports 5 s apart flying east, due from dueTick on every 500 ticks.
    static void queueTrack(std::uint32_t hexid, const std::string& cs, int n, std::int32_t dueTick = 200) {
        // Three reports from the default tick are due at 200, 700 and 1200, at longitudes 8.00,
        // 8.01 and 8.02. The 5 s between stamps match 500 ticks, and 0.01 degrees at latitude 50
        // in 5 s is about 278 kt, close to the 300 kt reported.
        for (int i = 0; i < n; ++i) {
            TrafficRecord r = record(hexid, cs, 100 + 5.0 * i, 50.0, 8.0 + 0.01 * i, 12000, 300, dueTick + 500 * i);
            // With no route in the records, nothing about origin or destination can influence the
            // spawn.
            r.origin.clear();
            r.destination.clear();
            queue(r);
        }
    }
    // Only queues the simulator's answer. The record gets its object id when the next tick, or
    // gf_SimCommands, works through the results.
    static void created(std::uint32_t hexid, std::uint32_t objectId) {
        gf_pushSimResult({objectId, hexid, 0, SimResultKind::LiveCreated, 0, 3000});
    }
    // An aircraft in the simulator, as after its post-creation steps.
    static LiveAc& inSim(std::uint32_t hexid, std::uint32_t objectId) {
        // The record goes through the real intake and only then are its states forced. It has to
        // be one the intake accepts and a hexid not yet in the list, otherwise back() is not the
        // new aircraft. The reference points into liveAcs, so do not keep it across changes to the
        // list.
        TrafficRecord r = record(hexid, "DLH1", 100, 50, 8);
        lf_handleTrafficRecord(r);
        LiveAc& a = liveAcs.back();
        a.simState = SimState::InSim;
        a.objectId = objectId;
        a.motionState = MotionState::Airborne;
        return a;
    }
    // Object id and event must match in the same command, so an event sent to another aircraft
    // does not count.
    static bool hasEvent(std::uint32_t objectId, ClientEventId id) {
        for (const ClientEventCmd& e : events())
            if (e.objectId == objectId && e.eventId == id)
                return true;
        return false;
    }
};

TEST_F(TrafficFlowTest, AnAircraftGoesFromItsRecordsThroughTheSimulatorAndLeavesAtItsTrackEnd) {
    queueTrack(20001, "DLH1", 3);
    ticks(2);  // all three records in the first tick
    ASSERT_EQ(liveAcs.size(), 1u);
    EXPECT_EQ(liveAcs[0].reports.size(), 3u);
    EXPECT_EQ(liveAcs[0].simState, SimState::Buffered);
    ticks(98);  // airborne: considered from 100 ticks before its front report is due
    EXPECT_EQ(liveAcs[0].simState, SimState::Buffered);
    // Ticks count from 0, so this 101st one is tick 100, exactly 100 before the front report is
    // due at 200.
    ticks(1);
    EXPECT_EQ(liveAcs[0].simState, SimState::CreateQueued);
    EXPECT_EQ(liveAcs[0].motionState, MotionState::Airborne);
    EXPECT_EQ(liveAcs[0].opr, "DLH");  // from the registration data
    EXPECT_EQ(liveAcs[0].liveryTitle, "Boeing 737-800 Lufthansa");
    ASSERT_EQ(liveCreates.size(), 1u);
    ticks(50);  // tick 150 hands it to the link
    {
        // The queue shared with the link is read under its mutex, and the block gives the mutex
        // back before the ticks go on.
        std::lock_guard lock(simConnectMutex);
        ASSERT_EQ(createQueue.size(), 1u);
        EXPECT_EQ(createQueue[0].callsign, "DLH1");
        EXPECT_DOUBLE_EQ(createQueue[0].initPos.altitude, 12000);
    }
    // The answer carries the hexid because the record has no object id yet by which it could be
    // found.
    created(20001, 50);
    ticks(1);
    EXPECT_EQ(liveAcs[0].objectId, 50u);
    EXPECT_EQ(postCreationList.size(), 1u);
    // The tick that took the answer already handled the entry once, so these bring the count to
    // 200 and the aircraft is still not released for driving.
    ticks(199);
    EXPECT_EQ(liveAcs[0].simState, SimState::CreateQueued);
    ticks(1);  // the 201st handling of the entry
    EXPECT_EQ(liveAcs[0].simState, SimState::InSim);
    EXPECT_TRUE(postCreationList.empty());
    EXPECT_TRUE(hasEvent(50, ENGINE_AUTO_START));
    EXPECT_TRUE(hasEvent(50, SPOILERS_SET));
    ticks(1);
    // The first leg starts at the due report and moves toward the next one.
    EXPECT_GT(liveAcs[0].lon, 8.0);
    // By due times the leg covers 0.00002 degrees a tick. This is tick 352, so an aircraft placed
    // by the clock on a leg begun at tick 200 would already be near 8.003. Staying below 8.001
    // shows that it starts from the report itself, however late its creation ended.
    EXPECT_LT(liveAcs[0].lon, 8.001);
    {
        std::lock_guard lock(simConnectMutex);
        ASSERT_FALSE(posBuffers.reader->empty());
        EXPECT_EQ(posBuffers.reader->back().objectId, 50u);
    }
    // The track ends at tick 1200; with no user position yet it is extrapolated for 8 legs of
    // 8 s (each flown in its own time at its lower speed), then the aircraft leaves.
    while (aiTick.load() < 1200 + 8 * 800 && liveAcs[0].simState == SimState::InSim)
        ticks(1);
    // The loop can also stop at its bound, tick 7600, so the state below is what proves that the
    // aircraft left. The lower limit, tick 6100, is loose because the extrapolated legs do not
    // take exactly 8 s each.
    EXPECT_GT(aiTick.load(), 1200 + 7 * 700);
    EXPECT_EQ(liveAcs[0].simState, SimState::Removing);
    ticks(10);
    {
        // The request has moved on from the manager's own list to the link's queue within these
        // ticks.
        std::lock_guard lock(simConnectMutex);
        ASSERT_EQ(removeQueue.size(), 1u);
        EXPECT_EQ(removeQueue[0], 50u);
    }
    // Leaving takes the simulator's confirmation, which the next tick takes from the results
    // before the record is erased.
    gf_pushSimResult({50, 0, 0, SimResultKind::ObjectRemoved, 0, 0});
    ticks(1);
    EXPECT_TRUE(liveAcs.empty());
}

// Each case sends a second record after an accepted first one, stamped 100 at longitude 8, and
// counts the reports: two if it was taken, one if it was dropped.
TEST_F(TrafficFlowTest, TheIntakeThinsAndFiltersRecords) {
    struct Case {
        const char* what;
        double stamp;
        double groundSpeed;
        double trackShift;
        double lon;
        bool taken;
    };
    // A record on an unchanged track is judged by speed times time, not by the distance between
    // positions: 4 s at 300 kt is about 617 m and passes, although 0.005 degrees of longitude here
    // is only about 358 m. A track shift of 5 degrees lifts that demand, so 1.01 s is enough.
    const Case cases[] = {
        {"one second later", 101.0, 300, 5, 8.001, false},
        {"just over a second", 101.01, 300, 5, 8.001, true},
        {"ten times faster", 120, 3000, 5, 8.01, false},
        {"straight and close", 102, 300, 0, 8.001, false},  // 2 s at 300 kt is under 450 m
        {"straight and far enough", 104, 300, 0, 8.005, true},
        {"farther than any aircraft flies", 104, 300, 5, 9.0, false},
        {"not a number", std::nan(""), 300, 5, 8.001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        TrafficRecord first = record(20001, "DLH1", 100, 50, 8);
        lf_handleTrafficRecord(first);
        ASSERT_EQ(liveAcs.size(), 1u);
        TrafficRecord next = record(20001, "DLH1", c.stamp, 50, c.lon, 12000, c.groundSpeed, 3500);
        // The shift is added to the track the helper gave both records, so 0 means flying straight
        // on.
        next.pos.track += c.trackShift;
        lf_handleTrafficRecord(next);
        EXPECT_EQ(liveAcs[0].reports.size(), c.taken ? 2u : 1u);
    }
    liveAcs.clear();
    // A value that is not finite also stops a first record, so no aircraft is made that would
    // start with it.
    TrafficRecord infinite = record(20002, "DLH2", 100, 50, 8);
    infinite.pos.verticalSpeed = INFINITY;
    lf_handleTrafficRecord(infinite);
    EXPECT_TRUE(liveAcs.empty());
}

TEST_F(TrafficFlowTest, ALowAirborneRecordNearTheParkAirportsElevationMakesNoAircraft) {
    struct Case {
        const char* code;
        double elevation;
        bool created;
    };
    // The record is at 2000 ft: 50 ft above an airport at 1950 is too low for an airborne
    // aircraft, 130 ft above one at 1870 is enough. Without an airport code the elevation does not
    // count, so the same 50 ft pass.
    for (const Case& c : {Case{"EDDF", 1950, false}, Case{"EDDF", 1870, true}, Case{"", 1950, true}}) {
        liveAcs.clear();
        parkAirport.code = c.code;
        parkAirport.alt = c.elevation;
        TrafficRecord r = record(20001, "DLH1", 100, 50, 8, 2000);
        lf_handleTrafficRecord(r);
        EXPECT_EQ(liveAcs.size(), c.created ? 1u : 0u) << c.elevation;
    }
    // The airport is shared state and would otherwise keep the last case's elevation.
    parkAirport = {};
}

TEST_F(TrafficFlowTest, TypesComeFromTheRegistrationAndCategoriesFollowTheirSwitches) {
    TrafficRecord unknown = record(20001, "DLH1", 100, 50, 8, 12000, 300, 3000, "ZZZZ");
    unknown.registration = "D-ADLH";
    lf_handleTrafficRecord(unknown);
    ASSERT_EQ(liveAcs.size(), 1u);
    EXPECT_EQ(liveAcs[0].type, "B738");
    // Here neither the type nor the registration data gives a usable type, so the record is
    // dropped and the count stays at one.
    TrafficRecord nothing = record(20002, "XYZ1", 100, 50, 8, 12000, 300, 3000, "ZZZZ");
    lf_handleTrafficRecord(nothing);
    EXPECT_EQ(liveAcs.size(), 1u);
    // The same helicopter record is sent with the switch off and then on. The refusal leaves
    // nothing behind that would block it later.
    HELICOPTERS.value = false;
    TrafficRecord heli = record(20003, "CHX1", 100, 50, 8, 1500, 100, 3000, "EC35");
    lf_handleTrafficRecord(heli);
    EXPECT_EQ(liveAcs.size(), 1u);
    HELICOPTERS.value = true;
    lf_handleTrafficRecord(heli);
    EXPECT_EQ(liveAcs.size(), 2u);
}

TEST_F(TrafficFlowTest, ATrackPastTwoHundredReportsRemovesTheAircraft) {
    TrafficRecord r = record(20001, "DLH1", 100, 50, 8);
    lf_handleTrafficRecord(r);
    LiveAc& a = liveAcs[0];
    a.simState = SimState::InSim;
    a.objectId = 40;
    PosReport p = a.reports.front();
    // The reports are appended directly, past the checks of addPosReport, so the single call below
    // is the one that meets a track already over the limit.
    while (a.reports.size() < 201) {
        p.lon += 0.01;
        a.reports.push_back(p);
    }
    p.lon += 0.01;
    a.addPosReport(p);
    // The record stays in the list while it is leaving, which is why the reference can still be
    // read here.
    EXPECT_EQ(a.simState, SimState::Removing);
    ASSERT_EQ(removals.size(), 1u);
}

TEST_F(TrafficFlowTest, ACallsignChangeRespawnsOnlyWithGuidChanges) {
    for (bool guid : {true, false}) {
        // Both passes use the same hexid, so the record and the removal request of the first must
        // go before the second.
        liveAcs.clear();
        removals.clear();
        GUID_CHANGES.value = guid;
        inSim(20001, 33);
        TrafficRecord later = record(20001, "DLH9", 110, 50, 8.05, 12000, 300, 3500);
        lf_handleTrafficRecord(later);
        EXPECT_EQ(liveAcs[0].callsign, "DLH9");
        // Without the switch the new callsign is simply written into the record and the report
        // joins the track. The object in the simulator stays.
        if (!guid) {
            EXPECT_EQ(liveAcs[0].simState, SimState::InSim);
            EXPECT_EQ(liveAcs[0].reports.size(), 2u);
            continue;
        }
        EXPECT_EQ(liveAcs[0].simState, SimState::Respawn);
        ASSERT_EQ(removals.size(), 1u);
        // For a respawning record the simulator's confirmation does not erase it. It goes back to
        // the buffer without an object id, ready to be created again under the new callsign.
        lf_objectRemoved(33);
        ASSERT_EQ(liveAcs.size(), 1u);
        EXPECT_EQ(liveAcs[0].simState, SimState::Buffered);
        EXPECT_EQ(liveAcs[0].objectId, 0u);
        EXPECT_EQ(liveAcs[0].motionState, MotionState::Airborne);  // kept for the new creation
    }
}

TEST_F(TrafficFlowTest, AnAircraftRemovedWhileBeingCreatedLeavesOnceItsObjectExists) {
    queueTrack(20001, "DLH1", 3);
    // 151 ticks include tick 150, in which the request goes to the link. One tick earlier it would
    // still be in the manager's own queue.
    ticks(151);
    ASSERT_EQ(liveAcs[0].simState, SimState::CreateQueued);
    gf_removeAllLiveAc();  // already handed to the link: it cannot be withdrawn
    ASSERT_EQ(liveAcs.size(), 1u);
    EXPECT_TRUE(liveAcs[0].removeWhenCreated);
    created(20001, 70);
    // The post-creation steps take 201 ticks, as in the first test, and one more leaves time for
    // the pending removal.
    ticks(202);
    EXPECT_EQ(liveAcs[0].simState, SimState::Removing);
    // The request may still wait in removals or may already be with the link, depending on the
    // tick, so both are added up. The sum of 1 also shows that it was not made twice. The lambda
    // holds the mutex only while it reads the size.
    ASSERT_EQ(
        removals.size() +
            [] {
                std::lock_guard lock(simConnectMutex);
                return removeQueue.size();
            }(),
        1u);
}

TEST_F(TrafficFlowTest, QueuedCreationsAreWithdrawnByCallsign) {
    // Due times from 5000 keep both aircraft buffered until the test itself makes them due.
    queueTrack(20001, "DLH1", 3, 5000);
    queueTrack(20002, "DLH2", 3, 5000);
    ticks(3);
    for (LiveAc& a : liveAcs)
        a.reports.front().dueTick = 0;
    // Only five ticks have run by the end of this pair, well before tick 150, so both requests are
    // still in liveCreates and can be withdrawn.
    ticks(1);  // both spawn; one request is made per tick
    ticks(1);
    ASSERT_EQ(liveCreates.size(), 2u);
    EXPECT_TRUE(gf_cancelQueuedLiveAc("DLH1"));
    // The first call took the record as well as its request, so a second finds nothing and says
    // so.
    EXPECT_FALSE(gf_cancelQueuedLiveAc("DLH1"));
    ASSERT_EQ(liveAcs.size(), 1u);
    EXPECT_EQ(liveAcs[0].callsign, "DLH2");
    EXPECT_EQ(liveCreates.size(), 1u);
}

TEST_F(TrafficFlowTest, SimulatorResultsSetGroundDataAndStaticValues) {
    LiveAc& a = inSim(20001, 44);
    a.staticCgHeight = 0;
    // The two values are judged separately: the height of 40 is refused and the old one kept,
    // while the pitch of 3 degrees is taken but limited to 0.7.
    gf_pushSimResult({44, 0, 0, SimResultKind::StaticCg, 40, 3 * degToRad});
    gf_SimCommands();
    EXPECT_EQ(liveAcs[0].staticCgHeight, 0);  // 40 ft is no static CG
    EXPECT_DOUBLE_EQ(liveAcs[0].staticPitch, 0.7 * degToRad);
    gf_pushSimResult({44, 0, 0, SimResultKind::StaticCg, 8, -0.5 * degToRad});
    gf_SimCommands();
    EXPECT_EQ(liveAcs[0].staticCgHeight, 8);
    EXPECT_DOUBLE_EQ(liveAcs[0].staticPitch, -0.5 * degToRad);
    liveAcs[0].countdown = 2;
    // The result reports the aircraft on the ground, yet with the countdown at 2 that flag is left
    // alone.
    gf_pushSimResult({44, 1, 0, SimResultKind::GroundData, 300, 12});
    gf_SimCommands();
    EXPECT_FALSE(liveAcs[0].onGround);  // countdown 2: only height and altitude
    EXPECT_EQ(liveAcs[0].agl, 12);
    // The ground at 300 plus the static CG height of 8 accepted above, not plus the reported
    // height of 12.
    EXPECT_EQ(liveAcs[0].altitude, 308);
    liveAcs[0].countdown = 1;
    gf_pushSimResult({44, 1, 0, SimResultKind::GroundData, 300, 0});
    gf_SimCommands();
    EXPECT_TRUE(liveAcs[0].onGround);
}

TEST_F(TrafficFlowTest, TheObjectIdShownForACallsignGoesWithItsAircraft) {
    // This is a copy of the record just made, which stays in the list as DLH1 with object 77. The
    // copy gets its own hexid, object id and callsign before it is added as a second aircraft.
    LiveAc other = inSim(40001, 77);
    other.hexid = 40002;
    other.objectId = 78;
    other.callsign = "BAW2";
    liveAcs.push_back(std::move(other));
    CALLSIGN_2_OBJECTID.value = "BAW9";
    gf_findCallsignObjectId();
    EXPECT_EQ(gf_windowText(&MainWindow::objectIdText), "");
    EXPECT_EQ(gf_windowText(&MainWindow::messageText), "callsign \"BAW9\" is unknown");

    CALLSIGN_2_OBJECTID.value = "DLH1";
    gf_findCallsignObjectId();
    EXPECT_EQ(shownObjectId, 77);
    EXPECT_EQ(gf_windowText(&MainWindow::objectIdText), "= 77");
    gf_findLiveByObjectId(78)->removeFromSim();  // another aircraft leaves: the id stays
    EXPECT_EQ(shownObjectId, 77);
    EXPECT_EQ(CALLSIGN_2_OBJECTID.getValue(), "DLH1");
    // Now the shown aircraft leaves, and the id, its text and the callsign entered for the search
    // are cleared together.
    gf_findLiveByObjectId(77)->removeFromSim();
    EXPECT_EQ(shownObjectId, 0);
    EXPECT_EQ(gf_windowText(&MainWindow::objectIdText), "");
    EXPECT_EQ(CALLSIGN_2_OBJECTID.getValue(), "");
}

TEST_F(TrafficFlowTest, ALargeBatchFindsEachResultsAircraftWhileRecordsLeave) {
    // More results than the batch scans for: the rest go through the indexes, which follow the
    // records erased on the way (the last record moves into the erased one's place).
    const LiveAc first = inSim(50000, 300);
    // Record i gets hexid 50000 + i and object id 300 + i, so each result below can be traced to
    // one place in the list.
    for (std::uint32_t i = 1; i < 12; ++i) {
        liveAcs.push_back(first);
        liveAcs.back().hexid = 50000 + i;
        liveAcs.back().objectId = 300 + i;
    }
    liveAcs.back().callsign = "LAST";
    liveAcs.push_back(first);  // being created: its object id comes with the batch
    liveAcs.back().hexid = 50012;
    liveAcs.back().objectId = 0;
    liveAcs.back().simState = SimState::CreateQueued;
    std::vector<SimResult> batch;
    for (std::uint32_t i = 0; i < 12; ++i)
        batch.push_back({300 + i, 0, 0, SimResultKind::GroundData, 100, 10.0 + i});
    batch.push_back({400, 50012, 0, SimResultKind::LiveCreated, 0, 3000});
    // Object id 400 becomes known only through the result just before, so the lookup has to learn
    // it within the batch.
    batch.push_back({400, 0, 0, SimResultKind::StaticCg, 12, 0});
    // Of 13 records, number 12 (hexid 50012) moves to place 3. The failure of 50005 then moves
    // "LAST" from place 11 to place 5, which leaves 11 records. An outdated index would look for
    // 311 beyond the end and give the late result for 303 to object 400.
    batch.push_back({303, 0, 0, SimResultKind::ObjectRemoved, 0, 0});   // the last moves into its place
    batch.push_back({0, 50005, 0, SimResultKind::CreateFailed, 0, 0});  // so does "LAST"
    batch.push_back({311, 0, 0, SimResultKind::GroundData, 100, 77});
    batch.push_back({306, 0, 0, SimResultKind::GroundData, 100, 66});
    batch.push_back({303, 0, 0, SimResultKind::GroundData, 100, 99});  // gone: nothing
    for (const SimResult& r : batch)
        gf_pushSimResult(r);
    gf_SimCommands();
    ASSERT_EQ(liveAcs.size(), 11u);
    EXPECT_DOUBLE_EQ(gf_findLiveByHexid(50012)->staticCgHeight, 12);
    EXPECT_EQ(gf_findLiveByObjectId(303), nullptr);
    EXPECT_EQ(gf_findLiveByHexid(50005), nullptr);
    // Left out are the two erased records, 303 and 305, and the two whose height a later result of
    // the batch replaced, 306 and 311.
    for (std::uint32_t i : {0u, 1u, 2u, 4u, 7u, 8u, 9u, 10u})
        EXPECT_DOUBLE_EQ(gf_findLiveByObjectId(300 + i)->agl, 10.0 + i) << i;
    EXPECT_DOUBLE_EQ(gf_findLiveByObjectId(311)->agl, 77);
    EXPECT_EQ(gf_findLiveByObjectId(311)->callsign, "LAST");
    EXPECT_DOUBLE_EQ(gf_findLiveByObjectId(306)->agl, 66);
}

TEST_F(TrafficFlowTest, TheTwentiethRefusedLiveryEndsTheRunAfterTheWholeBatch) {
    // One refusal came before: the twentieth is the batch's nineteenth, and its aircraft goes too.
    failedTitles.assign(1, "Airbus A320 Earlier");
    // All twenty share one livery title, and each refusal still counts toward the limit.
    for (std::uint32_t i = 0; i < 20; ++i) {
        TrafficRecord r = record(20001 + i, "DLH" + std::to_string(i), 100, 50, 8);
        lf_handleTrafficRecord(r);
        liveAcs.back().liveryTitle = "Boeing 737-800 Lufthansa";
    }
    LiveAc& other = inSim(30000, 99);
    other.motionState = MotionState::Taxi;
    for (std::uint32_t i = 0; i < 20; ++i)
        gf_pushSimResult({0, 20001 + i, 0, SimResultKind::CreateFailed, 0, 0});
    // This comes after the refusal that reaches the limit, so an empty list below proves that the
    // rest of the batch is handled before the exception is thrown.
    gf_pushSimResult({99, 0, 0, SimResultKind::ObjectRemoved, 0, 0});
    EXPECT_THROW(gf_SimCommands(), UserErrorException);
    EXPECT_TRUE(liveAcs.empty());  // every refused record and the removed one are gone
    // Both lists are shared, and the refusals collected here would count in later tests.
    failedTitles.clear();
    failedModels.clear();
}

}  // namespace

namespace {

using namespace zeb;

class ObjectRemovedTest : public dvtn_test::TrafficTest {};

TEST_F(ObjectRemovedTest, ALeavingAircraftsPlanIsDeletedAndItsStandFreed) {
    ASSERT_TRUE(gf_createFlightPlanFolder());
    {
        // The stand is set up under its mutex, which is released before lf_objectRemoved has to
        // free that stand.
        std::lock_guard lock(standListMutex);
        standList.clear();
        standList.emplace_back("V12", std::vector<ParkPosOption>{}, StandPose{50, 8, 0}, 30.0, false, false, false);
        // The aircraft refers to its stand by this number, not by its place in the list, which is
        // 0.
        standList.back().number = 3;
        standList.back().liveOccupied = true;
    }
    TrafficRecord r = record(20001, "DLH1", 100, 50, 8);
    lf_handleTrafficRecord(r);
    LiveAc& a = liveAcs[0];
    a.simState = SimState::InSim;  // the simulator removed it by itself
    a.objectId = 61;
    a.standId = 3;
    // The plan is written by hand below, so the record must be told that it has one to delete.
    a.planWritten = true;
    // The file name comes from the object id, so the id must still be known when the plan is
    // deleted.
    const auto plan = gf_flightPlanFolder() / gf_flightPlanFileName(61);
    ASSERT_TRUE(gf_writeFlightPlan(plan, a));
    lf_objectRemoved(61);
    EXPECT_TRUE(liveAcs.empty());
    EXPECT_FALSE(std::filesystem::exists(plan));
    std::lock_guard lock(standListMutex);
    EXPECT_FALSE(standList[0].liveOccupied);
}

}  // namespace
