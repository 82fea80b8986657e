// The main loop in stepped time: the seconds and their timed steps, the branch without a running
// simulator, the hand-over requests of the window and the 10 ms grid of the loop itself.
#include "shell/main_loop.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/folders.h"
#include "base/log.h"
#include "feed/feed_state.h"
#include "feed/traffic_reader.h"
#include "models/livery_failures.h"
#include "shell/main_window.h"
#include "shell/run_requests.h"
#include "simlink/sim_connection.h"
#include "simlink/user_aircraft.h"
#include "support/logged_folder_test.h"
#include "support/stepped_clock.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"

namespace {

using namespace zeb;
using namespace std::chrono_literals;

class MainLoopTest : public dvtn_test::LoggedFolderTest {
  protected:
    void SetUp() override {
        LoggedFolderTest::SetUp();
        simRunning.store(true);
        gf_resetMainLoopState();
    }
    std::string log() const { return dvtn_test::TestFolder::read(folder.path() / "Log.txt"); }
    int logCount(const std::string& part) const {
        const std::string text = log();
        int n = 0;
        for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
            ++n;
        return n;
    }
    // One tick with a simulator second waiting; the second becomes s.
    bool secondAt(std::uint32_t s) {
        secondCounter.store(s - 1);
        oneSecondTick.store(true);
        return lf_workDVTN();
    }
    static LiveAc live(std::uint32_t hexid, const std::string& callsign, SimState state) {
        LiveAc a;
        a.hexid = hexid;
        a.callsign = callsign;
        a.simState = state;
        a.objectId = hexid;
        a.onGround = 1;
        a.lat = 10;  // far from the user aircraft: not in its way
        a.lon = 10;
        PosReport standing;  // stands still, due long after the test: the tick keeps the aircraft
        standing.stopped = true;
        standing.dueTick = 1 << 30;
        a.reports.push_back(standing);
        return a;
    }
};

TEST_F(MainLoopTest, EachSecondRunsTheStepsOfItsCount) {
    // What each second shows: the 15-second chain moves the reader's centre onto the user, the
    // minute display counts the minutes to the renewal, the 61-second check removes a static
    // twin, the 62-second check writes the object-id list, the 59-second check finds the feed
    // stalled.
    struct Case {
        std::uint32_t s;
        bool chain;
        int minutes;  // -1: not shown this second
        bool twinRemoved;
        bool objectIds;
        bool stalled;
    };
    const Case cases[] = {
        {15, true, -1, false, false, false},    {30, true, -1, false, false, false},
        {60, true, 19, false, false, false},    {240, true, 16, false, false, false},
        {1140, true, 1, false, false, false},   {1200, true, 20, false, false, false},
        {86400, true, 20, false, false, false}, {32, false, -1, false, false, false},
        {59, false, -1, false, false, true},    {61, false, -1, true, false, false},
        {62, false, -1, false, true, false},    {183, false, -1, true, false, false},
    };
    CALLSIGN_OBJECTIDS.value = true;
    MSFS_2020.value = true;
    LOG.value = true;
    unmatchedAc = {"XYZ B738 D-ABCD"};
    mainWindow.rtLinkUp.store(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        userAc.latitude = 50.0 + c.s;
        userAc.longitude = 8.0;
        trafficReader.referencePos.store({0, 0});
        mainWindow.minutesToRenewal.store(-1);
        liveAcs = {live(20000, "DLH4", SimState::InSim)};
        SimAc twin;
        twin.simState = SimState::InSim;
        twin.callsign = "DLH4*";
        twin.objectId = 77;
        staticAcs = {twin};
        removals.clear();
        trafficStatus.store(FeedStatus::Receiving);
        std::filesystem::remove(callsignObjectIdFile());

        EXPECT_TRUE(secondAt(c.s));
        EXPECT_EQ(secondCounter.load(), c.s == 86400 ? 0u : c.s);
        EXPECT_EQ(trafficReader.referencePos.load().lat == userAc.latitude, c.chain);
        EXPECT_EQ(mainWindow.minutesToRenewal.load(), c.minutes);
        EXPECT_EQ(!removals.empty(), c.twinRemoved);
        EXPECT_EQ(std::filesystem::exists(callsignObjectIdFile()), c.objectIds);
        EXPECT_EQ(trafficStatus.load() == FeedStatus::Stalled, c.stalled);
    }
    // Every 20 minutes the aircraft without a livery are written, and a loaded park airport asks
    // for the renewal of its static parking.
    EXPECT_EQ(logCount("No match found for: "), 2);  // s = 1200 and s = 86400
}

TEST_F(MainLoopTest, TheStaticParkingIsRenewedInTwoPhasesFifteenSecondsApart) {
    parkAirportLoaded.store(true);
    INITIAL_LOAD_ONLY.value = false;
    EXPECT_TRUE(secondAt(1200));
    EXPECT_TRUE(parkingRefreshRequest.load());
    EXPECT_FALSE(parkingRefreshPhase);
    EXPECT_TRUE(secondAt(1215));  // first phase: the live callsigns are collected
    EXPECT_TRUE(parkingRefreshPhase);
    EXPECT_TRUE(trafficReader.collectCallsigns.load());
    EXPECT_TRUE(staticParkingBusy.load());
    EXPECT_TRUE(secondAt(1230));  // second phase: the renewal, the controls back
    EXPECT_FALSE(parkingRefreshPhase);
    EXPECT_FALSE(parkingRefreshRequest.load());
    EXPECT_FALSE(staticParkingBusy.load());
}

TEST_F(MainLoopTest, WithoutARunningSimulatorTheLoopKeepsTheLinkAliveAndEndsWithinOneHundredTicks) {
    simRunning.store(false);
    acceptTrafficFlag = true;
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(lf_workDVTN());
    EXPECT_EQ(logCount("Flight not running"), 1);
    EXPECT_FALSE(acceptTrafficFlag);
    EXPECT_TRUE(flightNotRunning);

    // The first simulator second of a running flight reopens the intake, once.
    simRunning.store(true);
    EXPECT_TRUE(secondAt(7));
    EXPECT_TRUE(secondAt(8));
    EXPECT_EQ(logCount("Flight resumed"), 1);
    EXPECT_TRUE(acceptTrafficFlag);

    // An exit requested while the simulator is stopped ends the loop within 100 ticks.
    simRunning.store(false);
    exitingFlag.store(true);
    int ticks = 1;
    while (lf_workDVTN() && ticks < 1000)
        ++ticks;
    EXPECT_LE(ticks, 100);
}

TEST_F(MainLoopTest, ASilentSimulatorStillLetsAnExitEndTheLoop) {
    // The simulator runs but no second comes (its replies stopped).
    exitingFlag.store(true);
    int ticks = 1;
    while (lf_workDVTN() && ticks < 1000)
        ++ticks;
    EXPECT_EQ(ticks, 100);
    // With a second, the loop ends at once.
    EXPECT_FALSE(secondAt(3));
}

TEST_F(MainLoopTest, NewLiveAircraftAreHandledOnePerSecondAndAGoneOneLeavesTheQueue) {
    liveAcs = {live(20001, "BAW12", SimState::InSim)};
    SimAc parked;
    parked.simState = SimState::InSim;
    parked.callsign = "BAW12*";  // the static of the same flight
    parked.callsign1 = "BAW12";
    parked.objectId = 90;
    staticAcs = {parked};
    arrivalQueue = {30000, 20001};  // the first one left before its second came
    EXPECT_TRUE(secondAt(1));
    EXPECT_EQ(arrivalQueue.size(), 1u);
    EXPECT_TRUE(removals.empty());
    EXPECT_TRUE(secondAt(2));
    EXPECT_TRUE(arrivalQueue.empty());
    EXPECT_TRUE(liveAcs[0].coupledCsSearched);
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals.front(), 90u);
}

