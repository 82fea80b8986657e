// The motion driver: leg durations and due ticks, leg steps and the pose every tick, turns toward
// a heading, ground curves, the takeoff sequence, the end of a track, and faults that keep the
// pose.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "base/auto_range.h"
#include "base/config_params.h"
#include "traffic/leg_timing.h"
#include "traffic/motion_test_support.h"
#include "traffic/window_services.h"

namespace dvtn_test {
namespace {

using namespace zeb;

// Tests place points along a meridian with it, so a latitude offset alone gives the distance;
// along a parallel the cosine of the latitude would come in.
constexpr double kNmLat = 1.0 / 60;  // one nautical mile of latitude

// A tick is 10 ms: 1 nm at 360 kt takes 10 s, hence 1000 ticks, and 10 nm at 5000 kt takes 7.2 s,
// hence 720. The rest are the edges: 0.001 nm at 360 kt would be a single tick and is raised to
// 25, a standstill with distance left gives maxLegTicks, and no distance, a negative speed or a
// NaN distance gives 25.
TEST(LegTimingTest, LegDurationsAreRoundedAtLeast25AndCutBeforeTheyBecomeTicks) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double distanceNm, speedKt;
        std::int32_t ticks;
    } cases[] = {
        {1, 360, 1000}, {1.00001, 360, 1000},    {0.001, 360, 25},        {0, 300, 25},
        {0, 0, 25},     {1, 0, maxLegTicks},     {1, 1e-9, maxLegTicks},  {10, 5000, 720},
        {1, -5, 25},    {inf, 300, maxLegTicks}, {std::nan(""), 300, 25}, {0.0001, 5000, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gf_legTicks(c.distanceNm, c.speedKt), c.ticks) << c.distanceNm << " nm at " << c.speedKt << " kt";
}

// The result is "to" minus "from", positive eastward, brought into the range above -180 up to and
// including 180. Exactly half the globe therefore counts as +180 from either side: 0 to -180 and
// 170 to -10 both give 180.
TEST(LegTimingTest, TheLongitudeDifferenceGoesTheShortWayAcrossThe180thMeridian) {
    struct Case {
        double from, to, diff;
    } cases[] = {{179.9, -179.9, 0.2}, {-179.9, 179.9, -0.2}, {10, 20, 10},
                 {0, 180, 180},        {0, -180, 180},        {170, -10, 180}};
    for (const Case& c : cases)
        EXPECT_NEAR(gf_lonDiff(c.from, c.to), c.diff, 1e-9) << c.from << " -> " << c.to;
}

// The quick test may only say "farther" where the distance really is: random pairs from a few
// metres to across the globe, near the poles and across the 180th meridian, against the full
// formula, and the pairs just inside and just outside the reach.
TEST(LegTimingTest, TheQuickFarApartTestNeverSetsAsideAnAircraftWithinReach) {
    // The fixed seed repeats the same pairs on each run with the same library, so a failing pair
    // can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int setAside = 0;
    for (int i = 0; i < 200000; ++i) {
        // The exponent, not the distance, is drawn evenly, from -6 to 2. An even draw over 0 to
        // 100 degrees would leave hardly any pairs a few metres apart.
        const double scale = std::pow(10.0, -6 + 8 * unit(rng));  // degrees apart: 1e-6 to 100
        GeoPos a{-90 + 180 * unit(rng), -180 + 360 * unit(rng)};
        // The latitude is held at the pole, since a point beyond it does not exist. The longitude
        // is wrapped only above 180, so values below -180 reach both functions as they are.
        GeoPos b{std::clamp(a.lat + scale * (2 * unit(rng) - 1), -90.0, 90.0), a.lon + scale * (2 * unit(rng) - 1)};
        if (b.lon > 180)
            b.lon -= 360;
        const double d = gf_distanceNm(a, b);
        // For 1.000001 and 2 times the distance the pair is within reach, and the quick test has
        // to say false. For 0.999999 and 0.5 times it lies beyond, and both answers are allowed.
        for (const double nm : {d * 0.999999, d * 1.000001, d * 2, d * 0.5}) {
            const bool far = gf_surelyFartherThan(a, std::cos(a.lat * degToRad), b, nm);
            if (far)
                ++setAside;
            // The promise goes one way: true has to mean farther than nm, while false only means
            // that the full formula must decide.
            ASSERT_FALSE(far && d <= nm) << a.lat << "," << a.lon << " " << b.lat << "," << b.lon << " " << nm;
        }
    }
    // Without this a quick test that answers false for everything would pass the loop above.
    EXPECT_GT(setAside, 100000) << "the test sets aside most pairs twice their reach away";
    const GeoPos a{50, 8};
    const double nan = std::nan("");
    EXPECT_FALSE(gf_surelyFartherThan(a, std::cos(50 * degToRad), {nan, 8}, 0.01));
    EXPECT_FALSE(gf_surelyFartherThan(a, std::cos(50 * degToRad), {91, 8}, 0.01));
    EXPECT_FALSE(gf_surelyFartherThan(a, std::cos(50 * degToRad), {-50, 8}, 6000));
    EXPECT_TRUE(gf_surelyFartherThan(a, std::cos(50 * degToRad), {50.01, 8}, 0.3));
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class MotionDriverTest : public MotionTest {};

// The wanted due tick is now plus the leg's ticks, held between feed minus lead and feed plus lag,
// with neither limit before now. With now 0, feed 3000 and both limits 1000 the window is 2000 to
// 4000, so 4500 becomes 4000 and 1500 becomes 2000. With now 9000 the whole window is past and
// shrinks to 9000 itself. A hold count above zero lifts the limits.
TEST_F(MotionDriverTest, TheDueTickStaysWithinTheLimitsAroundTheFeedAndNeverInThePast) {
    // Ten ticks before the signed 32-bit maximum, so feed and due tick both wrap to negative
    // numbers. Plain addition would overflow there, which is why gf_tickAdd builds the expected
    // values.
    const std::int32_t nearWrap = std::numeric_limits<std::int32_t>::max() - 10;
    struct Case {
        const char* what;
        std::int32_t now, feed, lead, lag, ticks, holdCount, due;
    } cases[] = {
        {"within the limits", 0, 3000, 1000, 1000, 3500, 0, 3500},
        {"1500 late is cut to the lag limit", 0, 3000, 1000, 1000, 4500, 0, 4000},
        {"1500 early is raised to the lead limit", 0, 3000, 1000, 1000, 1500, 0, 2000},
        {"the lead limit is not before now", 2500, 3000, 1000, 1000, 25, 0, 2525},
        {"a feed tick long past gives now", 9000, 3000, 1000, 1000, 25, 0, 9000},
        {"wider limits around takeoff", 0, 3000, 3000, 5000, 7000, 0, 7000},
        {"extrapolating takes the leg's own time", 0, 3000, 1000, 1000, 9000, 3, 9000},
        {"across the tick wrap", nearWrap, gf_tickAdd(nearWrap, 3000), 1000, 1000, 4500, 0, gf_tickAdd(nearWrap, 4000)},
    };
    for (const Case& c : cases) {
        liveAcs.clear();
        aiTick.store(c.now);
        LiveAc& a = aircraft({rep(50, 8, 12000, 300, c.now), rep(50 + kNmLat, 8, 12000, 300, c.feed)});
        a.dueLeadLimit = c.lead;
        a.dueLagLimit = c.lag;
        a.holdCount = c.holdCount;
        a.setNextDueTick(c.ticks);
        // The second report is the one the aircraft is heading for, so it receives the due tick;
        // the first is the one being left.
        EXPECT_EQ(a.reports.at(1).dueTick, c.due) << c.what;
    }
}

// At tick 5000 the next report's 4600 has already passed, so the time left is replaced by the
// shortest leg. For the standing case, 3600 ticks are 36 s, and 1 nm in 36 s is 100 kt; with 25
// ticks, 0.25 s, the same mile gives 14400 kt.
TEST_F(MotionDriverTest, AnOverdueLegLasts25TicksAndSlowLegsAreTimedByTheirReports) {
    aiTick.store(5000);
    LiveAc& a = aircraft({rep(50, 8, 0, 0, 1000), rep(50 + kNmLat, 8, 0, 0, 4600)});
    EXPECT_EQ(a.ticksToNext(), 25);
    struct Case {
        double g0, g1, distanceNm;
        std::int32_t due0, due1;
        double speed;
    } cases[] = {
        {10, 20, 1, 0, 3600, 15},     // moving: the mean of the two speeds
        {0, 0, 1, 0, 3600, 100},      // both standing: distance over the reports' time
        {0, 0, 1, 1000, 900, 14400},  // a time below 26 ticks counts as 25
        {0, 0, 0.0001, 0, 36000, 1},  // at least 1 kt
    };
    for (const Case& c : cases) {
        a.reports.at(0) = rep(50, 8, 0, c.g0, c.due0);
        a.reports.at(1) = rep(50 + c.distanceNm * kNmLat, 8, 0, c.g1, c.due1);
        EXPECT_NEAR(a.legSpeed(), c.speed, c.speed * 1e-6) << c.g0 << " " << c.g1 << " " << c.distanceNm;
    }
}

TEST_F(MotionDriverTest, AnAirLegReachesItsReportAtItsDueTickWithStepsFromTheOwnPose) {
    LiveAc& a = aircraft({rep(50, 8, 12000, 300, 0), rep(50 + 2 * kNmLat, 8, 12000, 300, 3000),
                          rep(50 + 4 * kNmLat, 8, 12000, 300, 5400)});
    a.lat = 50 - 0.001;  // off its report: the steps start from where the aircraft is
    run(a, 1);
    // 2 nm at 300 kt are 2400 ticks, within 1000 of the feed's 3000.
    EXPECT_EQ(a.reports.front().dueTick, 2400);
    // The step covers the 0.001 degrees the aircraft lags behind as well as the leg itself. Steps
    // measured from report to report would carry that offset along to the end of the leg.
    EXPECT_NEAR(a.stepLat, (2 * kNmLat + 0.001) / 2400, 1e-12);
    EXPECT_EQ(a.tas, 300);
    // With the tick already run this makes 2400 steps, the last one ending on the report.
    run(a, 2399, [](const LiveAc& ac) { expectSanePose(ac); });
    EXPECT_NEAR(a.lat, 50 + 2 * kNmLat, 1e-9);
    EXPECT_NEAR(a.lon, 8, 1e-12);
}

// At latitude 10 the 0.02 degrees of longitude are 0.02 x 60 x cos 10, about 1.18 nm, flown in
// 14.18 s.
TEST_F(MotionDriverTest, ALegAcrossThe180thMeridianGoesTheShortWay) {
    LiveAc& a = aircraft(
        {rep(10, 179.99, 12000, 300, 0), rep(10, -179.99, 12000, 300, 1400), rep(10, -179.97, 12000, 300, 4200)});
    double lastLon = a.lon;
    double biggestStep = 0;
    run(a, 1);
    // 1.18 nm at 300 kt.
    EXPECT_EQ(a.reports.front().dueTick, 1418);
    // The change is taken with gf_lonDiff, as the plain difference jumps by 360 when the longitude
    // passes from 180 to -180.
    run(a, 1417, [&](const LiveAc& ac) {
        expectSanePose(ac);
        biggestStep = std::max(biggestStep, std::fabs(gf_lonDiff(lastLon, ac.lon)));
        lastLon = ac.lon;
    });
    // The short way needs about 1.4e-5 degrees a tick, and the first comparison spans two ticks.
    // The long way round would need about 0.25 degrees a tick.
    EXPECT_LT(biggestStep, 1e-4);
    EXPECT_NEAR(a.lon, -179.99, 1e-6);
}

TEST_F(MotionDriverTest, RepeatedPositionsAreWaitedAtSkippedInTheAirOrHoveredOn) {
    // A report that turns out to repeat the position when its leg starts: the aircraft waits.
    LiveAc& a =
        aircraft({rep(50, 8, 12000, 300, 0), rep(50, 8, 12000, 300, 500), rep(50 + kNmLat, 8, 12000, 300, 1500)});
    run(a, 1);
    EXPECT_TRUE(a.reports.front().stopped);
    EXPECT_EQ(a.tas, 0);
    // The wait lasts until the repeated report's own due tick, 500. The two ticks after it start
    // the next leg and show the aircraft moving again.
    run(a, 499, [](const LiveAc& ac) {
        EXPECT_EQ(ac.lat, 50);
        EXPECT_EQ(ac.tas, 0);
    });
    run(a, 2);
    EXPECT_GT(a.lat, 50);
    // A report already marked stopped: skipped in the air, kept by a rotorcraft.
    for (const std::int32_t category : {catLarge, catRotorcraft}) {
        liveAcs.clear();
        // The clock has run on in the part above, so these due ticks are counted from the present
        // one.
        PosReport repeated = rep(50, 8, 500, 0, aiTick.load() + 500);
        repeated.stopped = true;
        LiveAc& b = aircraft(
            {rep(50, 8, 500, 300, aiTick.load()), repeated, rep(50 + kNmLat, 8, 500, 300, aiTick.load() + 1500)},
            category);
        run(b, 1);
        // If the stopped report is skipped, the one behind it is in front after the first tick,
        // and that one is not marked stopped.
        EXPECT_EQ(b.reports.front().stopped, category == catRotorcraft) << category;
    }
}

TEST_F(MotionDriverTest, TheHeadingTurnsTheShortWayTowardItsTarget) {
    // Direction is +1 for clockwise, -1 for anticlockwise and 0 for no turn. From 200 to 10 the
    // plain difference is -190, so the short way is 170 degrees clockwise.
    struct Case {
        double from, to;
        int direction;
    } cases[] = {{350, 10, 1}, {10, 350, -1},   {90, 180, 1},  {180, 90, -1},
                 {200, 10, 1}, {100, 100.3, 0}, {0, 359.8, -1}};
    for (const Case& c : cases) {
        liveAcs.clear();
        LiveAc& a = aircraft({rep(50, 8, 0, 10, 0), rep(50 + kNmLat, 8, 0, 10, 3000)});
        a.heading = c.from * degToRad;
        a.targetHeading = c.to * degToRad;
        a.turning = true;
        a.turnRate = 0.1 * degToRad;
        // A single direct call is one tick, so the turn can be no larger than one turnRate, 0.1
        // degrees here.
        a.integrate();
        const double turned = gf_angleDiff(c.from * degToRad, a.heading) * radToDeg;
        EXPECT_NEAR(turned, 0.1 * c.direction, 1e-9) << c.from << " -> " << c.to;
        EXPECT_GE(a.heading, 0);
        EXPECT_LE(a.heading, twoPi);
    }
}

// The curve is a quadratic Bezier from the reference point over the control point to the end, with
// offsets in metres. Halfway, the control point weighs 0.5 and the end 0.25: north 50 + 25 = 75,
// east 0 + 25 = 25. The direction starts toward the control point, north, and ends pointing from
// it to the end, east, passing 45 degrees in the middle.
TEST_F(MotionDriverTest, AGroundCurveGivesItsPointAndDirectionWithinItsRange) {
    GroundCurve c;
    c.refLat = 50;
    c.refLon = 8;
    c.tStart = 0;
    c.tEnd = 1;
    c.ctrlEast = 0;
    c.ctrlNorth = 100;
    c.endEast = 100;
    c.endNorth = 100;
    struct Case {
        double t;
        bool ok;
        double north, east, headingDeg;
    } cases[] = {{0, true, 0, 0, 0},
                 {0.5, true, 75, 25, 45},
                 {1, true, 100, 100, 90},
                 {-0.01, false, 0, 0, 0},
                 {1.01, false, 0, 0, 0}};
    for (const Case& k : cases) {
        GeoPos p;
        double h = -1;
        ASSERT_EQ(c.pointAt(k.t, p, h), k.ok) << k.t;
        if (!k.ok)
            continue;
        // Offsets become degrees at 111132.95 m per degree of latitude; for longitude that is
        // shortened by the cosine of the reference latitude.
        EXPECT_NEAR((p.lat - 50) * 111132.95, k.north, 1e-6) << k.t;
        EXPECT_NEAR((p.lon - 8) * 111132.95 * std::cos(50 * degToRad), k.east, 1e-6) << k.t;
        EXPECT_NEAR(h * radToDeg, k.headingDeg, 1e-9) << k.t;
    }
    GeoPos p;
    double h = 0;
    // After deactivation even a parameter that was in range before gives no point.
    c.deactivate();
    EXPECT_FALSE(c.active());
    EXPECT_FALSE(c.pointAt(0.5, p, h));
}

TEST_F(MotionDriverTest, AnAircraftOnACurveFollowsItToItsEndAndFacesItsDirection) {
    LiveAc& a = aircraft({rep(50, 8, 0, 10, 0), rep(50.001, 8.001, 0, 10, 3000)});
    // The values go by the order in which GroundCurve declares its members, so reordering those
    // would silently change this curve.
    a.curve = {50, 8, 0, 100, 100, 1, 0, 100};
    // A hundred steps of 0.01 take the parameter from start to end. Halfway the curve's direction
    // changes by about 1.15 degrees a step, more than the 1 degree the aircraft may turn, so the
    // heading lags there and catches up later; the 1.5 degrees allowed at the end leave room for a
    // remainder.
    a.curveStep = 0.01;
    a.turnRate = 1 * degToRad;
    for (int i = 0; i < 100; ++i) {
        a.integrate();
        expectSanePose(a);
    }
    EXPECT_NEAR((a.lat - 50) * 111132.95, 100, 0.01);
    EXPECT_NEAR((a.lon - 8) * 111132.95 * std::cos(50 * degToRad), 100, 0.01);
    EXPECT_NEAR(a.heading * radToDeg, 90, 1.5);
    // In a pushback the aircraft moves tail first: it faces away from the direction of travel.
    a.motionState = MotionState::Pushback;
    // Back at the start, one step puts the parameter at 0.01, where the direction is 2 east to 198
    // north, or 0.58 degrees.
    a.curveT = 0;
    a.heading = pi + 0.3 * degToRad;
    a.integrate();
    // Travelling 0.58 degrees east of north, faced 180.58: within the half degree, no turn.
    EXPECT_NEAR(a.heading, pi + 0.3 * degToRad, 1e-12);
}

// The expected altitudes follow from stepAlt, 1 ft a tick, scaled up in stages. Nothing is added
// through tick 300; then 99 ticks of 0.1 give 9.9, 100 of 0.2 give 29.9, 100 of 0.5 give 79.9, and
// from tick 600 the full foot is added. The aircraft already counts as off the ground while the
// altitude is still 0.
TEST_F(MotionDriverTest, TheTakeoffRotatesLiftsOffEasesTheClimbInAndRaisesTheGearAtMinus300) {
    LiveAc& a = aircraft({rep(50, 8, 0, 150, 0), rep(50 + kNmLat, 8, 500, 160, 3000)});
    a.motionState = MotionState::TakeoffRoll;
    a.countdown = a.rotationTicks;
    a.pitch = a.staticPitch;
    // Spread so that the pitch goes from its static value to the rotation pitch in exactly the
    // rotation's ticks.
    a.stepPitch = (a.rotationPitch - a.pitch) / a.rotationTicks;
    a.stepAlt = 1;
    a.agl = 0;
    struct Check {
        int ticks;  // integrate calls so far
        double altitude;
    } checks[] = {{299, 0}, {300, 0}, {399, 9.9}, {499, 29.9}, {599, 79.9}, {600, 80.9}, {700, 180.9}};
    // Kept across the checks, since their tick numbers count from the start of the sequence.
    int done = 0;
    for (const Check& k : checks) {
        for (; done < k.ticks; ++done) {
            a.integrate();
            const bool gearUp = !eventData(GEAR_SET).empty();
            // Tested at every tick, so a gear event that comes one tick early or late fails, not
            // just a missing one.
            ASSERT_EQ(gearUp, done + 1 >= 600) << "tick " << done + 1;
        }
        EXPECT_NEAR(a.altitude, k.altitude, 1e-9) << k.ticks;
        EXPECT_FALSE(a.onGround);
    }
    // One event in all, with value 0 for gear up: it must not be repeated on the ticks after 600.
    EXPECT_EQ(eventData(GEAR_SET), std::vector<std::uint32_t>{0});
    EXPECT_NEAR(a.pitch, a.climbPitch, 0.01);
    EXPECT_EQ(a.motionState, MotionState::TakeoffRoll);  // below 800 ft above the ground
    // The height above ground is set by hand, and 800 itself is enough to end the takeoff. The
    // countdown, far below zero by then, starts over at 1.
    a.agl = 800;
    a.integrate();
    EXPECT_EQ(a.motionState, MotionState::Airborne);
    EXPECT_EQ(a.countdown, 1);
    EXPECT_EQ(a.throttleIndex, 3);
}

TEST_F(MotionDriverTest, ATaxiTrackEndHoldsUntilTheHoldingTimeOrAnotherTaxiingAircraftIsClose) {
    MAX_HOLDING_MINUTES.value = 1;
    LiveAc& a = aircraft({rep(50, 8, 0, 10, 0)});
    int removedAt = -1;
    // The callback notes only the first tick in which the aircraft is being removed. Until then it
    // has to be marked as holding on every tick.
    run(a, 20000, [&](const LiveAc& ac) {
        if (ac.simState == SimState::Removing && removedAt < 0)
            removedAt = aiTick.load();
        if (ac.simState == SimState::InSim) {
            EXPECT_TRUE(ac.holding);
        }
    });
    // Whole minutes of holding above one: in the first minute after the second began.
    EXPECT_GE(removedAt, 12000);
    EXPECT_LE(removedAt, 12300);

    liveAcs.clear();
    // The other aircraft stands 0.0001 degrees of longitude away, about 7 m at this latitude. The
    // removal comes in the very first tick, so the holding time cannot be its cause.
    aircraft({rep(50, 8.0001, 0, 10, aiTick.load() + 3000), rep(50, 8.01, 0, 10, aiTick.load() + 6000)}, catLarge,
             30002);
    LiveAc& b = aircraft({rep(50, 8, 0, 10, aiTick.load())}, catLarge, 30003);
    run(b, 1);
    EXPECT_EQ(b.simState, SimState::Removing);
}

TEST_F(MotionDriverTest, AnAirborneTrackEndIsExtrapolatedInsideTheRangeAndThenRemoved) {
    LATERAL_RANGE.value = 40;
    autoRange10.store(false);
    struct Case {
        double userNm;  // distance from the user
        // The first leg, at 285 kt, is 0.63 nm long, enough to cross the 40 nm limit from 39.6.
        // All eight together are about 4.3 nm, so from 35 nm the aircraft stays inside whatever
        // its heading, and the number of legs ends the track.
        std::size_t legs;
    } cases[] = {{39.6, 0}, {35, 8}};
    for (const Case& c : cases) {
        liveAcs.clear();
        userAc.latitude = 50 - c.userNm * kNmLat;
        userAc.longitude = 8;
        LiveAc& a = aircraft({rep(50, 8, 12000, 300, aiTick.load())});
        std::vector<PosReport> appended;
        // A new leg shows as a last report with a speed not seen before: each is 5 percent slower
        // than the one ahead of it, so no two are alike and all are below 300.
        run(a, 8000, [&](const LiveAc& ac) {
            if (!ac.reports.empty() && ac.reports.back().groundSpeed < 300 &&
                (appended.empty() || appended.back().groundSpeed != ac.reports.back().groundSpeed))
                appended.push_back(ac.reports.back());
        });
        EXPECT_EQ(a.simState, SimState::Removing) << c.userNm;
        ASSERT_EQ(appended.size(), c.legs) << c.userNm;
        double speed = 300;
        GeoPos from{50, 8};
        for (const PosReport& r : appended) {
            speed *= 0.95;
            EXPECT_NEAR(r.groundSpeed, speed, 1e-9);
            // Each leg is flown for 8 s at its speed along the heading.
            EXPECT_NEAR(gf_distanceNm(from, gf_reportPos(r)), speed * 8 / 3600, 1e-6);
            from = gf_reportPos(r);
        }
    }
}

// A taxiing record that is not on the ground would hold on a stopped report that the air rule
// skips at once: the track ends instead of starting legs for ever.
TEST_F(MotionDriverTest, AHoldThatTheAirRuleSkipsEndsTheTrack) {
    LiveAc& a = aircraft({rep(50, 8, 0, 10, 0)});
    a.onGround = false;
    run(a, 1);
    EXPECT_EQ(a.simState, SimState::Removing);
}

TEST_F(MotionDriverTest, AParkedTrackEndGetsOneLegAWeekLongAndFreesItsStand) {
    LiveAc& a = aircraft({rep(50, 8, 0, 0, 0)});
    a.motionState = MotionState::Parked;
    a.nearStand = true;
    run(a, 1);
    ASSERT_EQ(a.simState, SimState::InSim);
    ASSERT_EQ(a.reports.size(), 1u);
    EXPECT_TRUE(a.reports.front().stopped);
    // A week is 604800 s, times 100 ticks a second.
    EXPECT_EQ(a.reports.front().dueTick, 60480000);
    EXPECT_FALSE(a.nearStand);
    EXPECT_EQ(a.holdCount, 1);
    // A week-long leg near the tick wrap wraps with it.
    aiTick.store(gf_tickAdd(std::numeric_limits<std::int32_t>::max(), -100));
    // Due at once and with the hold reset, the same report reaches the track's end a second time.
    a.reports.front().dueTick = aiTick.load();
    a.holdCount = 0;
    a.reports.front().stopped = false;
    run(a, 1);
    // The run has moved the clock on by one tick after the leg began, so that tick is taken off
    // again.
    EXPECT_EQ(gf_tickDiff(a.reports.front().dueTick, gf_tickAdd(aiTick.load(), -1)), 60480000);
}

// Both steps need a second report. They log under their own name and still pass the exception on
// to the caller, and since they fail before changing anything, the aircraft stays where it was.
TEST_F(MotionDriverTest, AQueueTooShortForAStepIsLoggedAndThePoseKept) {
    struct Case {
        const char* name;
        void (LiveAc::*step)();
    } cases[] = {{"nextPos", &LiveAc::nextPos}, {"nextPosAir", &LiveAc::nextPosAir}};
    for (const Case& c : cases) {
        liveAcs.clear();
        LiveAc& a = aircraft({rep(50, 8, 12000, 300, 0)});
        EXPECT_THROW((a.*c.step)(), std::out_of_range) << c.name;
        EXPECT_TRUE(logContains(std::string(c.name) + ": ")) << c.name;
        EXPECT_EQ(a.lat, 50);
        EXPECT_EQ(a.lon, 8);
    }
    liveAcs.clear();
    LiveAc& a = aircraft({rep(50, 8, 12000, 300, 0)});
    // For these three only the exception is required, not a log entry.
    EXPECT_THROW(a.setupAir(), std::out_of_range);
    EXPECT_THROW(a.descentRate(), std::out_of_range);
    EXPECT_THROW(a.setNextDueTick(100), std::out_of_range);
}

TEST_F(MotionDriverTest, ALiveryRespawnStartsAgainFromThePresentPose) {
    LiveAc& a = aircraft({rep(50, 8, 12000, 300, 0), rep(50 + kNmLat, 8, 12000, 300, 1200)});
    // Half of the 1200-tick leg, so the present pose differs from both reports.
    run(a, 600);
    const double lat = a.lat;
    // The aircraft is made the one on show, because its object is about to go: the respawn has to
    // clear the id and keep the callsign, by which it can be found again.
    shownObjectId = static_cast<std::int32_t>(a.objectId);
    a.liveryRespawn();
    EXPECT_EQ(shownObjectId, 0);
    EXPECT_EQ(CALLSIGN_2_OBJECTID.getValue(), a.callsign);
    EXPECT_EQ(a.simState, SimState::Respawn);
    // Only the leg's target was still queued; the respawn puts the present pose in front of it,
    // due on the next tick.
    ASSERT_EQ(a.reports.size(), 2u);
    EXPECT_EQ(a.reports.front().lat, lat);
    EXPECT_EQ(a.reports.front().dueTick, gf_tickAdd(aiTick.load(), 1));
    EXPECT_EQ(a.respawnHeading, a.heading);
    ASSERT_FALSE(removals.empty());
    EXPECT_EQ(removals.back(), a.objectId);
}

// Sequences the intake may let through: every pose stays one the simulator can take.
TEST_F(MotionDriverTest, BadTracksKeepEveryPoseFiniteAndInRange) {
    struct Case {
        const char* what;
        std::vector<PosReport> reports;
    };
    // One report used several times, so some tracks hold entries with the same position and the
    // same due tick.
    PosReport stopped = rep(50, 8, 0, 0, 100);
    stopped.stopped = true;
    const std::vector<Case> cases = {
        {"zero-length air legs", {rep(50, 8, 3000, 200, 0), rep(50, 8, 3000, 200, 100), rep(50, 8, 3000, 200, 200)}},
        {"zero-length ground legs", {rep(50, 8, 0, 0, 0), rep(50, 8, 0, 0, 100), rep(50, 8, 0, 0, 200)}},
        {"legs due in the past",
         {rep(50, 8, 3000, 200, -9000), rep(50.1, 8, 3000, 200, -8000), rep(50.2, 8, 3000, 200, -7000)}},
        {"25-tick legs far apart",
         {rep(50, 8, 3000, 200, 0), rep(51, 9, 3000, 200, 25), rep(52, 10, 9000, 200, 50), rep(50, 8, 0, 10, 75)}},
        {"speeds 0 and 5000 kt",
         {rep(50, 8, 3000, 0, 0), rep(50.5, 8, 3000, 5000, 3000), rep(51, 8, 3000, 0, 6000), rep(51, 8.1, 0, 0, 9000)}},
        {"stopped and repeated reports", {rep(50, 8, 0, 0, 0), stopped, stopped, rep(50, 8, 0, 0, 300), stopped}},
        {"near the pole and across 180",
         {rep(89.999, 179.999, 3000, 300, 0), rep(89.999, -179.999, 3000, 300, 3000), rep(-89.9, 0, 0, 0, 6000)}},
        {"antipodes at no speed", {rep(0, 0, 0, 0, 0), rep(0, 180, 0, 0, 50), rep(0, 0, 35000, 0, 100)}},
    };
    for (const Case& c : cases) {
        // The category matters because a rotorcraft keeps stopped reports that other aircraft skip
        // in the air, so one track takes different paths through the driver.
        for (const std::int32_t category : {catLarge, catRotorcraft, catLight}) {
            liveAcs.clear();
            // The due ticks in the table count from 0, so the clock is put back first; otherwise
            // later rounds would find all their reports overdue.
            aiTick.store(0);
            SCOPED_TRACE(c.what);
            LiveAc& a = aircraft(c.reports, category);
            // Two minutes, longer than the latest report's 9000 ticks, so the handling of the
            // track's end is covered too.
            run(a, 12000, [&](const LiveAc& ac) { expectSanePose(ac); });
        }
    }
}

}  // namespace
}  // namespace dvtn_test
