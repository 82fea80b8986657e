// The static parking against the embedded simulator in stepped time: a park file of a dozen
// stands read by the real reader, the real tick and per-second work, the plan of Wednesday
// 10:00 made into statics in the simulator, the park limit removing the oldest, and the
// adjustment half an hour later keeping, replacing under the departure callsign and removing.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "airportdata/apf_reader.h"
#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "feed/traffic_reader.h"
#include "models/liveries_internal.h"
#include "models/livery_index.h"
#include "models/livery_test_support.h"
#include "shell/main_loop.h"
#include "support/sim_link_fixture.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_updates.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_intake.h"
#include "traffic/traffic_manager_calls.h"
#include "traffic/traffic_reset.h"

namespace {

using namespace zeb;

constexpr double kWednesday1005 = 1798020300;  // 2026-12-23 10:05 UTC: day 3, half-hour 20

// Twelve stands 100 m apart running east; S11 and S12 overlap.
std::string parkFile() {
    const auto stand = [](int i, double lon, const std::string& options) {
        return fmt::format(R"(<parkpos id="S{:02}" latitude="50.000000" longitude="{:.6f}" heading="90.0" )"
                           R"(radius="{}" cargo="false" ramp="false">{}</parkpos>)",
                           i, lon, i >= 11 ? 25 : 20, options);
    };
    const auto opt = [](const char* airl, const char* type, const std::string& cs, const char* hh,
                        const char* reg = "") {
        return fmt::format(R"(<opt reg="{}" airl="{}" type="{}" day="3" hh="{}" cs="{}"/>)", reg, airl, type, hh, cs);
    };
    std::string stands;
    stands += stand(1, 8.0, opt("DLH", "B738", "DLH100:DLH101", "19,20,21,22"));  // stays past 10:30
    stands += stand(2, 8.0014, opt("DLH", "B738", "DLH200:DLH201", "20"));        // leaves at 10:30
    stands += stand(3, 8.0028, opt("BAW", "A320", "BAW300", "17,18"));            // found two half-hours back
    stands += stand(4, 8.0042, opt("BAW", "A320", "BAW400:BAW401", "20,21", "G-EUAA"));
    stands += stand(5, 8.0056, opt("DLH", "B738", "DLH500", "20,21"));
    stands += stand(6, 8.0070, opt("DLH", "B738", "DLH600:DLH601", "21"));  // only from 10:30
    for (int i = 7; i <= 10; ++i)
        stands += stand(i, 8.0 + 0.0014 * (i - 1), "");
    stands += stand(11, 8.0140, opt("DLH", "B738", "DLH700", "20"));
    stands += stand(12, 8.01442, opt("DLH", "B738", "DLH800", "20"));  // 30 m from S11: its neighbour
    return "<?xml version=\"1.0\"?>\n<meta><info name=\"author\" value=\"Dorvantine\"/><info name=\"version\" "
           "value=\"10.9.8\"/><info name=\"date\" value=\"Dec 26, 2026\"/></meta>\n"
           "<parameters><parameter name=\"altitude\" value=\"364\"/></parameters>\n<parkpositions>" +
           stands + "</parkpositions>\n";
}

class StaticParkingSimTest : public simtest::SimLinkTest {
  protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        dvtn_test::setUpModelDatabase();
        halfWingspans = {{"B738", 17.9 * nmPerMetre}, {"A320", 17.05 * nmPerMetre}};
        gf_clearLiveryTables();
        scannedLiveries = {dvtn_test::liv("BAW", "A320", "Airbus A320 British Airways"),
                           dvtn_test::liv("DLH", "B738", "Boeing 737-800 Lufthansa")};
        lf_buildLiveryIndex();
        scannedLiveries.clear();
        sim.addKnownTitle("Boeing 737-800 Lufthansa");
        sim.addKnownTitle("Airbus A320 British Airways");
        RANDOM.value = false;
        LOG.value = true;
        MAX_FIT.value = 47;
        WEEK.value = false;
        INITIAL_LOAD_ONLY.value = false;
        CUSTOM_PARKING_PERCENTAGE.value = 50;  // 6 of 12
        CUSTOM_MAX_PARK.value = -1;
        gf_resetTraffic();
        gf_installTrafficManagerCalls();
        aiTick.store(0);
        userAc = {};  // far from the stands
        rtProfessional = true;
        latestFeedTime = kWednesday1005;
        parkAirport = {};
        parkAirport.code = "EDDF";
        folder.write("airports/my_thirdparty/EDDF.xml", parkFile());
        ApfHeader header;
        QualityFactors factors;
        ASSERT_EQ(gf_readApf("airports/my_thirdparty/EDDF.xml", header, factors), "");
        ASSERT_EQ(standList.size(), 12u);
        startLink();
        lf_perSecondWork();
    }
    void TearDown() override {
        rtProfessional = false;
        latestFeedTime = 0;
        gf_resetTraffic();
        SimLinkTest::TearDown();
    }
    // The traffic manager's ticks with the simulator 10 ms on each, the per-second work every 100.
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            gf_updateAI();
            sim.advance(10);
            settle();
            if (aiTick.load() % 100 == 0)
                lf_perSecondWork();
        }
    }
    // The simulator's AI objects by ATC id.
    std::map<std::string, EmbeddedObject> objects() const {
        std::map<std::string, EmbeddedObject> m;
        for (const EmbeddedObject& o : sim.aiObjects())
            m[o.atcId] = o;
        return m;
    }
    std::vector<std::string> atcIds() const {
        std::vector<std::string> ids;
        for (const auto& [id, o] : objects())
            ids.push_back(id);
        return ids;
    }
};