TEST_F(MainLoopTest, TheWindowsRequestsAreCarriedOutAndCleared) {
    // Every tick: the destination goes to the front of the park airport list.
    parkAirports = {{"EDDM", "", {48.35, 11.78}, 0}};
    gf_handOverDestination({"EDDF", {50.03, 8.57}});
    EXPECT_TRUE(lf_workDVTN());
    EXPECT_FALSE(destinationRequest.load());
    ASSERT_EQ(parkAirports.size(), 2u);
    EXPECT_EQ(parkAirports.front().icao, "EDDF");

    // In the seconds: the flush of the statics (INITIAL_LOAD_ONLY on, not saved), the blocked
    // callsign.
    SimAc s;
    s.simState = SimState::InSim;
    s.objectId = 55;
    staticAcs = {s};
    liveAcs = {live(20002, "EZY1", SimState::InSim)};
    INITIAL_LOAD_ONLY.value = false;
    BLOCK_CALLSIGN.value = "EZY1";
    flushStaticRequest.store(true);
    blockCallsignRequest.store(true);
    EXPECT_TRUE(secondAt(4));
    EXPECT_FALSE(flushStaticRequest.load());
    EXPECT_FALSE(blockCallsignRequest.load());
    EXPECT_TRUE(INITIAL_LOAD_ONLY.value);
    EXPECT_EQ(staticAcs[0].simState, SimState::Removing);
    EXPECT_EQ(liveAcs[0].simState, SimState::Removing);
}

TEST_F(MainLoopTest, TheLoopTicksOnATenMillisecondGridAndFollowsTheSimulatorsSecond) {
    dvtn_test::SteppedClock clock;
    int sleeps = 0;
    clock.onSleep = [&] {
        ++sleeps;
        if (sleeps == 50) {
            clock.spend(3ms);  // the simulator's second arrives 3 ms into a tick
            oneSecondTick.store(true);
        }
        if (sleeps == 120)
            exitingFlag.store(true);
    };
    mainLoop();
    const auto wakes = clock.wakes();
    ASSERT_GE(wakes.size(), 120u);
    for (std::size_t i = 0; i < 49; ++i)
        EXPECT_EQ(wakes[i] - clock.start(), (i + 1) * 10ms) << i;
    // After the second the grid starts again from the moment it came.
    const auto second = clock.start() + 503ms;
    for (std::size_t i = 50; i < 100; ++i)
        EXPECT_EQ(wakes[i] - second, (i - 49) * 10ms) << i;
    EXPECT_TRUE(acceptTrafficFlag);
}

}  // namespace
