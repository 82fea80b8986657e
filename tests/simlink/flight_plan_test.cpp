// The AI flight plan files.
#include "simlink/flight_plan.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "platform/sim/embedded_sim.h"
#include "support/test_folder.h"

using namespace zeb;

class FlightPlanTest : public dvtn_test::FolderTest {};

TEST_F(FlightPlanTest, WritesReplacesAndRemoves) {
    // The log is opened so that a failure could be recorded, and closed again before Log.txt is
    // read at the end.
    gf_openLog();
    ASSERT_TRUE(gf_createFlightPlanFolder());
    const auto plans = folder.appData() / "Dorvantine" / "orig_dest";
    EXPECT_EQ(gf_flightPlanFolder(), plans);
    EXPECT_TRUE(std::filesystem::is_directory(plans));

    const auto file = plans / gf_flightPlanFileName(12345);
    EXPECT_EQ(file.filename(), "12345.pln");
    ASSERT_TRUE(gf_writeFlightPlan(file, 3, "EGLL", "KJFK"));
    // The whole text is compared, so the header, the order of the elements and the CR LF line ends
    // are all fixed. Category 3 gives IFR.
    EXPECT_EQ(dvtn_test::TestFolder::read(file),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\r\n"
              "<FlightPlan.FlightPlan>\r\n"
              "<FPType>IFR</FPType>\r\n"
              "<DepartureID>EGLL</DepartureID>\r\n"
              "<DestinationID>KJFK</DestinationID>\r\n"
              "</FlightPlan.FlightPlan>\r\n"
              "</SimBase.Document>\r\n");
    // Together with the 3 above this covers 0 to 5: categories 1 to 3 fly IFR, 0, 4 and 5 VFR.
    for (const auto& [category, type] : {std::pair{0, "VFR"}, {1, "IFR"}, {2, "IFR"}, {4, "VFR"}, {5, "VFR"}}) {
        ASSERT_TRUE(gf_writeFlightPlan(file, category, "EDDF", "LOWW"));  // replaces the file
        EXPECT_NE(dvtn_test::TestFolder::read(file).find(std::string("<FPType>") + type + "</FPType>"),
                  std::string::npos)
            << category;
    }
    // The writer does not make missing folders; it reports false.
    EXPECT_FALSE(gf_writeFlightPlan(plans / "missing" / "1.pln", 3, "EGLL", "KJFK"));
    // The record form takes any type with these three members, even one local to this function;
    // category 5 gives VFR.
    struct Record {
        int category = 5;
        std::string origin = "LSZH", destination = "LSGG";
    };
    ASSERT_TRUE(gf_writeFlightPlan(file, Record{}));
    EXPECT_NE(dvtn_test::TestFolder::read(file).find("<FPType>VFR</FPType>\r\n<DepartureID>LSZH</DepartureID>"),
              std::string::npos);

    EXPECT_TRUE(gf_removeFlightPlanFolder());
    EXPECT_FALSE(std::filesystem::exists(plans));
    EXPECT_TRUE(gf_removeFlightPlanFolder());  // already gone: true, nothing logged
    gf_closeLog();
    EXPECT_EQ(dvtn_test::TestFolder::read("Log.txt").find("gf_removeFlightPlanFolder"), std::string::npos);
}

TEST_F(FlightPlanTest, FeedTextsAreEscapedAndTheSimulatorLoadsThemBack) {
    ASSERT_TRUE(gf_createFlightPlanFolder());
    const auto file = gf_flightPlanFolder() / gf_flightPlanFileName(201);
    // Written as they are, these characters would break the XML. The simulator must read back the
    // same texts, so escaping and unescaping have to cancel out.
    ASSERT_TRUE(gf_writeFlightPlan(file, 2, "A&B<", "\"X'>"));

    EmbeddedSim sim;
    EmbeddedSimConfig cfg;
    cfg.knownTitles = {"Airliner Blue"};
    sim.configure(cfg);
    SimHandle h = 0;
    ASSERT_EQ(sim.open(h, "Tester", 0), SIM_OK);
    sim.aiCreateNonAtcAircraft(h, "Airliner Blue", "ABC1", SimInitPosition{}, 104);
    // The aircraft appears only as simulated time advances, and its object id is needed to assign
    // the plan.
    sim.advance(100);
    const auto objects = sim.aiObjects();
    // Stops the test here if there is no object, since the first one is used next.
    ASSERT_EQ(objects.size(), 1u);
    sim.aiSetAircraftFlightPlan(h, objects[0].objectId, file.c_str(), 110);
    const auto o = sim.aiObject(objects[0].objectId);
    EXPECT_EQ(o->flightPlanType, "IFR");
    EXPECT_EQ(o->departure, "A&B<");
    EXPECT_EQ(o->destination, "\"X'>");
}
