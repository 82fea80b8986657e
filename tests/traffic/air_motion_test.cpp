// Air legs: timing, the vertical step and the pitch of a vertical speed, bank and turn, the
// lights at 10000 ft, and the climb, approach and go-around configurations.
#include <gtest/gtest.h>

#include "airportdata/park_file_state.h"
#include "feed/weather_reader.h"
#include "traffic/motion_test_support.h"

namespace dvtn_test {
namespace {

using namespace zeb;

constexpr double kNmLat = 1.0 / 60;

// The QNH and the park airport are globals that outlive a test, so they are reset both before and
// after each one.
class AirMotionTest : public MotionTest {
  protected:
    void SetUp() override {
        MotionTest::SetUp();
        qnhHpa.store(1013);
        parkAirport = {};
    }
    void TearDown() override {
        parkAirport = {};
        qnhHpa.store(1013);
        MotionTest::TearDown();
    }
    // An aircraft at 5000 ft on a leg of 2 nm to a report at that altitude and vertical speed.
    LiveAc& leg(double nextAltitude, double verticalSpeed, std::int32_t category = catLarge, double agl = 2500) {
        liveAcs.clear();
        LiveAc& a = aircraft(
            {rep(50, 8, 5000, 240, 0, verticalSpeed), rep(50 + 2 * kNmLat, 8, nextAltitude, 240, 3000, verticalSpeed),
             rep(50 + 4 * kNmLat, 8, nextAltitude, 240, 6000, verticalSpeed)},
            category);
        a.agl = agl;
        a.lowLights = true;
        return a;
    }
};

// The rate is the mean of both reports' vertical speeds, less 6 ft/min for each hPa above 1013:
// 1020 gives -800 - 42 = -842, and 1000 gives -800 + 78 = -722. Level reports still give -601, and
// at 100 ft above ground the reported -2000 becomes -600.
TEST_F(AirMotionTest, TheDescentRateFollowsTheReportsAndTheQnhAndIs600FtPerMinNearTheGround) {
    struct Case {
        int qnh;
        double agl, vs0, vs1, rate;
    } cases[] = {{1020, 500, -700, -900, -842},
                 {1000, 500, -700, -900, -722},
                 {1013, 500, 0, 0, -601},
                 {1013, 100, -2000, -2000, -600},
                 {990, 3000, -2000, -2000, -1862}};
    for (const Case& c : cases) {
        qnhHpa.store(c.qnh);
        LiveAc& a = leg(5000, 0, catLarge, c.agl);
        a.reports.at(0).verticalSpeed = c.vs0;
        a.reports.at(1).verticalSpeed = c.vs1;
        EXPECT_DOUBLE_EQ(a.descentRate(), c.rate) << c.qnh << " " << c.agl;
    }
}

TEST_F(AirMotionTest, TheVerticalStepClimbsTowardTheNextReportWithinTheCategorysLimit) {
    struct Case {
        const char* what;
        double nextAltitude, agl;
        bool approach;
        double stepAlt;
    } cases[] = {
        {"level above 1000 ft", 5000, 2500, false, 0},
        {"a slow climb", 5300, 2500, false, 0.1},          // 300 ft in 3000 ticks
        {"a steep climb is cut", 9000, 2500, false, 0.6},  // the Large's 0.6 ft per tick
        {"near the ground at least 0.2", 5000, 900, false, 0.2},
        {"a descent", 4700, 2500, false, -0.1},
        {"a descent on approach", 4700, 2500, true, -0.1},
    };
    for (const Case& c : cases) {
        LiveAc& a = leg(c.nextAltitude, 0, catLarge, c.agl);
        a.approach = c.approach;
        // nextPos() drops the report just reached, so that reports.front() is the end of the new
        // leg, and spreads the change over the leg's ticks. Climbing to 9000 ft would need 4000 /
        // 3000 = 1.33 ft per tick, which is why that case is cut.
        a.nextPos();
        EXPECT_NEAR(a.stepAlt, c.stepAlt, 1e-9) << c.what;
    }
    // Level on approach near the ground: the descent rate.
    LiveAc& a = leg(5000, 0, catLarge, 900);
    // The flag turns the level leg at 900 ft from a climb of 0.2 ft per tick into a sink. A minute
    // has 6000 ticks, hence the division by 6000 below.
    a.approach = true;
    a.nextPos();
    EXPECT_NEAR(a.stepAlt, -601.0 / 6000, 1e-9);
    EXPECT_EQ(a.legVsFpm, -601);
}

TEST_F(AirMotionTest, TheLandingLegSinksToTheParkAirportOrAtTheDescentRate) {
    struct Case {
        bool parkAirportSet;
        int qnh;
        double stepAlt;
    } cases[] = {{true, 1013, (300 - 5000) / 3000.0}, {true, 1020, (-601 - 42) / 6000.0}, {false, 1000, -601 / 6000.0}};
    for (const Case& c : cases) {
        qnhHpa.store(c.qnh);
        parkAirport = {};
        if (c.parkAirportSet) {
            parkAirport.code = "EDDF";
            parkAirport.lat = 50.03;
            parkAirport.lon = 8.0;
            parkAirport.alt = 300;
        }
        // Reports at altitude 0 stand for the ground, which makes this a landing leg.
        LiveAc& a = leg(0, 0);
        a.reports.at(0).verticalSpeed = -601;
        a.reports.at(1).verticalSpeed = -601;
        clearEvents();
        a.nextPos();
        EXPECT_NEAR(a.stepAlt, c.stepAlt, 1e-9) << c.parkAirportSet << " " << c.qnh;
        // An assertion that ends the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE(eventData(GEAR_SET).empty());
        EXPECT_EQ(eventData(GEAR_SET).front(), 1u);  // gear down
    }
}

TEST_F(AirMotionTest, ThePitchFollowsTheVerticalSpeedWithinItsRangeAndRate) {
    struct Case {
        double verticalSpeed, pitchDeg;
    } cases[] = {{0, -3}, {2400, -11.8}, {3000, -11.8}, {-3000, 2.5}, {-5000, 2.5}, {-600, -1.9}};
    for (const Case& c : cases) {
        LiveAc& a = leg(5000, c.verticalSpeed);
        a.reports.at(1).dueTick = a.reports.at(2).dueTick = 1000000;  // a long leg: small steps
        a.dueLagLimit = 2000000;
        a.nextPos();
        // Only a step per tick is stored, so the target is recovered by adding the steps of the
        // whole leg to the present pitch.
        const double target = a.pitch + a.stepPitch * a.reports.front().dueTick;
        EXPECT_NEAR(target * radToDeg, c.pitchDeg, 0.05) << c.verticalSpeed;
    }
    // A short leg turns the pitch at most at the category's rate.
    LiveAc& a = leg(5000, 2400, catHeavy);
    // In 25 ticks at 0.005 degrees each the pitch can move only 0.125 degrees, far short of the
    // -11.8 it aims at.
    a.reports.at(1).dueTick = 25;
    a.nextPos();
    EXPECT_NEAR(a.stepPitch, -0.005 * degToRad, 1e-12);
}

TEST_F(AirMotionTest, TheBankMirrorsTheTurnUpToTheCategorysMaximumAndRate) {
    struct Case {
        std::int32_t category;
        double turnDeg, ticks, stepBankDeg;
    } cases[] = {
        {catHeavy, 60, 100000, 20.0 / 100000},  // the bank target cut to 20 degrees, mirrored
        {catHeavy, -10, 100000, -10.0 / 100000},
        {catHeavy, 60, 10, 0.015},  // the rate cut to 0.015 degrees per tick
        {catLight, 60, 10, 0.035},
        {catHighPerf, -80, 100000, -80.0 / 100000},
    };
    for (const Case& c : cases) {
        LiveAc& a = leg(5000, 0, c.category);
        // Starting from wings level, the step is the whole bank target divided by the ticks. A
        // Heavy turning 60 degrees in 10 ticks would need 20 / 10 = 2 degrees per tick, so the
        // rate limit of 0.015 decides instead.
        a.bank = 0;
        a.setBankStep(c.turnDeg * degToRad, c.ticks);
        EXPECT_NEAR(a.stepBank * radToDeg, -c.stepBankDeg, 1e-9) << c.category << " " << c.turnDeg;
    }
    // The leg's heading step reaches the course of the next leg at its end.
    LiveAc& a = leg(5000, 0);
    // A degree of longitude shrinks with the cosine of the latitude, so dividing by it puts the
    // third report 2 nm due east of the second.
    a.reports.at(2).lon = 8 + 2 * kNmLat / std::cos(50 * degToRad);
    a.reports.at(2).lat = 50 + 2 * kNmLat;
    a.heading = 0;
    a.nextPos();
    // After nextPos() index 1 is the former third report. The heading started at 0, so the steps
    // of the leg add up to the course itself.
    EXPECT_NEAR(a.stepHeading * a.reports.front().dueTick,
                gf_initialBearing({50 + 2 * kNmLat, 8}, gf_reportPos(a.reports.at(1))), 1e-9);
    // A report with a roll: the bank goes to it.
    LiveAc& b = leg(5000, 0);
    // The roll is taken with its own sign, unlike a bank derived from a turn, which is mirrored.
    b.reports.at(1).roll = 0.1;
    b.nextPos();
    EXPECT_NEAR(b.stepBank * b.reports.front().dueTick, 0.1, 1e-12);
}

TEST_F(AirMotionTest, CrossingTenThousandFeetSwitchesTheLightsOnce) {
    LiveAc& a = aircraft({rep(50, 8, 10500, 300, 0), rep(50 + kNmLat, 8, 11000, 300, 1200),
                          rep(50 + 2 * kNmLat, 8, 9000, 300, 2400), rep(50 + 3 * kNmLat, 8, 8000, 300, 3600),
                          rep(50 + 4 * kNmLat, 8, 7000, 300, 4800)});
    // The events are not cleared between the runs, so the list holds all since the start and a
    // repeated switch would show as an extra element. At 300 kt each leg of 1 nm lasts 1200 ticks.
    const auto landing = [] { return eventData(LANDING_LIGHTS_SET); };
    run(a, 1);
    EXPECT_TRUE(a.highLights);
    EXPECT_EQ(landing(), std::vector<std::uint32_t>{0});
    EXPECT_EQ(eventData(CABIN_LIGHTS_SET), std::vector<std::uint32_t>{1});
    run(a, 1200);  // the leg from 11000 ft: nothing more
    EXPECT_EQ(landing(), std::vector<std::uint32_t>{0});
    run(a, 1200);  // from 9000 ft: all lights on, once
    EXPECT_TRUE(a.lowLights);
    EXPECT_FALSE(a.highLights);
    EXPECT_EQ(landing(), (std::vector<std::uint32_t>{0, 1}));
    run(a, 1200);
    EXPECT_EQ(landing(), (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(AirMotionTest, TheConfigurationHeightDependsOnTheCategory) {
    struct Case {
        std::int32_t category;
        double agl;
        std::uint32_t cabin;  // 0: approach configuration, 1: climb configuration
    } cases[] = {
        {catHeavy, 2000, 0}, {catLight, 2000, 1}, {catLight, 600, 0}, {catLarge, 2100, 1}, {catRotorcraft, 620, 0}};
    for (const Case& c : cases) {
        clearEvents();
        LiveAc& a = leg(5000, 0, c.category, c.agl);
        a.nextPos();
        EXPECT_EQ(eventData(CABIN_LIGHTS_SET), std::vector<std::uint32_t>{c.cabin}) << c.category << " " << c.agl;
    }
}

TEST_F(AirMotionTest, ADescentNearTheParkAirportStartsTheApproachAndAClimbGoesAroundOnce) {
    parkAirport.code = "EDDF";
    parkAirport.lat = 50.05;
    parkAirport.lon = 8;
    parkAirport.alt = 300;
    LiveAc& a = leg(4700, -800, catLarge, 1500);
    // A stand held before the approach is given up when it starts: the id goes back to 0 and the
    // aircraft joins the arrival queue.
    a.standId = 7;
    a.departed = false;
    a.nextPos();
    EXPECT_TRUE(a.approach);
    EXPECT_EQ(a.standId, 0);
    EXPECT_EQ(a.throttleIndex, 1);
    EXPECT_EQ(a.flapsIndex, 3);
    EXPECT_EQ(a.dueLeadLimit, 3000);
    EXPECT_EQ(a.dueLagLimit, 3000);
    ASSERT_FALSE(arrivalQueue.empty());
    EXPECT_EQ(arrivalQueue.back(), a.hexid);
    // Climbing at more than 600 ft/min: full throttle, gear and flaps up, once.
    a.reports.at(0).verticalSpeed = 1200;
    // Both remaining reports must climb, since the rate of a leg comes from the reports at its two
    // ends.
    a.reports.at(1).verticalSpeed = 1200;
    clearEvents();
    a.nextPos();
    EXPECT_FALSE(a.approach);
    EXPECT_TRUE(a.climbConfigured);
    EXPECT_EQ(a.throttleIndex, 4);
    EXPECT_EQ(a.flapsIndex, 0);
    EXPECT_EQ(a.dueLeadLimit, 2900);
    EXPECT_EQ(eventData(GEAR_SET), std::vector<std::uint32_t>{0});
    // The first two calls have used up reports, so another one, due at 9000, gives the third call
    // a leg to fly. It climbs as well, which would raise the gear again if climbConfigured did not
    // hold it back.
    a.reports.push_back(rep(50 + 6 * kNmLat, 8, 4700, 240, 9000, 1200));
    a.reports.at(0).verticalSpeed = 1200;
    clearEvents();
    a.nextPos();
    EXPECT_TRUE(eventData(GEAR_SET).empty());
    EXPECT_EQ(a.dueLeadLimit, 2900);
}

TEST_F(AirMotionTest, AClimbOutOfTheRotationKeepsTheGearForTheTakeoffToRaise) {
    LiveAc& a = leg(5600, 1500, catLarge, 20);
    // In this state the climb configuration sets the throttle but sends no gear event, unlike the
    // go-around, because the takeoff raises the gear itself.
    a.motionState = MotionState::TakeoffRoll;
    a.countdown = 80;
    a.nextPos();
    EXPECT_TRUE(a.climbConfigured);
    EXPECT_EQ(a.throttleIndex, 4);
    EXPECT_TRUE(eventData(GEAR_SET).empty());
}

TEST_F(AirMotionTest, AnExtrapolatedApproachSinksAbout600FtPerMinute) {
    LiveAc& a = leg(4700, -800, catLarge, 1500);
    // With one report left, the extrapolation has to start from 5000 ft at tick 0.
    a.reports.resize(1);
    a.approach = true;
    a.appendExtrapolatedReport(5);
    const PosReport& r = a.reports.back();
    // The stored rate is higher than the one flown: the factor 0.9 that slows the ground speed
    // also applies to the sink, 667 x 0.9 = 600.3 ft/min.
    EXPECT_EQ(r.verticalSpeed, -667);
    EXPECT_NEAR(r.altitude, 5000 - 80.04, 1e-9);  // 8 s at 600.3 ft/min
    EXPECT_EQ(r.dueTick, 800);
    EXPECT_NEAR(r.groundSpeed, 240 * 0.9, 1e-9);
}

TEST_F(AirMotionTest, AGroundedPairAheadIsClimbedToTheNextAirborneReport) {
    // In the air between ground reports while the queue climbs: the airborne report ahead
    // becomes the next one.
    LiveAc& a = aircraft({rep(50, 8, 0, 150, 0, 0), rep(50 + kNmLat, 8, 0, 150, 1000, 500),
                          rep(50 + 2 * kNmLat, 8, 0, 150, 2000, 500), rep(50 + 3 * kNmLat, 8, 900, 160, 3000, 1500),
                          rep(50 + 4 * kNmLat, 8, 1500, 160, 4000, 1500)});
    // The first reports are on the ground, so the airborne state is set by hand.
    a.onGround = false;
    a.altitude = 100;
    a.agl = 100;
    a.nextPos();
    // The reports due at 0, 1000 and 2000 are gone, and the climb runs from 100 to 900 ft, 800 ft
    // in 3000 ticks.
    ASSERT_EQ(a.reports.size(), 2u);
    EXPECT_EQ(a.reports.front().altitude, 900);
    EXPECT_NEAR(a.stepAlt, std::min(800.0 / a.reports.front().dueTick, a.maxClimbStep), 1e-9);
}

}  // namespace
}  // namespace dvtn_test
