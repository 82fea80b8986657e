// Ground legs: the corner choice between curve, half-way report and straight leg, the curve's
// local plane, half-way reports, the turn rate fitted to a leg, the timing of ground legs,
// leaving the stand by pull-out or pushback and how a pushback ends, the stand entry at the end
// of a taxi track, and bad ground tracks.
#include "traffic/ground_motion.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "traffic/motion_test_support.h"

namespace dvtn_test {
namespace {

using namespace zeb;

// Every track in these tests starts from this point or is given with its own coordinates. At 50
// degrees north a degree of longitude is only about 0.643 of a degree of latitude, so a mix-up of
// the two shows up in the distances.
constexpr double kLat0 = 50.0, kLon0 = 8.0;
constexpr double kMetresPerDegLat = 111120.0;  // one minute of arc is one nm

// The point that many metres north and east of kLat0, kLon0.
GeoPos at(double northM, double eastM) {
    // Negative values go south or west: at(0, -62.5) lies 62.5 m west. The east offset is divided
    // by the cosine of kLat0, not of the new latitude, which is close enough over the few hundred
    // metres used here.
    return {kLat0 + northM / kMetresPerDegLat, kLon0 + eastM / (kMetresPerDegLat * std::cos(kLat0 * degToRad))};
}
// The point that many metres from p along the bearing (degrees).
GeoPos toward(GeoPos p, double bearingDeg, double metres) {
    // gf_destinationPoint takes radians and feet, so the metres go through nautical miles into
    // feet.
    return gf_destinationPoint(p, bearingDeg * degToRad, metres / metresPerNm * feetPerNm);
}
double metresBetween(GeoPos a, GeoPos b) {
    return gf_distanceNm(a, b) * metresPerNm;
}

// Fixture for tests that share the global stand list, the AI clock and the event queue. The
// helpers build an aircraft in a known state. A test then calls one planning step directly, or
// lets run() fly the track tick by tick.
class GroundMotionTest : public MotionTest {
  protected:
    // Undoes what addStand and the stand entry test changed in global state, so that no stand
    // leaks into the next test. The inner block gives the mutex back before the base class cleans
    // up.
    void TearDown() override {
        {
            std::lock_guard lock(standListMutex);
            standList.clear();
            ++standListVersion;
        }
        parkAirportLoaded.store(false);
        MotionTest::TearDown();
    }

