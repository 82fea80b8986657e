// The periodic park airport step: choosing the first list entry in the air, loading its park
// file, taking the user's stand on the ground, dropping it out of sight, and a missing file.
#include "traffic/park_airport_choice.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "airportdata/airport_table.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "simlink/user_aircraft.h"
#include "support/logged_folder_test.h"
#include "traffic/ai_tick.h"
#include "traffic/park_airport_list.h"
#include "traffic/park_airport_updates.h"

namespace dvtn_test {
namespace {

using namespace zeb;

// A park file with a single stand, A1 at 50.04 north and 8.56 east. Tests count on both facts: the
// stand list must hold one stand after loading, and the user aircraft on the ground is put at
// these coordinates.
constexpr char kEddfFile[] =
    "<?xml version=\"1.0\"?>\n<meta><info name=\"author\" value=\"Dorvantine\"/><info name=\"version\" "
    "value=\"10.9.8\"/><info name=\"date\" value=\"Dec 26, 2026\"/></meta>\n"
    "<parameters><parameter name=\"altitude\" value=\"364\"/></parameters>\n<parkpositions>"
    "<parkpos id=\"A1\" latitude=\"50.040000\" longitude=\"8.560000\" heading=\"90.0\" radius=\"20.0\" "
    "cargo=\"false\" ramp=\"false\"/></parkpositions>\n";

// Each test drives the periodic step over global state: the airport table, the list of park
// airports, the user aircraft and the current park airport. A step does one thing at a time, so a
// test calls it repeatedly: one call chooses an airport, the next loads its park file. SetUp and
// TearDown bring the globals back to a known state, as they outlive a test.
class ParkAirportChoiceTest : public LoggedFolderTest {
  protected:
    void SetUp() override {
        LoggedFolderTest::SetUp();
        airportTable = {{"EDDF", "FRA", 50.0333, 8.5706, 364}, {"EHAM", "AMS", 52.3086, 4.7639, -11}};
        // The table is filled by hand here, so the flag that goes with it is set by hand too;
        // TearDown takes both back.
        airportTableRead = true;
        for (const auto& f : {learnedStockFolder(), learnedParvolanFolder(), learnedThirdpartyFolder(),
                              myThirdpartyFolder(), myParvolanFolder()})
            std::filesystem::create_directories(f);
        // With a range of 20 nm the tests fly at 20.1 and 19.9 nm to hit both sides of the limit.
        // The height limit of 10000 stays out of play, since flyAt uses 3000.
        AIRPORT_RANGE.value = 20;
        AIRPORT_HEIGHT.value = 10000;
        DESTINATION.value = "";
        userOnGround.store(false);
        userOnGroundValid.store(false);
        userAc = {};
        parkAirport = {};
        lastUserPos = {0, 0};
        parkAirportLoadRequested = false;
        // Held to the end of SetUp, so nothing that needs this mutex may be added below it.
        std::lock_guard lock(parkAirportsMutex);
        parkAirports.clear();
    }
    void TearDown() override {
        gf_dropParkAirport();
        airportTable.clear();
        airportTableRead = false;
        {
            // The inner block frees the mutex before the base class tears down.
            std::lock_guard lock(parkAirportsMutex);
            parkAirports.clear();
        }
        LoggedFolderTest::TearDown();
    }
    // Looks through the whole log, so a hit proves that the message was written at some time in
    // the test, not by which call.
    bool logHas(const std::string& text) const {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // The user aircraft north of EDDF at that distance, 3000 ft above the ground.
    static void flyAt(double nm) {
        // A nautical mile is one minute of latitude, and the longitude is that of EDDF, so the
        // distance is simply the offset north: 19.9 nm gives 50.0333 + 0.3317 = 50.3650.
        userAc.latitude = 50.0333 + nm / 60.0;
        userAc.longitude = 8.5706;
        userAc.altAboveGround = 3000;
    }
    std::string listText() const { return TestFolder::read(folder.path() / myParkAirportsFile()); }
};

// Four steps in a row: beyond the range nothing is chosen, just inside it EDDF becomes the park
// airport, a further step loads the file, and at 25 nm one step both drops the airport and empties
// the stand list.
TEST_F(ParkAirportChoiceTest, InSightInTheAirLoadsAndOutOfSightDrops) {
    folder.write(myThirdpartyFolder() / "EDDF.xml", kEddfFile);
    folder.write(myParkAirportsFile(), "EDDF\r\nEHAM\r\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    flyAt(20.1);
    gf_checkForParkAirportUpdates(true);
    EXPECT_TRUE(parkAirport.code.empty());
    flyAt(19.9);
    gf_checkForParkAirportUpdates(true);
    EXPECT_EQ(parkAirport.code, "EDDF");
    EXPECT_TRUE(logHas("EDDF in sight at 19.9 nm"));
    gf_checkForParkAirportUpdates(true);
    EXPECT_TRUE(parkAirportLoaded.load()) << "the park file is loaded at the next step";
    {
        // The block gives the mutex back before the next step, which empties the stand list.
        std::lock_guard lock(standListMutex);
        EXPECT_EQ(standList.size(), 1u);
    }
    flyAt(25);
    gf_checkForParkAirportUpdates(true);
    EXPECT_TRUE(parkAirport.code.empty());
    EXPECT_FALSE(parkAirportLoaded.load());
    EXPECT_TRUE(logHas("EDDF (FRA) is out of sight (25.0 nm), parked aircraft will be removed"));
    std::lock_guard lock(standListMutex);
    EXPECT_TRUE(standList.empty());
}

// EDDF is not in the list file, which names EHAM alone. Standing there is enough to make it the
// park airport, put it at the front of the list and write it to the file.
TEST_F(ParkAirportChoiceTest, OnTheGroundTheAirportIsListedWithTheUsersStand) {
    folder.write(myThirdpartyFolder() / "EDDF.xml", kEddfFile);
    folder.write(myParkAirportsFile(), "EHAM\r\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    userOnGround.store(true);
    userOnGroundValid.store(true);
    // Exactly the position of stand A1 in the park file.
    userAc.latitude = 50.04;
    userAc.longitude = 8.56;
    gf_checkForParkAirportUpdates(true);
    EXPECT_TRUE(logHas("User aircraft on the ground at EDDF"));
    gf_checkForParkAirportUpdates(true);
    ASSERT_TRUE(parkAirportLoaded.load());
    {
        std::lock_guard lock(parkAirportsMutex);
        ASSERT_FALSE(parkAirports.empty());
        EXPECT_EQ(parkAirports.front().icao, "EDDF");
    }
    // The file on disk has changed too, not just the list in memory: it started with EHAM alone.
    EXPECT_NE(listText().find("EDDF"), std::string::npos);
    // Standing on the ground, the park airport stays even far away.
    userAc.latitude = 51;
    // Latitude 51 is about 58 nm north of EDDF, nearly three times the range that would drop the
    // airport in the air.
    gf_checkForParkAirportUpdates(true);
    EXPECT_EQ(parkAirport.code, "EDDF");
}

TEST_F(ParkAirportChoiceTest, OnTheGroundWithoutFileOrAirport) {
    userOnGround.store(true);
    userAc.latitude = 50.0333;
    userAc.longitude = 8.5706;
    gf_checkForParkAirportUpdates(true);
    EXPECT_TRUE(logHas("User aircraft on the ground at EDDF, no airport file found") ||
                logHas("User aircraft on the ground at EDDF"));
    // More than 1000 nm south of both airports in the table, so none can be in sight.
    userAc.latitude = 30;
    gf_checkForParkAirportUpdates(true);
    EXPECT_TRUE(logHas("User aircraft on the ground, no airport in sight"));
}

// In the air with two park airports in sight: the current one is dropped for the first list entry
// only when that is at most as far (equal distances switch); the next step chooses it.
TEST_F(ParkAirportChoiceTest, ASwitchToACloserFirstEntryInSight) {
    // Both airports lie on latitude 50, half a degree of longitude apart, so that the user's
    // longitude alone decides which is nearer.
    airportTable = {{"EDXA", "", 50.0, 8.5, 300}, {"EDXB", "", 50.0, 9.0, 300}};
    struct Case {
        const char* name;
        double userLon;
        const char* first;
        bool switched;
    };
    // At latitude 50 a degree of longitude is about 38.6 nm. From 8.75 both airports are 9.6 nm
    // away, and the tie switches to EDXA. From 8.8 EDXA is 11.6 nm away against 7.7 for EDXB, so
    // EDXB stays. From 9.2 EDXA is 27 nm away and out of range. With EDXB itself first there is
    // nothing to switch to.
    const Case cases[] = {
        {"equally far", 8.75, "EDXA", true},
        {"first entry farther", 8.8, "EDXA", false},
        {"the current airport first", 8.75, "EDXB", false},
        {"first entry out of range", 9.2, "EDXA", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lf_setParkAirport("EDXB"));
        {
            std::lock_guard lock(parkAirportsMutex);
            // The list is set directly, without a file, because its order is what the cases vary.
            parkAirports = {{"EDXA", "", {50.0, 8.5}, 0}, {"EDXB", "", {50.0, 9.0}, 0}};
            if (std::string(c.first) == "EDXB")
                parkAirports.reverse();
        }
        userAc.latitude = 50.0;
        userAc.longitude = c.userLon;
        userAc.altAboveGround = 3000;
        lf_checkParkAirportInSight({50.0, c.userLon});
        // An empty code is the sign that the current airport was dropped. At this point EDXA is
        // not chosen yet.
        EXPECT_EQ(parkAirport.code.empty(), c.switched);
        if (c.switched) {
            EXPECT_TRUE(logHas("EDXA is in sight (9.6 nm), parked aircraft at EDXB will be removed first"));
            // Dropping and choosing are separate steps, so the choice is made by a second call
            // from the same position.
            lf_chooseParkAirport({50.0, c.userLon}, false);
            EXPECT_EQ(parkAirport.code, "EDXA");
        }
        // In the cases without a switch EDXB is still current, and the next case must start
        // without a park airport.
        gf_dropParkAirport();
    }
}

// Soft learning is for airports whose file knows little: a real quality factor below 45 or fewer
// than 20 stands; otherwise LEARN_SOFT is switched off for the airport (a setting change to save).
TEST_F(ParkAirportChoiceTest, SoftLearningOnlyWhereTheParkFileKnowsLittle) {
    struct Case {
        int qfReal;
        int stands;
        bool allowed;
    };
    // The first case sits on both limits and is refused. Each of the next two goes one below a
    // single limit, which is enough to allow learning. A quality factor of -1 counts as below 45,
    // so even 40 stands do not rule learning out.
    for (const Case c : {Case{45, 20, false}, Case{44, 20, true}, Case{45, 19, true}, Case{-1, 40, true}}) {
        SCOPED_TRACE(testing::Message() << c.qfReal << " " << c.stands);
        std::string stands;
        // Each stand gets its own id and lies 0.001 degrees, about 111 m, north of the one before.
        for (int i = 0; i < c.stands; ++i)
            stands += fmt::format(
                "<parkpos id=\"S{}\" latitude=\"{:.6f}\" longitude=\"8.560000\" heading=\"90.0\" radius=\"20.0\" "
                "cargo=\"false\" ramp=\"false\"/>",
                i, 50.03 + i * 0.001);
        folder.write(myThirdpartyFolder() / "EDDF.xml",
                     std::string("<?xml version=\"1.0\"?>\n<meta><info name=\"author\" value=\"Dorvantine\"/>") +
                         "<info name=\"version\" value=\"10.9.8\"/><info name=\"date\" value=\"Dec 26, 2026\"/>" +
                         "</meta>\n<parameters><parameter name=\"altitude\" value=\"364\"/><parameter name=\"Qf_real\" "
                         "value=\"" +
                         std::to_string(c.qfReal) +
                         "\"/><parameter name=\"Qf_soft\" value=\"0\"/></parameters>\n<parkpositions>" + stands +
                         "</parkpositions>\n");
        // Reading a park file can switch the setting off and raise the change flag, so both are
        // put back for each case.
        LEARN_SOFT.value = true;
        apfSettingsChanged.store(false);
        // The airport must be set before its file is read, as lf_readParkedFile takes no argument
        // and works for the current park airport.
        ASSERT_TRUE(lf_setParkAirport("EDDF"));
        ASSERT_EQ(lf_readParkedFile(), "");
        EXPECT_EQ(softLearningAllowed, c.allowed);
        EXPECT_EQ(LEARN_SOFT.value, c.allowed);
        // The flag goes up exactly when the setting was switched off; where learning is allowed
        // there is no change to save.
        EXPECT_EQ(apfSettingsChanged.load(), !c.allowed);
        gf_dropParkAirport();
    }
}

}  // namespace
}  // namespace dvtn_test
