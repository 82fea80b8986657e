// The user aircraft: one-second tick, on-ground state, jumps, stand label, simulator time,
// title and model identification, against the embedded simulator.
#include "feed/feed_state.h"
#include "models/model_database.h"
#include "simlink/user_aircraft_ident.h"
#include "support/sim_link_fixture.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/stand_search.h"
#include "traffic/traffic_manager_calls.h"

using namespace simtest;

namespace {
constexpr double nmPerDegreeLat = 60.0;  // along a meridian, as the distance function counts it
}

TEST_F(SimLinkTest, OneSecondTickAndOnGround) {
    startLink();
    sim.endFlight();  // the user aircraft back in the zero box
    settle();
    ASSERT_TRUE(gf_requestUserOnGround());
    step(1000);
    EXPECT_TRUE(oneSecondTick.exchange(false));
    EXPECT_FALSE(userOnGroundValid.load());  // no real position yet

    sim.loadFlight(baseConfig().user);
    userPos();
    step(1000);
    EXPECT_TRUE(oneSecondTick.exchange(false));
    EXPECT_TRUE(userOnGroundValid.load());
    EXPECT_TRUE(userOnGround.load());
    step(1000);
    EXPECT_TRUE(oneSecondTick.load());  // again a second later
}

TEST_F(SimLinkTest, FollowsTheUserAndRestartsAfterAJump) {
    auto cfg = baseConfig();
    cfg.zuluEpochStart = 1709251200;  // 1 March 2024, 00:00:00 UTC
    cfg.user.altitudeFt = -12;
    cfg.user.latitude = 40;  // the first reply after the zero box is never a jump
    sim.configure(cfg);
    startLink();
    rtProfessional = true;
    UserAcData u = userPos();
    EXPECT_DOUBLE_EQ(u.latitude, 40);
    EXPECT_EQ(u.altitude, 0);  // never negative
    EXPECT_DOUBLE_EQ(u.altAboveGround, -12 - 290);
    EXPECT_EQ(u.zuluYear, 2024);
    EXPECT_EQ(u.zuluDayOfYear, 60);  // 1 January is day 0
    EXPECT_EQ(userObjectId.load(), 1u);
    EXPECT_EQ(simTimeEpoch.load(), 1709251200 + static_cast<std::int64_t>(sim.timeMs() / 1000));

    sim.setUserPosition(40 + 9.5 / nmPerDegreeLat, 8);
    userPos();
    EXPECT_TRUE(exitCalls.get().empty());
    sim.setUserPosition(40 + 20 / nmPerDegreeLat, 8);  // 10.5 nm further
    userPos();
    EXPECT_TRUE(logHas("Teleport"));
    EXPECT_TRUE(waitFor([] { return !exitCalls.get().empty(); }));
    EXPECT_EQ(exitCalls.get()[0], (std::pair{ExitReason::Restart, 45}));

    // The reset forgets the user aircraft; the next first reply is no jump again.
    gf_resetSimLink();
    EXPECT_EQ(gf_userAcCopy().latitude, 0);
    EXPECT_EQ(userObjectId.load(), 2u);
    EXPECT_FALSE(userOnGroundValid.load());
}

TEST(SimTime, ZuluDateCountsFromDayZero) {
    // The simulator numbers 1 January as day 0 of the year.
    struct Case {
        std::int64_t year, dayOfYear, secondsOfDay, epochSeconds;
    } cases[] = {
        {2024, 0, 43200, 1704110400},    // 2024-01-01 12:00
        {2024, 60, 0, 1709251200},       // 2024-03-01, after 29 February
        {2024, 365, 86399, 1735689599},  // 2024-12-31 23:59:59, the last day of a leap year
        {2023, 364, 0, 1703980800},      // 2023-12-31
        {1970, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gf_zuluEpochSeconds(c.year, c.dayOfYear, c.secondsOfDay), c.epochSeconds)
            << c.year << " " << c.dayOfYear;
    }
}