    static PosReport ground(GeoPos p, double groundSpeed, std::int32_t dueTick) {
        return rep(p.lat, p.lon, 0, groundSpeed, dueTick);
    }
    // A taxiing aircraft at its first report, heading for the second.
    static LiveAc& taxiing(const std::vector<PosReport>& reports, std::int32_t category = catLarge) {
        // Needs at least two reports, as the course is taken from the first to the second. With
        // heading and targetHeading both on that course the leg starts without a turn; a test that
        // wants one sets the heading afterwards.
        LiveAc& a = aircraft(reports, category);
        a.heading = gf_initialBearing(gf_reportPos(reports[0]), gf_reportPos(reports[1]));
        a.targetHeading = a.heading;
        return a;
    }
    // A stand of radius 25 m at p, heading east; returns its number.
    static std::int32_t addStand(GeoPos p) {
        // The heading is in radians, so pi / 2 is east. A stand's "behind" is therefore west of
        // it, which the pushback tests rely on.
        Stand s("A1", {}, {p.lat, p.lon, pi / 2}, 25, false, false, false);
        std::lock_guard lock(standListMutex);
        // Numbers count from 1 in list order. Size and push_back stay under one lock so that the
        // number matches the place in the list; the first stand after a clear gets number 1.
        s.number = static_cast<std::uint32_t>(standList.size() + 1);
        standList.push_back(std::move(s));
        ++standListVersion;
        return static_cast<std::int32_t>(standList.back().number);
    }
    // An aircraft parked at a stand at kLat0, kLon0 (heading east) whose track leaves it toward the
    // bearing (degrees, 100 m away).
    static LiveAc& leaving(double bearingDeg, bool knownStand = true) {
        const GeoPos stand = at(0, 0);
        // 77 stands for a stand that is not in the list: with knownStand false nothing is added,
        // so a lookup by this number finds no stand.
        const std::int32_t number = knownStand ? addStand(stand) : 77;
        PosReport front = ground(stand, 0, 0);
        // 8 kt and 3000 ticks, which is 30 s at 100 ticks a second. The track's bearing seen from
        // the stand heading (90 degrees) decides between pull-out and pushback: leaving(270)
        // points straight behind.
        LiveAc& a = aircraft({front, ground(toward(stand, bearingDeg, 100), 8, 3000)});
        a.motionState = MotionState::Parked;
        a.heading = pi / 2;
        a.standPos = stand;
        a.standHeading = pi / 2;
        a.standId = number;
        a.leavingStand = true;
        return a;
    }
    // The light states of the last light set queued.
    static AcLights lastLights() {
        // -1 means that no event for this light was found, which keeps "never set" apart from
        // "switched off" (0). A later event overwrites an earlier one, so the last value of each
        // light remains.
        AcLights l{-1, -1, -1, -1, -1, -1, -1};
        for (const ClientEventCmd& e : events()) {
            const auto v = static_cast<std::int32_t>(e.data);
            switch (e.eventId) {
                case NAV_LIGHTS_SET:
                    l.nav = v;
                    break;
                case BEACON_LIGHTS_SET:
                    l.beacon = v;
                    break;
                case LANDING_LIGHTS_SET:
                    l.landing = v;
                    break;
                case TAXI_LIGHTS_SET:
                    l.taxi = v;
                    break;
                case STROBES_SET:
                    l.strobes = v;
                    break;
                case LOGO_LIGHTS_SET:
                    l.logo = v;
                    break;
                case CABIN_LIGHTS_SET:
                    l.cabin = v;
                    break;
                default:
                    break;
            }
        }
        return l;
    }
    // Compares light by light, so that a failure names the one that differs.
    static void expectLights(const AcLights& l, const AcLights& want) {
        EXPECT_EQ(l.nav, want.nav);
        EXPECT_EQ(l.beacon, want.beacon);
        EXPECT_EQ(l.landing, want.landing);
        EXPECT_EQ(l.taxi, want.taxi);
        EXPECT_EQ(l.strobes, want.strobes);
        EXPECT_EQ(l.logo, want.logo);
        EXPECT_EQ(l.cabin, want.cabin);
    }
};

// ---- corner choice ----

TEST_F(GroundMotionTest, CornersGetACurveAHalfWayReportOrAStraightLeg) {
    enum Outcome { Curve, HalfWay, Straight };
    // The second row is the one that gets a half-way report. A leg of 40 m, a speed of 50 kt, a
    // time of 5 s or a turn of 30 degrees each brings the curve back, so all four conditions have
    // to hold together. The later rows bound the curve itself: too slight a turn, too sharp a
    // turn, or a stop after the corner gives a straight leg.
    struct Case {
        const char* what;
        double turnDeg, legM, groundSpeed;
        // 100 ticks make a second: 800 is the "8 s" of the case names.
        std::int32_t legTicks;
        bool lastStopped;
        Outcome outcome;
    } cases[] = {
        {"50 degrees on 40 m", 50, 40, 20, 800, false, Curve},
        {"50 degrees on 60 m at 20 kt over 8 s", 50, 60, 20, 800, false, HalfWay},
        {"the same at 50 kt", 50, 60, 50, 800, false, Curve},
        {"the same over 5 s", 50, 60, 20, 500, false, Curve},
        {"30 degrees on a long slow leg", 30, 60, 20, 800, false, Curve},
        {"2.9 degrees", 2.9, 60, 20, 800, false, Straight},
        {"160 degrees", 160, 40, 20, 800, false, Curve},
        {"a 170 degree U-turn", 170, 40, 20, 800, false, Straight},
        {"the corner report is followed by a stop", 50, 40, 20, 800, true, Straight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        // The corner lies due north of the start, so the first leg has bearing 0 and the bearing
        // of the second leg is the turn angle itself.
        const GeoPos p1 = at(c.legM, 0);
        PosReport last = ground(toward(p1, c.turnDeg, 50), 20, c.legTicks + 600);
        last.stopped = c.lastStopped;
        LiveAc& a = taxiing({ground(at(0, 0), c.groundSpeed, 0), ground(p1, 20, c.legTicks), last});
        a.nextPosGround();
        EXPECT_EQ(a.curve.active(), c.outcome == Curve);
        // The aircraft already points along the leg, so no outcome needs a turn on the spot of the
        // leg's start; that is the next test's subject.
        EXPECT_FALSE(a.turning);
        switch (c.outcome) {
            case Curve:
                ASSERT_EQ(a.reports.size(), 2u);  // the corner report is replaced by the curve
                EXPECT_NEAR(a.turnAngle, c.turnDeg, 0.01);
                break;
            case HalfWay:
                ASSERT_EQ(a.reports.size(), 4u);
                // The new report sits between start and corner, 30 m along the 60 m leg, and the
                // corner moves to index 2 with its curve still to be decided.
                EXPECT_NEAR(metresBetween(gf_reportPos(a.reports[1]), at(0, 0)), c.legM / 2, 0.01);
                break;
            case Straight:
                EXPECT_EQ(a.reports.size(), 3u);
                break;
        }
    }
}

TEST_F(GroundMotionTest, ALegOffTheHeadingTurnsTowardItWithoutCurve) {
    // The leg after a U-turn: the heading turns toward the course while the aircraft moves on.
    LiveAc& a = taxiing({ground(at(0, 0), 10, 0), ground(at(-60, 0), 10, 1200)});
    // Overrides the heading set by taxiing(), which is the course of 180 degrees. From 10 to 180
    // degrees leaves 170 to turn, the angle expected in curveAngle below (in degrees, while
    // headings are in radians).
    a.heading = 10 * degToRad;
    a.targetHeading = pi;
    a.nextPosGround();
    EXPECT_TRUE(a.turning);
    EXPECT_NEAR(a.curveAngle, 170, 1e-9);
    EXPECT_GE(a.dueLeadLimit, 2000);  // a sharp turn gets wider limits
    EXPECT_GE(a.dueLagLimit, 2000);
    EXPECT_GT(a.turnRate, 0);
    // The rate is fitted to this leg's time and length instead of taken from the aircraft's
    // standard.
    EXPECT_NE(a.turnRate, a.turnRateStd);
}

TEST_F(GroundMotionTest, AStraightLegWithAStrongSpeedChangeGetsAHalfWayReport) {
    // Both the speed change and the length count: 6 kt over 101 m gets a report, but 5 kt over 150
    // m and 10 kt over 90 m do not. Slowing down counts like speeding up.
    struct Case {
        double g0, g1, legM;
        bool halfWay;
    } cases[] = {
        {10, 20, 150, true},  {10, 20, 90, false}, {20, 10, 150, true},
        {10, 15, 150, false}, {0, 0, 150, false},  {0, 6, 101, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.g0 << " -> " << c.g1 << " kt over " << c.legM << " m");
        liveAcs.clear();
        LiveAc& a = taxiing({ground(at(0, 0), c.g0, 0), ground(at(c.legM, 0), c.g1, 3000)});
        a.nextPosGround();
        // Stops the case on a wrong count, because without a half-way report index 1 would be the
        // end of the leg and the speed check below would look at the wrong report.
        ASSERT_EQ(a.reports.size(), c.halfWay ? 3u : 2u);
        if (c.halfWay) {
            EXPECT_DOUBLE_EQ(a.reports[1].groundSpeed, (c.g0 + c.g1) / 2);
        }
    }
}

TEST_F(GroundMotionTest, AHalfWayReportLiesHalfWayInPlaceAndTimeAlsoAcrossTheMeridianAndTheTickWrap) {
    // The second due tick wraps to a negative number. A plain mean of the two would be -1, whereas
    // half of the wrapped difference of 200 added to the first gives exactly the largest tick.
    const std::int32_t late = std::numeric_limits<std::int32_t>::max() - 100;
    PosReport r0 = rep(50, 179.9995, 0, 10, late);
    PosReport r1 = rep(50.001, -179.9995, 0, 30, gf_tickAdd(late, 200));
    LiveAc& a = aircraft({r0, r1});
    a.insertMidpoint();
    ASSERT_EQ(a.reports.size(), 3u);
    const PosReport& m = a.reports[1];
    EXPECT_NEAR(m.lat, 50.0005, 1e-9);
    // A plain mean of 179.9995 and -179.9995 would be 0, on the other side of the earth. Both 180
    // and -180 are right, hence the absolute value.
    EXPECT_NEAR(std::abs(m.lon), 180, 1e-9);
    EXPECT_EQ(m.dueTick, std::numeric_limits<std::int32_t>::max());
    EXPECT_DOUBLE_EQ(m.groundSpeed, 20);
    EXPECT_FALSE(m.airborne);
    EXPECT_FALSE(m.stopped);
    EXPECT_EQ(m.altitude, 0);
}

// ---- the curve's plane ----

TEST_F(GroundMotionTest, ACurveRunsFromThePoseThroughTheCornerToTheNextReport) {
    struct Case {
        const char* what;
        double lat, lon;
    } cases[] = {
        {"at Frankfurt", 50, 8}, {"across the 180th meridian", -17, 179.9997}, {"just west of it", 64, -179.9999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        const GeoPos start{c.lat, c.lon};
        // The first leg runs 60 m due east and the second 60 m at bearing 150, a turn of 60
        // degrees. In the curve's plane, with the start as origin, the corner is therefore the
        // control point at 60 east, 0 north.
        const GeoPos corner = toward(start, 90, 60);
        const GeoPos end = toward(corner, 150, 60);
        LiveAc& a = aircraft(
            {rep(c.lat, c.lon, 0, 15, 0), rep(corner.lat, corner.lon, 0, 15, 800), rep(end.lat, end.lon, 0, 15, 1600)});
        a.setupCurve();
        ASSERT_TRUE(a.curve.active());
        ASSERT_EQ(a.reports.size(), 2u);
        EXPECT_NEAR(a.curve.ctrlEast, 60, 0.5);
        EXPECT_NEAR(a.curve.ctrlNorth, 0, 0.5);
        GeoPos p;
        double h = 0;
        // The parameter runs from 0 at the start to 1 at the end. The headings there are those of
        // the two legs, so the curve joins the straight legs without a kink.
        ASSERT_TRUE(a.curve.pointAt(1, p, h));
        EXPECT_LT(metresBetween(p, end), 0.5);
        EXPECT_NEAR(h, 150 * degToRad, 0.01);
        ASSERT_TRUE(a.curve.pointAt(0, p, h));
        EXPECT_NEAR(h, 90 * degToRad, 0.01);
    }
}

TEST_F(GroundMotionTest, AStillCurveEndTakesTheMeanSpeedOfTheLeg) {
    // Start 10 kt, corner 20 kt, end 0 kt. Once the corner is gone, index 1 is the curve's end,
    // and it gets (10 + 20) / 2 = 15 instead of 0, since an aircraft aiming for speed 0 would have
    // no speed to finish the curve with.
    const GeoPos corner = at(60, 0);
    LiveAc& a = aircraft({ground(at(0, 0), 10, 0), ground(corner, 20, 800), ground(toward(corner, 90, 40), 0, 1600)});
    a.setupCurve();
    EXPECT_DOUBLE_EQ(a.reports.at(1).groundSpeed, 15);
}

// The first two rows cross the 180th meridian: 0.0002 degrees are about 22 m, while the unwrapped
// difference of 359.9998 degrees would be nearly 40,000 km. In the others the cosine of 60 degrees
// halves the east offset. The tolerance of 1e-6 m also pins the cosine to the reference latitude:
// that of 60.001 would be off by more than a millimetre.
TEST(GroundPlaneTest, EastOffsetsUseTheWrappedLongitudeDifference) {
    struct Case {
        double refLat, refLon, lat, lon, north, east;
    } cases[] = {
        {0, 179.9999, 0, -179.9999, 0, 0.0002 * 111132.95},
        {0, -179.9999, 0, 179.9999, 0, -0.0002 * 111132.95},
        {60, 8, 60.001, 8.001, 111.13295, 55.566475},
        {60, 8, 59.999, 7.999, -111.13295, -55.566475},
    };
    for (const Case& c : cases) {
        const GroundPoint p = gf_localPoint(c.refLat, c.refLon, c.lat, c.lon);
        EXPECT_NEAR(p.north, c.north, 1e-6) << c.lat << "," << c.lon;
        EXPECT_NEAR(p.east, c.east, 1e-6) << c.lat << "," << c.lon;
    }
}

// ---- turn-rate fitting and timing ----

TEST(TurnRateTest, TheTurnRateIsFittedToTheLegTime) {
    const double std07 = 0.07 * degToRad;  // a Large's standard rate
    // g is the turn in degrees, n the leg's ticks, d its length in nautical miles, and factor the
    // result over the standard rate. In the first row 30 m of 92.6 m take 324 of 1000 ticks. Ten
    // times the length covers them in a tenth of the time, so the rate is ten times higher. In the
    // third row the leg has only 200 ticks, so the rate is 324 / 200 times that of the first. The
    // limit of three holds for the U-turn, not for the gentle turn with 7.5932.
    struct Case {
        const char* what;
        double g;
        std::int32_t n;
        double d, factor;
    } cases[] = {
        {"gentle turn, time to spare, short leg", 30, 1000, 0.05, 0.75932},
        {"gentle turn on a long leg: done within 30 m", 30, 1000, 0.5, 7.5932},
        {"gentle turn in too little time", 30, 200, 0.05, 1.23},
        {"45 degrees in too little time", 45, 400, 0.1, 0.92},
        {"right angle", 90, 1000, 0.05, 1.3568521},
        {"U-turn with time to spare: at most three times", 170, 5000, 0.05, 3.0},
        {"sharp turn on a quick leg", 60, 100, 0.05, 0.2036660},
        {"slight turn on a slow leg", 5, 3000, 0.01, 0.0136667},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gf_fittedTurnRate(std07, c.g, c.n, c.d) / std07, c.factor, 1e-4) << c.what;
}

TEST_F(GroundMotionTest, GroundLegsAreTimedByDistanceAndSpeedOrByTheirReportsWhenStopped) {
    // 0.1 nm at 10 kt take 36 s, or 3600 ticks. A feed that asks for 2000 only pulls this to 3000,
    // not all the way. Stops ignore distance and speed. In the wrap row the end tick is negative;
    // compared as a plain number it would look earlier than the start and give the 25-tick minimum
    // instead of the full 500.
    struct Case {
        const char* what;
        std::int32_t now, due0, due1;
        bool stopped;
        std::int32_t due;
    } cases[] = {
        {"0.1 nm at 10 kt", 0, 0, 3600, false, 3600},
        {"0.1 nm at 10 kt, the feed wants it sooner", 0, 0, 2000, false, 3000},
        {"a stop keeps its reports' spacing", 1000, 1000, 1500, true, 1500},
        {"a stop close behind lasts 25 ticks", 1000, 1000, 1010, true, 1025},
        {"a stop due before its start lasts 25 ticks", 1000, 1000, 900, true, 1025},
        {"a stop long past is due now", 1000, -5000, -4000, true, 1000},
        {"across the tick wrap", std::numeric_limits<std::int32_t>::max() - 10,
         std::numeric_limits<std::int32_t>::max() - 10, gf_tickAdd(std::numeric_limits<std::int32_t>::max(), 490), true,
         gf_tickAdd(std::numeric_limits<std::int32_t>::max(), 490)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        // The clock has to be set before the call, as the due tick of a stop long past depends on
        // the present tick.
        aiTick.store(c.now);
        PosReport r1 = ground(at(0.1 * metresPerNm, 0), 10, c.due1);
        r1.stopped = c.stopped;
        LiveAc& a = taxiing({ground(at(0, 0), 10, c.due0), r1});
        a.setGroundDueTick();
        EXPECT_EQ(a.reports[1].dueTick, c.due);
        if (!c.stopped) {
            // The leg lies on the heading, so there is no turn to fit and the standard rate stays.
            EXPECT_EQ(a.turnRate, a.turnRateStd);
        }
    }
}

// ---- the ground setup of a leg ----

TEST_F(GroundMotionTest, TheGroundThrottleFollowsTheSpeedOfADepartingAircraftAndIdlesOtherwise) {
    // The start speed weighs more than the end speed: 25 kt at the start gives 4, but 25 kt at the
    // end only 2, and 20 kt gives 2 or 1 in the same way. An aircraft that is not departing idles
    // even at 30 kt, and a rotorcraft gets 4 in either case.
    struct Case {
        std::int32_t category;
        bool departed;
        double g0, g1;
        std::int32_t throttle;
    } cases[] = {
        {catLarge, true, 25, 0, 4},      {catLarge, true, 0, 30, 4},   {catLarge, true, 20, 0, 2},
        {catLarge, true, 0, 25, 2},      {catLarge, true, 15, 0, 1},   {catLarge, true, 0, 20, 1},
        {catLarge, true, 10, 10, 0},     {catLarge, false, 30, 30, 0}, {catRotorcraft, true, 5, 5, 4},
        {catRotorcraft, false, 5, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << (c.departed ? " departing " : " taxiing ")
                                        << c.g0 << " -> " << c.g1 << " kt");
        liveAcs.clear();
        LiveAc& a = taxiing({ground(at(0, 0), c.g0, 0), ground(at(100, 0), c.g1, 1000)}, c.category);
        a.departed = c.departed;
        // Both limits start from a known value so that the 100 ticks taken off for an aircraft
        // that is not departing can be seen below.
        a.dueLeadLimit = a.dueLagLimit = 3000;
        a.setupGround();
        EXPECT_EQ(a.throttleIndex, c.throttle);
        EXPECT_EQ(a.dueLeadLimit, c.departed ? 3000 : 2900);
        EXPECT_EQ(a.motionState, MotionState::Taxi);
        EXPECT_DOUBLE_EQ(a.legTas, c.g1);
        EXPECT_EQ(a.pitch, a.staticPitch);
    }
}

TEST_F(GroundMotionTest, TheFirstGroundLegAfterTheAirOrTheStandTaxis) {
    for (const MotionState from : {MotionState::Airborne, MotionState::Parked}) {
        liveAcs.clear();
        LiveAc& a = taxiing({ground(at(0, 0), 20, 0), ground(at(100, 0), 20, 1000)});
        a.motionState = from;
        // An attitude left over from the air; the ground setup has to replace it, or the aircraft
        // would taxi with its nose down and a wing low.
        a.pitch = -0.1;
        a.bank = 0.1;
        a.setupGround();
        EXPECT_EQ(a.motionState, MotionState::Taxi);
        EXPECT_EQ(a.prevMotionState, from);
        EXPECT_EQ(a.pitch, a.staticPitch);
        EXPECT_EQ(a.bank, 0);
    }
}

// ---- leaving the stand ----

TEST_F(GroundMotionTest, ATrackLeavingTheStandAheadPullsOutElseItPushesBack) {
    // The angle is measured from the stand heading. The rows at 89.4 and 90.4 degrees put the
    // change from pull-out to pushback close to the right angle; the negative angles show that the
    // side does not matter.
    struct Case {
        double offDeg;
        bool pushback;
    } cases[] = {{0, false},   {60, false}, {-60, false}, {89.4, false},
                 {90.4, true}, {120, true}, {-150, true}, {180, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offDeg << " degrees off the stand heading");
        liveAcs.clear();
        {
            // The block ends the lock before leaving() takes the same mutex through addStand.
            std::lock_guard lock(standListMutex);
            standList.clear();
        }
        // Otherwise lastLights() and the count of engine starts would also see the events of
        // earlier cases.
        clearEvents();
        LiveAc& a = leaving(90 + c.offDeg);
        a.nextPosGround();
        // A pull-out clears the flag at once. It is not checked for a pushback here, since that
        // has only begun; the pushback test below checks that it is cleared at the end.
        EXPECT_FALSE(a.leavingStand && !c.pushback);
        EXPECT_EQ(a.dueLeadLimit, 3000);
        EXPECT_EQ(a.dueLagLimit, 3000);
        expectLights(lastLights(), {1, 1, 0, 1, 0, 1, 0});
        if (c.pushback) {
            EXPECT_EQ(a.motionState, MotionState::Pushback);
            EXPECT_EQ(a.pushbackStep, 2);
            ASSERT_EQ(a.reports.size(), 4u);  // front, half way, pushback point, left end
            const GeoPos p = gf_reportPos(a.reports[2]);
            EXPECT_NEAR(metresBetween(p, at(0, -62.5)), 0, 0.2);  // 2.5 radii behind the stand
            EXPECT_NEAR(metresBetween(gf_reportPos(a.reports[1]), at(0, -31.25)), 0, 0.2);
            // Two ends are planned, half a span to either side of the pushback point. One is in
            // the track and the other waits in heldReport with the same due tick, so the choice of
            // side does not change the timing.
            EXPECT_NEAR(metresBetween(gf_reportPos(a.reports[3]), toward(p, 180, a.halfSpan * metresPerNm)), 0, 0.1);
            EXPECT_NEAR(metresBetween(gf_reportPos(a.heldReport), toward(p, 0, a.halfSpan * metresPerNm)), 0, 0.1);
            EXPECT_EQ(a.reports[3].dueTick, a.heldReport.dueTick);
            EXPECT_DOUBLE_EQ(a.reports[0].groundSpeed, a.pushbackSpeed);
        } else {
            EXPECT_EQ(a.motionState, MotionState::Taxi);
            ASSERT_EQ(a.reports.size(), 2u);
            // The track's report 100 m away is replaced by a point two half spans straight ahead
            // of the stand, whatever the track's bearing, so the aircraft clears the stand before
            // it turns.
            EXPECT_NEAR(metresBetween(gf_reportPos(a.reports[1]), at(0, 2 * a.halfSpan * metresPerNm)), 0, 0.1);
            EXPECT_DOUBLE_EQ(a.reports[1].groundSpeed, a.pushbackSpeed);
            EXPECT_EQ(eventData(ENGINE_AUTO_START).size(), 1u);
            EXPECT_EQ(a.flapsIndex, 1);
        }
    }
}

// The pushback point is measured in radii of the stand, so without the stand there is nothing to
// plan: the aircraft stays parked with its track untouched.
TEST_F(GroundMotionTest, APushbackFromAnUnknownStandDoesNothing) {
    LiveAc& a = leaving(270, false);
    a.nextPosGround();
    EXPECT_EQ(a.motionState, MotionState::Parked);
    EXPECT_EQ(a.reports.size(), 2u);
}

TEST_F(GroundMotionTest, APushbackEndsStraightOrTurnedToEitherSideMovingTailFirst) {
    struct Case {
        const char* what;
        // No value means straight back. A clockwise turn ends north of P: the tail swings north
        // while the nose goes from east to south.
        std::optional<bool> turnRight;
        double endBearingFromP;  // degrees; -1 = at P
    } cases[] = {
        {"straight", std::nullopt, -1}, {"turned clockwise", true, 0}, {"turned counter-clockwise", false, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        {
            std::lock_guard lock(standListMutex);
            standList.clear();
        }
        // run() needs the clock back at the start of the track, whose reports are due at 0 and
        // 3000.
        aiTick.store(0);
        LiveAc& a = leaving(270);
        a.pushbackTurnRight = c.turnRight;
        const GeoPos p = at(0, -62.5);
        const GeoPos end = c.endBearingFromP < 0 ? p : toward(p, c.endBearingFromP, a.halfSpan * metresPerNm);
        GeoPos before = a.pose();
        int tailFirst = 0, moves = 0;
        run(a, 20000, [&](const LiveAc& ac) {
            expectSanePose(ac);
            if (ac.motionState != MotionState::Pushback)
                return;
            const GeoPos now = ac.pose();
            // The bearing between two nearly equal points is unreliable, so steps up to 1 cm are
            // not judged. "before" stays where it is until then, so slow creeping adds up and is
            // counted later.
            if (metresBetween(before, now) > 0.01) {
                ++moves;
                const double travel = gf_initialBearing(before, now);
                // The tail points along heading + pi; a step counts as tail first when its
                // direction is within 10 degrees of that.
                tailFirst += std::abs(gf_angleDiff(ac.heading + pi, travel)) < 10 * degToRad ? 1 : 0;
                before = now;
            }
        });
        EXPECT_EQ(a.motionState, MotionState::PushedBack);
        EXPECT_LT(metresBetween(a.pose(), end), 1.0);
        // Makes sure that the share below rests on enough steps. The tenth left over allows for
        // steps in which heading and path differ more, such as in the turn.
        EXPECT_GT(moves, 100);
        EXPECT_GT(tailFirst, moves * 9 / 10);
        EXPECT_EQ(a.holdDistance, 900);
        EXPECT_FALSE(a.leavingStand);
        EXPECT_LT(a.legTas, 0.001);
    }
}

// ---- the stand entry at the end of a taxi track ----

TEST_F(GroundMotionTest, ATaxiTrackEndingCloseToAStandEntersIt) {
    // The distance is from the aircraft to the stand, which lies exactly at the last report. The
    // first row enters; the others change distance, speed or previous state alone, and each is
    // enough to prevent it. The last keeps an aircraft from going back into the stand it has just
    // left.
    struct Case {
        const char* what;
        double lastM, speed1;
        MotionState from;
        bool enters;
    } cases[] = {
        {"30 m away at 4 kt", 30, 4, MotionState::Airborne, true},
        {"40 m away", 40, 4, MotionState::Airborne, false},
        {"30 m away at 8 kt", 30, 8, MotionState::Airborne, false},
        {"just pushed back", 30, 4, MotionState::PushedBack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        {
            std::lock_guard lock(standListMutex);
            standList.clear();
        }
        parkAirportLoaded.store(true);
        addStand(at(c.lastM, 0));
        PosReport last = ground(at(c.lastM, 0), 0, 3000);
        last.stopped = true;
        // The middle report carries the speed under test; the last one is a stop, so the track
        // ends at the stand.
        LiveAc& a = taxiing({ground(at(0, 0), 6, 0), ground(at(c.lastM / 2, 0), c.speed1, 1500), last});
        a.prevMotionState = c.from;
        a.nextPosGround();
        EXPECT_EQ(a.motionState == MotionState::EnteringStand, c.enters);
    }
}

// ---- bad input ----

TEST_F(GroundMotionTest, BadGroundTracksKeepEveryPoseFiniteAndOnTheGround) {
    struct Case {
        const char* what;
        std::vector<PosReport> reports;
    };
    const GeoPos o = at(0, 0);
    // In the U-turn case this stop, due at 400, follows a report due at 2000, so due ticks that
    // run backwards are covered too.
    PosReport stop = ground(at(30, 30), 0, 400);
    stop.stopped = true;
    const std::vector<Case> cases = {
        {"zero-length legs with a corner",
         {ground(o, 10, 0), ground(o, 10, 100), ground(o, 10, 200), ground(at(0, 5), 10, 300)}},
        {"legs due in the past around corners",
         {ground(o, 15, -9000), ground(at(50, 0), 15, -8000), ground(at(50, 50), 15, -7000),
          ground(at(0, 50), 15, -6000)}},
        {"25-tick legs with sharp corners",
         {ground(o, 20, 0), ground(at(100, 0), 20, 25), ground(at(100, 100), 20, 50), ground(at(0, 0), 20, 75), stop}},
        {"speeds 0 and 5000 kt",
         {ground(o, 0, 0), ground(at(200, 0), 5000, 30), ground(at(200, 300), 0, 60), ground(at(0, 300), 5000, 5000)}},
        {"a U-turn and back", {ground(o, 10, 0), ground(at(60, 0), 10, 1000), ground(at(0, 1), 10, 2000), stop}},
        {"across the 180th meridian",
         {rep(-17, 179.9995, 0, 15, 0), rep(-17, -179.9995, 0, 15, 800), rep(-17.001, -179.9990, 0, 15, 1600)}},
    };
    for (const Case& c : cases) {
        for (const std::int32_t category : {catLarge, catLight, catRotorcraft}) {
            SCOPED_TRACE(testing::Message() << c.what << ", category " << category);
            liveAcs.clear();
            aiTick.store(0);
            // Uses aircraft() and not taxiing(), since the first leg may have no length and then
            // gives no course to set the heading from.
            LiveAc& a = aircraft(c.reports, category);
            // 9000 ticks outlast the latest report, due at 5000, so the poses after the end of the
            // track are checked as well.
            run(a, 9000, [&](const LiveAc& ac) {
                expectSanePose(ac);
                if (ac.onGround) {
                    // A failed ASSERT leaves only this callback, so the run itself goes on.
                    ASSERT_GE(ac.altitude, 0);
                }
            });
        }
    }
}

TEST_F(GroundMotionTest, PushbacksWithOddStandsKeepThePoseFinite) {
    // The radius is in metres. With 0 the pushback point falls on the stand and the pushback has
    // neither length nor speed, which would show up as a division by zero; with 5000 it lies 12.5
    // km behind.
    for (const double radius : {0.0, 1e-9, 5000.0}) {
        SCOPED_TRACE(radius);
        liveAcs.clear();
        {
            std::lock_guard lock(standListMutex);
            standList.clear();
        }
        aiTick.store(0);
        LiveAc& a = leaving(270);
        // Has to follow leaving(), which adds the stand. The field holds nautical miles, unlike
        // the metres given to the constructor.
        standList.back().radius = radius / metresPerNm;
        a.pushbackSpeed = radius == 0 ? 0 : 5000;
        // Only the poses are checked, not where or in which state the pushback ends.
        run(a, 6000, [&](const LiveAc& ac) { expectSanePose(ac); });
    }
}

}  // namespace
}  // namespace dvtn_test
