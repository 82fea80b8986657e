// Takeoff, flare and touch-down: when a departing aircraft rotates, the takeoff configuration,
// the flare stages, the touch-down with and without an approach, the levers sent to the
// simulator, and the roll-out until the aircraft turns off the runway.
#include "traffic/takeoff_landing.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "airportdata/park_file_state.h"
#include "feed/traffic_reader.h"
#include "platform/sim/embedded_sim.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_link_internal.h"
#include "traffic/motion_test_support.h"

namespace dvtn_test {
namespace {

using namespace zeb;

// One minute of latitude is one nautical mile, so positions to the north can be given in miles.
constexpr double kNmLat = 1.0 / 60;

class TakeoffLandingTest : public MotionTest {
  protected:
    // The park airport, its elevation and the arrival queue outlive the fixture. An elevation left
    // behind would change the height at which a later test's aircraft flares.
    void TearDown() override {
        parkAirport = {};
        trafficReader.setParkAirportElevation(std::nullopt);
        arrivalQueue.clear();
        MotionTest::TearDown();
    }
    // The events with that id, in order.
    static std::vector<std::uint32_t> spoilers() { return eventData(SPOILERS_SET); }

    // A departing aircraft rolling at g0 kt with the given reports ahead (vertical speed, ground
    // speed, airborne).
    struct Ahead {
        double vs, gs;
        bool airborne;
    };
    // The reports are 500 ticks apart, and an airborne one is at 600 ft. The climb towards a first
    // airborne report is therefore 600 / 500 = 1.2 ft a tick, the value the trigger test expects.
    // The aircraft is returned as departed; a case that needs otherwise changes it afterwards.
    static LiveAc& rolling(std::int32_t category, double g0, const std::vector<Ahead>& ahead) {
        std::vector<PosReport> r{rep(50, 8, 0, g0, 0)};
        std::int32_t due = 0;
        for (const Ahead& x : ahead) {
            due += 500;
            r.push_back(rep(50 + due * 1e-6, 8, x.airborne ? 600 : 0, x.gs, due, x.vs));
        }
        LiveAc& a = aircraft(r, category);
        a.departed = true;
        return a;
    }
    // An aircraft on its approach at that height above ground (CG height 10 ft).
    static LiveAc& approaching(double agl, double altitude) {
        // Altitude and height above ground are separate arguments, so a test can place the
        // aircraft over terrain of any elevation. The second report is 50 ft lower and 500 ticks
        // later, which gives the aircraft a descent to follow.
        LiveAc& a = aircraft({rep(50, 8, altitude, 140, 0, -700), rep(50.01, 8, altitude - 50, 140, 500, -700)});
        a.approach = true;
        a.staticCgHeight = 10;
        a.agl = agl;
        a.altitude = altitude;
        a.pitch = -0.02;
        return a;
    }
};

// ---- the takeoff trigger ----

TEST_F(TakeoffLandingTest, ADepartingAircraftRotatesWhenItsReportsAheadShowAClimbOrTakeoffSpeed) {
    // The rows sit on both sides of each limit. The aircraft must have departed and roll at 43 kt,
    // as 42 is too slow. Reports ahead that climb at 300 ft/min are then enough. With a slower
    // climb among them, all must be airborne at takeoff speed: 140 kt passes for a Large and 130
    // does not, 145 is too slow for a Heavy, and 90 is enough for a Light. A rotorcraft needs no
    // speed, only reports that are all airborne.
    struct Case {
        const char* what;
        std::int32_t category;
        double g0;
        std::vector<Ahead> ahead;
        bool departed;
        bool rotates;
        bool maxClimbStep;  // else the step toward reports[1]
    } cases[] = {
        {"43 kt, climbing 300 ft/min ahead", catLarge, 43, {{300, 100, true}, {300, 150, true}}, true, true, false},
        {"42 kt", catLarge, 42, {{300, 100, true}}, true, false, false},
        {"not departed", catLarge, 60, {{300, 100, true}}, false, false, false},
        {"climbing ahead but not airborne yet", catLarge, 43, {{300, 100, false}}, true, true, true},
        {"one slow climb, all airborne at 140 kt",
         catLarge,
         43,
         {{300, 140, true}, {200, 150, true}},
         true,
         true,
         true},
        {"one slow climb, one at 130 kt", catLarge, 43, {{300, 130, true}, {200, 150, true}}, true, false, false},
        {"one slow climb, one still on the ground",
         catLarge,
         43,
         {{200, 150, false}, {300, 150, true}},
         true,
         false,
         false},
        {"a Heavy needs 150 kt", catHeavy, 43, {{200, 145, true}}, true, false, false},
        {"a Light 90 kt", catLight, 43, {{200, 90, true}}, true, true, true},
        {"a rotorcraft as soon as all ahead are airborne",
         catRotorcraft,
         43,
         {{0, 0, true}, {0, 0, true}},
         true,
         true,
         true},
        {"a rotorcraft with a report on the ground",
         catRotorcraft,
         43,
         {{0, 0, true}, {0, 0, false}},
         true,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        LiveAc& a = rolling(c.category, c.g0, c.ahead);
        a.departed = c.departed;
        // A value the trigger would not produce, so that the checks below cannot pass on a climb
        // step left from before.
        a.stepAlt = -1;
        a.takeoffTrigger();
        EXPECT_EQ(a.motionState == MotionState::TakeoffRoll, c.rotates);
        if (!c.rotates)
            continue;
        EXPECT_EQ(a.countdown, a.rotationTicks);
        // The rotation is spread evenly over its ticks: the step times the countdown leads exactly
        // from the present pitch to the rotation pitch. The small tolerance covers the rounding of
        // the division.
        EXPECT_NEAR(a.stepPitch * a.rotationTicks, a.rotationPitch - a.pitch, 1e-12);
        if (c.maxClimbStep)
            EXPECT_DOUBLE_EQ(a.stepAlt, a.maxClimbStep);
        else
            EXPECT_DOUBLE_EQ(a.stepAlt, 600.0 / 500);
    }
}

// The aircraft starts with the flags of an earlier flight and an open throttle, so each check
// shows that startTakeoff() changed something. It only prepares the aircraft; takeoffTrigger()
// decides when the rotation begins.
TEST_F(TakeoffLandingTest, TheTakeoffConfiguresTheAircraftAndWidensItsLimits) {
    LiveAc& a = rolling(catLarge, 30, {{0, 40, false}});
    a.departed = false;
    a.approach = a.landed = a.climbConfigured = true;
    a.setThrottle(3);
    // Setting up the aircraft may already have sent events. They are dropped here so that the
    // lists below hold only what startTakeoff() sends.
    clearEvents();
    a.startTakeoff();
    EXPECT_TRUE(a.departed);
    EXPECT_FALSE(a.approach || a.landed || a.climbConfigured);
    EXPECT_EQ(a.throttleIndex, 0);
    EXPECT_EQ(a.flapsIndex, 1);
    EXPECT_EQ(spoilers(), std::vector<std::uint32_t>{0});
    EXPECT_EQ(a.dueLagLimit, 5000);
    EXPECT_EQ(a.dueLeadLimit, 3000);
    EXPECT_EQ(eventData(LANDING_LIGHTS_SET), std::vector<std::uint32_t>{1});
    EXPECT_EQ(eventData(STROBES_SET), std::vector<std::uint32_t>{1});
    EXPECT_EQ(eventData(CABIN_LIGHTS_SET), std::vector<std::uint32_t>{0});
    EXPECT_EQ(eventData(NAV_LIGHTS_SET), std::vector<std::uint32_t>{1});
    EXPECT_EQ(eventData(TAXI_LIGHTS_SET), std::vector<std::uint32_t>{1});
    EXPECT_EQ(eventData(BEACON_LIGHTS_SET), std::vector<std::uint32_t>{1});
    EXPECT_EQ(eventData(LOGO_LIGHTS_SET), std::vector<std::uint32_t>{1});
    EXPECT_NE(a.motionState, MotionState::TakeoffRoll);  // the roll begins at the rotation
}

// The trigger has to do both jobs in one call: replace the landing state with the takeoff
// configuration, then start the rotation. The throttle shows the order, since startTakeoff() alone
// leaves index 0 while the rotation ends at 4.
TEST_F(TakeoffLandingTest, ATouchAndGoRotatesOutOfTheRollOutWithTheTakeoffConfiguration) {
    LiveAc& a = rolling(catLarge, 100, {{800, 150, true}});
    a.rollOut = a.landed = true;
    // A turn in progress, with a heading step and some bank, all of which must be gone afterwards
    // so that the aircraft lifts off straight and level.
    a.curve.ctrlEast = a.curve.ctrlNorth = 1;
    a.stepHeading = 0.01;
    a.bank = 0.05;
    clearEvents();
    a.takeoffTrigger();
    EXPECT_EQ(a.motionState, MotionState::TakeoffRoll);
    EXPECT_FALSE(a.rollOut || a.landed || a.approach);
    EXPECT_EQ(a.throttleIndex, 4);
    EXPECT_EQ(a.flapsIndex, 1);
    EXPECT_EQ(spoilers(), std::vector<std::uint32_t>{0});
    EXPECT_FALSE(a.curve.active());
    EXPECT_EQ(a.stepHeading, 0);
    EXPECT_EQ(a.bank, 0);
}

TEST_F(TakeoffLandingTest, TheWholeTakeoffEndsAirborneWithTheGearUpOnlyAfterLiftOff) {
    std::vector<PosReport> r{rep(50, 8, 0, 60, 0)};
    // Each report is 400 ft higher and 1000 ticks later. At 2400 ft/min that climb takes 10
    // seconds, so a tick is a hundredth of a second and the run of 6000 ticks lasts one minute.
    for (int i = 1; i <= 6; ++i)
        r.push_back(rep(50 + i * 0.5 * kNmLat, 8, 400.0 * i, 160, 1000 * i, 2400));
    LiveAc& a = aircraft(r);
    a.departed = true;
    a.heading = 0;
    bool liftedOff = false, gearUpOnGround = false;
    std::optional<std::int32_t> gearCountdown;
    run(a, 6000, [&](const LiveAc& ac) {
        expectSanePose(ac);
        // The simulator's height above ground follows the altitude (flat terrain at 0 ft).
        const_cast<LiveAc&>(ac).agl = ac.altitude;
        // Updated before the gear check, so a gear event in the very tick of the lift-off counts
        // as after it.
        liftedOff = liftedOff || ac.altitude > 0;
        // Only the first gear event is recorded. The countdown at that moment is expected to be
        // -300, which is 300 ticks, or three seconds, below zero.
        if (!eventData(GEAR_SET).empty() && !gearCountdown) {
            gearCountdown = ac.countdown;
            gearUpOnGround = !liftedOff;
        }
    });
    EXPECT_TRUE(liftedOff);
    EXPECT_FALSE(gearUpOnGround);
    ASSERT_FALSE(eventData(GEAR_SET).empty());
    EXPECT_EQ(eventData(GEAR_SET).front(), 0u);
    EXPECT_EQ(gearCountdown, -300);  // a climb above 600 ft/min during the lift-off is no go-around
    EXPECT_EQ(a.motionState, MotionState::Airborne);
    // The previous state shows that the aircraft went straight from the takeoff roll to airborne,
    // without another state in between.
    EXPECT_EQ(a.prevMotionState, MotionState::TakeoffRoll);
    EXPECT_GE(a.altitude, 800);
}

// ---- the flare ----

TEST_F(TakeoffLandingTest, TheFlareGoesThroughItsFourStagesAboveTheGround) {
    // One aircraft passes through all the rows, because each stage builds on the one before. The
    // stages begin at 40, 30, 20 and 13 ft, with the limit itself included, so the row just above
    // each limit must still show the old stage. A step of -0.075 ft a tick is 7.5 ft a second or
    // 450 ft/min, the vertical speed then expected in the front report. The throttle closes at the
    // third stage.
    LiveAc& a = approaching(60, 60);
    struct Step {
        double agl;
        std::int32_t stage;
        double stepAlt, frontVs;
        std::int32_t throttle;
    } steps[] = {
        {60, 0, 0, -700, 5},      {41, 0, 0, -700, 5},      {40, 1, -0.1, -601, 5},  {31, 1, -0.1, -601, 5},
        {30, 2, -0.075, -450, 5}, {21, 2, -0.075, -450, 5}, {20, 3, -0.05, -300, 0}, {13.5, 3, -0.05, -300, 0},
        {13, 4, -0.025, -150, 0}, {5, 4, -0.025, -150, 0},
    };
    // Above 40 ft the flare must leave the climb step alone, so the first two rows expect this 0
    // unchanged.
    a.stepAlt = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.agl);
        a.agl = s.agl;
        a.altitude = s.agl;
        a.flare();
        EXPECT_EQ(a.flareStage, s.stage);
        EXPECT_DOUBLE_EQ(a.stepAlt, s.stepAlt);
        EXPECT_DOUBLE_EQ(a.reports.front().verticalSpeed, s.frontVs);
        EXPECT_EQ(a.throttleIndex, s.throttle);
        // flare() only sets the pitch step and nothing here moves the aircraft, so the pitch at
        // the end is worked out from the step. A negative pitch is nose up: the nose rises from
        // -0.02 rad to 4 degrees, about -0.07 rad.
        if (s.stage == 1) {
            EXPECT_NEAR(a.pitch + a.stepPitch * a.flareTicks, -4 * degToRad, 1e-9);
        }
    }
}

// The height above the park airport is the altitude less its elevation: 330 - 300 = 30 ft starts
// the flare although the ground is 60 ft below. In the second row the two change places. At 30 ft
// a new aircraft is expected in stage 1, not 2, because one call moves on by a single stage.
TEST_F(TakeoffLandingTest, TheFlareStartsAtTheLowerOfTheHeightAboveTheParkAirportAndAboveGround) {
    struct Case {
        const char* what;
        bool parkAirportSet;
        double elevation, altitude, agl;
        std::int32_t stage;
    } cases[] = {
        {"30 ft above the park airport, 60 ft above ground", true, 300, 330, 60, 1},
        {"60 ft above the park airport, 30 ft above ground", true, 300, 360, 30, 1},
        {"no park airport: 60 ft above ground", false, 300, 330, 60, 0},
        {"60 ft above both", true, 300, 360, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        parkAirport = {};
        if (c.parkAirportSet)
            parkAirport.code = "EDDF";
        // The elevation is set in all cases, also without a park airport. In the third row it
        // would give 30 ft and start the flare, so stage 0 shows that it is ignored while no
        // airport is set.
        trafficReader.setParkAirportElevation(c.elevation);
        LiveAc& a = approaching(c.agl, c.altitude);
        a.flare();
        EXPECT_EQ(a.flareStage, c.stage);
        EXPECT_EQ(a.groundRef.has_value(), c.parkAirportSet);
    }
}

// ---- touch-down and roll-out ----

TEST_F(TakeoffLandingTest, TheTouchDownStartsTheRollOutOnlyAfterAnApproach) {
    struct Case {
        const char* what;
        bool approach;
        std::int32_t flareStage;
        MotionState state;
        SimState simState;
        bool onGround, rollOut;
    } cases[] = {
        {"flaring", false, 3, MotionState::Airborne, SimState::InSim, true, true},
        {"approaching", true, 0, MotionState::Airborne, SimState::InSim, true, true},
        {"neither", false, 0, MotionState::Airborne, SimState::InSim, true, false},
        {"lifting off", true, 0, MotionState::TakeoffRoll, SimState::InSim, false, false},
        {"being removed", true, 2, MotionState::Airborne, SimState::Removing, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        arrivalQueue.clear();
        clearEvents();
        LiveAc& a = approaching(0, 10);
        a.approach = c.approach;
        a.flareStage = c.flareStage;
        a.motionState = c.state;
        a.simState = c.simState;
        // Values other than zero, so that the checks can see what the touch-down changes and what
        // it leaves alone. The countdown must stay as it is, while the sink rate must end.
        a.countdown = 1;
        a.stepAlt = -0.05;
        a.pitch = -0.05;
        a.bank = 0.03;
        a.heading = 1.0;
        a.touchDown();
        EXPECT_EQ(a.onGround, c.onGround);
        EXPECT_EQ(a.rollOut, c.rollOut);
        EXPECT_EQ(a.derotating, c.rollOut);
        EXPECT_EQ(a.landed, c.rollOut);
        EXPECT_EQ(arrivalQueue.size(), c.rollOut ? 1u : 0u);
        // 16383 is the top of the range this simulator event takes, which means spoilers fully
        // out.
        EXPECT_EQ(spoilers(), c.rollOut ? std::vector<std::uint32_t>{16383} : std::vector<std::uint32_t>{});
        if (c.onGround) {
            EXPECT_EQ(a.stepAlt, 0);
            EXPECT_EQ(a.countdown, 1);
        }
        if (c.rollOut) {
            EXPECT_FALSE(a.approach);
            // The heading at touch-down is kept as the direction of the runway; rollOutStep()
            // compares later headings with it to notice the turn-off.
            EXPECT_EQ(a.touchdownHeading, 1.0);
            // Pitch and bank go back evenly over the touch-down ticks. From -0.05 the nose has
            // staticPitch + 0.05 to cover, and a bank of 0.03 needs -0.03 in total to come level.
            EXPECT_NEAR(a.stepPitch * a.touchdownTicks, a.staticPitch + 0.05, 1e-12);
            EXPECT_NEAR(a.stepBank * a.touchdownTicks, -0.03, 1e-12);
        }
    }
}

// The steps for pitch and bank are normally a distance divided by touchdownTicks, so 0 ticks needs
// a way round the division. The case is logged with the aircraft's callsign, and the steps get
// fixed values that stay finite.
TEST_F(TakeoffLandingTest, ATouchDownWithoutNoseDownTimeIsLoggedAndTheNoseComesDownAtOnce) {
    LiveAc& a = approaching(0, 10);
    a.touchdownTicks = 0;
    a.touchDown();
    EXPECT_TRUE(logContains(a.callsign + " ! onGround slots 0.0"));
    EXPECT_EQ(a.stepPitch, a.staticPitch);
    EXPECT_EQ(a.stepBank, 0);
}

// Two things are tested apart from each other: speed brings the spoilers in at 90 kt, and a
// heading 15 degrees off the runway ends the roll-out at any speed. 14 degrees is still on the
// runway. The last row turns off at 100 kt, where speed alone would leave the spoilers out, so
// there the turn must retract them.
TEST_F(TakeoffLandingTest, TheRollOutRetractsTheSpoilersAt90KtAndEndsOffTheRunway) {
    struct Case {
        const char* what;
        double speed, headingOffDeg;
        bool spoilersIn, leftRunway;
    } cases[] = {
        {"120 kt on the runway", 120, 2, false, false},
        {"90 kt on the runway", 90, 2, true, false},
        {"60 kt 14 degrees off", 60, -14, true, false},
        {"30 kt turned off by 15 degrees", 30, 15, true, true},
        {"100 kt turned off the other way", 100, -40, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        clearEvents();
        LiveAc& a = aircraft({rep(50, 8, 0, c.speed, 0), rep(50.01, 8, 0, c.speed, 500)});
        a.rollOut = true;
        // Close below a full circle on purpose. Fifteen degrees to the right gives 6.46 rad, which
        // wraps to 0.18, so a plain subtraction would see a turn of about 6 rad instead of 0.26.
        // The comparison has to take the shorter way round.
        a.touchdownHeading = 6.2;
        a.heading = std::fmod(6.2 + c.headingOffDeg * degToRad + twoPi, twoPi);
        a.setFlaps(3);
        a.setThrottle(1);
        a.rollOutStep();
        EXPECT_EQ(spoilers(), c.spoilersIn ? std::vector<std::uint32_t>{0} : std::vector<std::uint32_t>{});
        EXPECT_EQ(a.rollOut, !c.leftRunway);
        // The flaps come in by steps: from 3 to 1 together with the spoilers, and to 0 only off
        // the runway.
        EXPECT_EQ(a.flapsIndex, c.leftRunway ? 0 : c.spoilersIn ? 1 : 3);
        if (c.leftRunway) {
            EXPECT_EQ(a.throttleIndex, 0);
            // The kept runway heading is cleared when the roll-out ends, and the lights change
            // from landing to taxiing. While the aircraft is still on the runway, no landing light
            // event may be sent.
            EXPECT_EQ(a.touchdownHeading, 0);
            EXPECT_EQ(eventData(LANDING_LIGHTS_SET), std::vector<std::uint32_t>{0});
            EXPECT_EQ(eventData(STROBES_SET), std::vector<std::uint32_t>{0});
            EXPECT_EQ(eventData(CABIN_LIGHTS_SET), std::vector<std::uint32_t>{1});
            EXPECT_EQ(eventData(TAXI_LIGHTS_SET), std::vector<std::uint32_t>{1});
            EXPECT_EQ(eventData(NAV_LIGHTS_SET), std::vector<std::uint32_t>{1});
        } else {
            EXPECT_TRUE(eventData(LANDING_LIGHTS_SET).empty());
        }
    }
}

// ---- the levers sent to the simulator ----

class EngineLeversTest : public TakeoffLandingTest {
  protected:
    // Puts the embedded simulator behind the connection, so that a test can read the levers an
    // object really received rather than the events sent. The simulator is configured before it is
    // opened, and the object's title is among the known ones. If opening fails, the assertion
    // leaves SetUp and handle_ stays 0.
    void SetUp() override {
        TakeoffLandingTest::SetUp();
        EmbeddedSimConfig c;
        c.knownTitles = {"Boeing 737-800 Lufthansa"};
        c.user.latitude = 50.5;
        c.user.longitude = 8;
        c.user.altitudeFt = 8000;
        c.user.onGround = false;
        c.user.title = "User Jet";
        gf_embeddedSim().configure(c);
        gf_initSimQueues();
        SimHandle h = 0;
        ASSERT_TRUE(gf_simSucceeded(gf_simOpen(h, simClientName, 0)));
        {
            // The lock covers only the handle and is released before lf_setupSimConnect() uses the
            // connection.
            std::lock_guard lock(simConnectMutex);
            simConnectHandle = h;
        }
        handle_ = h;
        lf_setupSimConnect();
        EmbeddedObject o;
        o.title = "Boeing 737-800 Lufthansa";
        o.latitude = 50;
        o.longitude = 8;
        objectId_ = gf_embeddedSim().addOwnObject(o);
        userObjectId.store(1);
    }
    // Closing and clearing the handle under one lock keeps other code that takes the mutex from
    // picking up a handle already closed. The connection goes first and the base fixture's state
    // after it, the reverse of SetUp.
    void TearDown() override {
        {
            std::lock_guard lock(simConnectMutex);
            gf_simClose(handle_);
            simConnectHandle = 0;
        }
        userObjectId.store(2);
        TakeoffLandingTest::TearDown();
    }
    // Returns a copy of the object's present state, so it must be called again after each step.
    // The object has to exist, as the result is dereferenced without a check.
    EmbeddedObject object() const { return *gf_embeddedSim().aiObject(objectId_); }

    SimHandle handle_ = 0;
    std::uint32_t objectId_ = 0;
};

// The same touch-down gives opposite lever positions: -100 percent for FSLTL liveries and +100 for
// the others, both with full spoilers. A Light aircraft gets neither. After the turn-off all must
// be back at 0, or the levers would stay set while the aircraft taxies.
TEST_F(EngineLeversTest, ALandingSetsTheLeversFullReverseForFsltlLiveriesElseFullForward) {
    struct Case {
        const char* what;
        std::int32_t category;
        bool fsltl;
        double spoilers, levers;
    } cases[] = {
        {"an FSLTL livery", catLarge, true, 100, -100},
        {"any other livery", catLarge, false, 100, 100},
        {"a Light aircraft gets none", catLight, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveAcs.clear();
        // All cases share one simulator object, so its levers are set to 0 first. The Light case
        // expects zeros and must not depend on what the case before it left.
        gf_sendEngineLevers(objectId_, 0, 0);
        LiveAc& a = approaching(0, 10);
        a.category = c.category;
        a.fsltl = c.fsltl;
        // Ties the test's aircraft to the object in the embedded simulator; without this id the
        // levers would not reach the object being read.
        a.objectId = objectId_;
        a.touchDown();
        EXPECT_EQ(object().spoilersHandlePct, c.spoilers);
        EXPECT_EQ(object().throttleLever1Pct, c.levers);
        EXPECT_EQ(object().throttleLever2Pct, c.levers);
        // Off the runway every lever goes back to 0.
        a.heading = a.touchdownHeading + 0.5;
        // Half a radian is about 29 degrees, well past the 15 at which the roll-out ends, so a
        // single step is enough to leave the runway.
        a.rollOutStep();
        EXPECT_EQ(object().throttleLever1Pct, 0);
        EXPECT_EQ(object().spoilersHandlePct, 0);
    }
}

}  // namespace
}  // namespace dvtn_test