TEST_F(StaticParkingSimTest, PlanCreationLimitsAndAnAdjustment) {
    ASSERT_EQ(currentDaySlot.load(), (DaySlot{3, 20}));
    lf_initialStaticParking();
    EXPECT_TRUE(logHas("6 real positions found, Max fit=24 hours, day 3, hh:20 or 10.5 hrs fit: 1.5 hour"))
        << logText();
    EXPECT_TRUE(staticParkingBusy.load());
    run(600);  // one creation every 50 ticks
    EXPECT_EQ(atcIds(), (std::vector<std::string>{"BAW300*", "BAW400*", "DLH100*", "DLH201*", "DLH500*", "DLH700*"}));
    const auto objs = objects();
    const EmbeddedObject& dlh100 = objs.at("DLH100*");
    EXPECT_EQ(dlh100.title, "Boeing 737-800 Lufthansa");
    EXPECT_NEAR(dlh100.latitude, 50.0, 1e-9);
    EXPECT_NEAR(dlh100.longitude, 8.0, 1e-9);
    EXPECT_NEAR(dlh100.headingRad, 90 * degToRad, 1e-9);
    EXPECT_TRUE(dlh100.onGround);
    EXPECT_EQ(objs.at("DLH201*").title, "Boeing 737-800 Lufthansa");  // leaves at 10:30: departure callsign
    for (const SimAc& s : staticAcs) {
        EXPECT_EQ(s.simState, SimState::InSim) << s.callsign;
        EXPECT_LT(s.hexid, 10000u);
        EXPECT_EQ(s.parkSlot, s.callsign == "BAW300*" ? (DaySlot{3, 18}) : (DaySlot{3, 20})) << s.callsign;
    }
    EXPECT_TRUE(gf_staticParkingPlanEmpty());
    run(1600);  // the park airport step would unlock now
    EXPECT_EQ(objects().size(), 6u);

    // The limit: four wanted, so the oldest static leaves at the next check.
    CUSTOM_MAX_PARK.value = 4;
    lf_wantedStatics();
    lf_checkMaxPark(0);
    run(50);
    EXPECT_FALSE(objects().contains("BAW300*"));
    EXPECT_EQ(objects().size(), 5u);
    CUSTOM_MAX_PARK.value = -1;

    // 10:35, with DLH500 flying: DLH100, DLH201 and DLH700 keep their stands, BAW400 leaves now
    // and is replaced under its departure callsign, DLH500 is removed, DLH600 comes new, and
    // BAW300 (found three half-hours back) fills the sixth stand.
    {
        std::lock_guard lock(trafficQueueMutex);
        trafficReader.liveCallsigns = {"DLH500"};
    }
    latestFeedTime = kWednesday1005 + 1800;
    lf_perSecondWork();
    ASSERT_EQ(currentDaySlot.load(), (DaySlot{3, 21}));
    gf_adjustParking();
    EXPECT_TRUE(logHas("Parking adjustments: 2 to be removed, 3 to be added"));
    run(1000);
    EXPECT_EQ(atcIds(), (std::vector<std::string>{"BAW300*", "BAW401*", "DLH100*", "DLH201*", "DLH601*", "DLH700*"}));
    for (const SimAc& s : staticAcs)
        EXPECT_EQ(s.simState, SimState::InSim) << s.callsign;
    EXPECT_EQ(staticAcs.size(), 6u);
}

}  // namespace