TEST(SimTime, ARestartForgetsTheSimulatorTime) {
    simTimeEpoch = 1709251200;
    gf_resetSimLink();
    EXPECT_EQ(simTimeEpoch.load(), 0);  // the next run's handshake sends no stale time
}

TEST_F(SimLinkTest, StandLabelAndStoredReservedStand) {
    gf_installTrafficManagerCalls();               // the stand search and the park-airport list
    const GeoPos a17{50.0, 8.0}, b2{50.001, 8.0};  // b2 is 111 m north of a17
    {
        std::lock_guard lock(standListMutex);
        standList.clear();
        standList.emplace_back("A17", std::vector<ParkPosOption>{}, StandPose{a17.lat, a17.lon, 0}, 20, false, false,
                               false);
        standList.emplace_back("B2", std::vector<ParkPosOption>{}, StandPose{b2.lat, b2.lon, 0}, 20, false, false,
                               false);
    }
    {
        std::lock_guard lock(parkAirportsMutex);
        parkAirports = {ParkAirport{"EHAM", "", {50, 8}, 0}};
        parkAirport.code = "EHAM";
    }
    startLink();
    gf_requestUserOnGround();
    userPos();
    step(1000);
    ASSERT_TRUE(userOnGround.load());

    struct Move {
        double lat;
        const char* label;
    } moves[] = {{50.0002, "A17"}, {50.0011, "B2"}, {50.01, ""}, {50.0001, "A17"}};
    for (const auto& m : moves) {
        sim.setUserPosition(m.lat, 8);
        userPos();
        EXPECT_EQ(gf_windowText(&MainWindow::userStand), m.label) << m.lat;
    }

    // A flight loaded while the user rolls at 2.5 kt stores nothing; standing still stores A17.
    EmbeddedObject user = sim.user();
    user.groundSpeedKt = 2.5;
    sim.setUser(user);
    userPos();
    user.groundSpeedKt = 0;
    sim.setUser(user);  // the link still holds the 2.5 kt sample
    sim.loadFlight(user);
    settle();
    {
        std::lock_guard lock(parkAirportsMutex);
        EXPECT_EQ(parkAirports.front().reservedStand, "");
    }
    userPos();
    gf_requestSimClientStop();
    gf_joinSimClient();  // the thread's last step stores the stand
    std::lock_guard lock(parkAirportsMutex);
    EXPECT_EQ(parkAirports.front().reservedStand, "A17");
}

class IdentTest : public SimLinkTest {
  protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        // A small model database: spans in nautical miles from metres.
        auto half = [](double metres) { return metres * 0.5 / metresPerNm; };
        halfWingspans = {{"A359", half(64.75)}, {"B789", half(60.12)}, {"A20N", half(35.8)},  {"E190", half(28.72)},
                         {"CRJ7", half(23.2)},  {"A320", half(35.8)},  {"B739", half(35.79)}, {"B748", half(68.4)}};
        maxHalfWingspan = half(68.4);
        heavyModels = {"A359", "B789", "B748"};
        largeModels = {"A20N", "A320", "B739", "E190", "CRJ7"};
        categoryHalfWingspans = {half(11), half(20), half(34), half(62), half(12), half(14)};
    }

    // Sends a title and model through the simulator; true when the link thread still runs.
    void identify(const std::string& title, const std::string& model) {
        EmbeddedObject u = sim.user();
        u.title = title;
        u.atcModel = model;
        sim.setUser(u);
        gf_requestUserAcTitleModel();
        step(50);
    }
    static double span() { return gf_userHalfWingSpanCopy().value_or(-1); }
};

