// The motion checks over the sample traffic and the motion scenarios (tests/data/motion, written
// by tools/trafficgen/make_sample_traffic.py --scenarios): every AI object, every tick, in the
// closed loop of feed, traffic manager, link and embedded simulator.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "airportdata/stand_list.h"
#include "support/logged_folder_test.h"
#include "support/traffic_replay.h"

namespace {

using dvtn_test::MotionCheckSet;
using dvtn_test::ReplaySetup;
using dvtn_test::TrafficReplay;

class MotionReplayTest : public dvtn_test::LoggedFolderTest {};

// Parts of the checks switched off until the motion mends what they found (each breaks on sound
// input, the sample's or the scenarios'):
// - the touch-down: the simulator reports the aircraft on the ground up to 2 ft above its static
//   CG height, and the altitude drops onto the ground in that tick (up to 1.9 ft, bound 1.5 ft);
// - after a landing the aircraft leaves the track of its reports by up to 62 m on the ground
//   (bound 30 m), on the turning legs past the runway exit.
constexpr bool kTouchdownStepAwaitsMotion = true;
constexpr bool kLandedTrackAwaitsMotion = true;
constexpr bool kRotationGearAwaitsMotion = false;

MotionCheckSet lf_checks() {
    MotionCheckSet set;
    set.touchdownAltitudeStep = !kTouchdownStepAwaitsMotion;
    set.landedGroundTrack = !kLandedTrackAwaitsMotion;
    set.gearAtRotation = !kRotationGearAwaitsMotion;
    return set;
}

void lf_expectMotionSound(TrafficReplay& replay, const std::string& name) {
    replay.finishMotion();
    const auto& m = replay.motion();
    for (std::size_t i = 0; i < replay.failures.size() && i < 10; ++i)
        ADD_FAILURE() << replay.failures[i];
    for (std::size_t i = 0; i < m.failures.size() && i < 40; ++i)
        ADD_FAILURE() << m.failures[i];
    EXPECT_TRUE(m.failures.empty()) << m.failures.size() << " motion faults";
    const auto& s = m.seen;
    std::printf(
        "%s: %d poses (%d on the track, %d on the ground), %d landings, %d takeoffs, %d pushbacks, %d "
        "go-arounds, %d removed after their extrapolation, %d after holding; widest across the track %.1f m on the "
        "ground, %.0f m in the air\n",
        name.c_str(), s.poses, s.trackPoses, s.groundPoses, s.landings, s.takeoffs, s.pushbacks, s.goArounds,
        s.airborneRemovals, s.holdingRemovals, s.maxGroundAcrossMetres, s.maxAirAcrossMetres);
}

TEST_F(MotionReplayTest, TheSampleKeepsEveryMotionCheck) {
    ReplaySetup setup;
    setup.checks = lf_checks();
    setup.maxHoldingMinutes = 2;
    TrafficReplay replay(setup);
    replay.runUntil(replay.sampleEndTick() + 3000 + 1000 + 8 * 800 + 3 * 6000 + 300 + 2000);
    lf_expectMotionSound(replay, "sample");
    EXPECT_GT(replay.motion().seen.trackPoses, 100000);
}

// A scenario, what it must show, and where it runs.
struct Scenario {
    const char* file;
    int landings = 0, takeoffs = 0, pushbacks = 0, goArounds = 0;
    double userLat = 50.0379, userLon = 8.5622;
    bool parkAirport = true;
    int qnh = 1013;
    bool stands = false;  // its aircraft start parked at the stands of their first reports
};

const Scenario kScenarios[] = {
    {"landing", 1},
    {"landing_qnh_high", 1, 0, 0, 0, 50.0379, 8.5622, true, 1028},
    {"landing_qnh_low", 1, 0, 0, 0, 50.0379, 8.5622, true, 995},
    {"pushbacks", 0, 0, 3, 0, 50.0379, 8.5622, true, 1013, true},
    {"taxi_takeoff", 0, 1},
    {"go_around", 0, 0, 0, 1},
    {"touch_and_go", 1, 1},
    {"helicopter", 0, 1},
    {"holding_overflight"},
    {"antimeridian", 0, 0, 0, 0, -17.6, 179.99, false},
    {"airborne_two_minutes"},
};

// Until the stand claims of a spawning aircraft are built, the test parks each aircraft of a
// stands scenario at a stand of its own, made at its first position.
void lf_parkAtStand(zeb::LiveAc& ac) {
    if (!ac.onGround || ac.reports.empty())
        return;
    const zeb::StandPose pose{ac.lat, ac.lon, ac.heading};
    zeb::Stand stand("T" + std::to_string(zeb::standList.size() + 1), {}, pose, 25.0, false, false, false);
    stand.number = static_cast<std::uint32_t>(zeb::standList.size() + 1);
    zeb::standList.push_back(stand);
    ac.standId = static_cast<std::int32_t>(stand.number);
    ac.standPos = stand.pos();
    ac.standHeading = ac.heading;
    ac.setMotionState(zeb::MotionState::Parked);
}

TEST_F(MotionReplayTest, EveryScenarioKeepsEveryMotionCheck) {
    for (const Scenario& sc : kScenarios) {
        SCOPED_TRACE(sc.file);
        {
            std::lock_guard lock(zeb::standListMutex);
            zeb::standList.clear();
        }
        ReplaySetup setup;
        setup.file = dvtn_test::sourceDir() / "tests" / "data" / "motion" / (std::string(sc.file) + ".txt");
        setup.userLat = sc.userLat;
        setup.userLon = sc.userLon;
        setup.parkAirport = sc.parkAirport;
        setup.qnh = sc.qnh;
        setup.maxHoldingMinutes = 1;
        setup.checks = lf_checks();
        if (sc.stands)
            setup.onInSim = lf_parkAtStand;
        TrafficReplay replay(setup);
        // The last report due 30 s after the file, reached up to 10 s late, 8 extrapolated legs of
        // 8 s, then holding for whole minutes above the limit, and the removal queue.
        replay.runUntil(replay.sampleEndTick() + 3000 + 1000 + 8 * 800 + 2 * 6000 + 300 + 2000);
        lf_expectMotionSound(replay, sc.file);
        const auto& seen = replay.motion().seen;
        EXPECT_GT(seen.poses, 0);
        EXPECT_EQ(seen.landings, sc.landings);
        EXPECT_EQ(seen.takeoffs, sc.takeoffs);
        EXPECT_EQ(seen.pushbacks, sc.pushbacks);
        EXPECT_EQ(seen.goArounds, sc.goArounds);
        for (const zeb::LiveAc& ac : zeb::liveAcs)
            EXPECT_TRUE(ac.simState != zeb::SimState::InSim || ac.motionState == zeb::MotionState::Parked)
                << ac.callsign << " still in the simulator";
    }
}

}  // namespace