TEST_F(IdentTest, ModelRulesAndSpans) {
    startLink();
    struct Case {
        const char* title;
        const char* model;
        const char* line;  // the model line written, "" when none
        double spanNm;
        bool known;
    } cases[] = {
        {"Big Twin", "A350-900", "SimConnect: User aircraft model: A359, half wing span: 32.4 meter, category: Heavy",
         64.75 / 2 / metresPerNm, true},
        {"Dreamer", "B789.0.text", "SimConnect: User aircraft model: B789,", 60.12 / 2 / metresPerNm, true},
        {"Dreamer", "XB789.0.text", "SimConnect: User aircraft model: B789,", 60.12 / 2 / metresPerNm, true},
        {"Neo", "$$:A20N", "SimConnect: User aircraft model: A20N,", 35.8 / 2 / metresPerNm, true},
        {"Tiny", "$$:A", "SimConnect: User aircraft model: $$:A, half wing span: 5.5 meter, category: Light",
         11.0 / 2 / metresPerNm, true},
        {"XYDG 737-900ER", "737", "SimConnect: User aircraft model: B739,", 35.79 / 2 / metresPerNm, true},
        {"Some 737", "737", "SimConnect: User aircraft model: 737, half wing span: 5.5 meter, category: Light",
         11.0 / 2 / metresPerNm, true},
        {"Aerosoft A320 Lufthansa", "Airbus A320 neo",
         "SimConnect: User aircraft model deduced from title: A320, half wing span: 17.9 meter, category: Large",
         35.8 / 2 / metresPerNm, true},
        {"Queen", "Boeing 747-8", "SimConnect: User aircraft model: Boeing 747-8, category: Light",
         68.4 / 2 / metresPerNm, false},
        {"Drone", "camerapod", "", 28.72 / 2 / metresPerNm, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        identify(c.title, c.model);
        EXPECT_TRUE(logHas(fmt::format("model raw: {} ", c.model)));
        if (*c.line) {
            EXPECT_TRUE(logHas(c.line)) << logText();
        }
        EXPECT_NEAR(span(), c.spanNm, 1e-12);
        EXPECT_EQ(mainWindow.userModelKnown.load(), c.known);
    }
    EXPECT_TRUE(logHas("User aircraft wing span unknown, max is taken instead, please report in my Forum!"));
    EXPECT_EQ(logText().find("SimConnect: User aircraft model: camerapod"), std::string::npos);

    // No model at all: the CRJ7's span, with the message.
    identify("Secret", "");
    EXPECT_EQ(gf_windowText(&MainWindow::userAcText), "Unknown (encrypted?) aircraft");
    EXPECT_TRUE(logHas("171: No model info from your user aircraft received in SimConnect, CRJ7 is taken instead"));
    EXPECT_NEAR(span(), 23.2 / 2 / metresPerNm, 1e-12);

    // Fewer than 4 characters before the marker end the thread with error 73.
    identify("Whatever", "AB.0.text");
    gf_joinSimClient();
    EXPECT_EQ(errorText(), "73: It looks like you have not selected an aircraft as user vehicle");
}

TEST_F(IdentTest, TitleIsCutAtAWholeCharacterAndLoggedOnce) {
    startLink();
    const std::string sixty(60, 'T');
    identify(sixty, "A320");
    EXPECT_EQ(userAcTitle, std::string(48, 'T'));
    EXPECT_EQ(gf_windowText(&MainWindow::userAcText), std::string(48, 'T'));
    const std::string line = "SimConnect: User aircraft title: " + std::string(48, 'T');
    const std::string log = logText();
    ASSERT_NE(log.find(line), std::string::npos);
    identify(sixty, "A320");
    EXPECT_EQ(logText().find(line, log.find(line) + 1), std::string::npos);  // same title: no new line

    // A two-byte character across byte 48 is left out whole.
    const std::string utf8 = std::string(47, 'a') + "\xC3\xA9" + "bc";
    identify(utf8, "A320");
    EXPECT_EQ(userAcTitle, std::string(47, 'a'));
    EXPECT_EQ(gf_cutUtf8("\xE2\x82\xAC\xE2\x82\xAC", 4), "\xE2\x82\xAC");
    EXPECT_EQ(gf_cutUtf8("short", 48), "short");
}
