// The park-airport list: reading my_park_airports.txt and airports/my_thirdparty, writing the
// first entry back, the destination and the Re-read request.
#include "traffic/park_airport_list.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "airportdata/airport_table.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "support/logged_folder_test.h"
#include "traffic/park_airport_choice.h"

namespace dvtn_test {
namespace {

using namespace zeb;

// The tests compare two forms of the same list: the one in memory, whose order ranks the airports,
// and the text file, which is written back sorted by code. Reading fills the first from the file
// and the my_thirdparty folder, while updating carries just the front entry of the first into the
// file. The fixture empties the globals around each test and gives short ways to see both forms.
class ParkAirportListTest : public LoggedFolderTest {
  protected:
    void SetUp() override {
        LoggedFolderTest::SetUp();
        // The codes the tests treat as known. Any other, such as ZZZZ, is reported as unknown and
        // makes a read return false.
        airportTable = {{"EDDF", "FRA", 50.0333, 8.5706, 364},
                        {"EDDM", "MUC", 48.3538, 11.7861, 1487},
                        {"EHAM", "AMS", 52.3086, 4.7639, -11},
                        {"LFPG", "CDG", 49.0097, 2.5478, 392}};
        airportTableRead = true;
        parkAirport = {};
        // Reading also lists this folder and returns false when it cannot, so it has to exist even
        // in tests that put nothing in it.
        std::filesystem::create_directories(myThirdpartyFolder());
        std::lock_guard lock(parkAirportsMutex);
        parkAirports.clear();
    }
    void TearDown() override {
        airportTable.clear();
        airportTableRead = false;
        parkAirport = {};
        {
            std::lock_guard lock(parkAirportsMutex);
            parkAirports.clear();
        }
        LoggedFolderTest::TearDown();
    }
    void writeList(const std::string& text) const { folder.write(myParkAirportsFile(), text); }
    std::string listText() const { return TestFolder::read(folder.path() / myParkAirportsFile()); }
    // The list in its current order as text, "EHAM,D7" with a reserved stand and "EHAM" without.
    // It takes the mutex itself, so call it without holding that.
    static std::vector<std::string> entries() {
        std::lock_guard lock(parkAirportsMutex);
        std::vector<std::string> out;
        for (const ParkAirport& p : parkAirports)
            out.push_back(p.reservedStand.empty() ? p.icao : p.icao + "," + p.reservedStand);
        return out;
    }
    bool logHas(const std::string& text) const {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // gf_updateMyParkAirports is called with the list mutex already held, unlike
    // lf_readMyParkAirports, which the tests call without it.
    static void update() {
        std::lock_guard lock(parkAirportsMutex);
        gf_updateMyParkAirports();
    }
};

// The result and the list are checked apart, because a read that returns false still keeps the
// good lines. Unknown airports make it false; wrong syntax and doubles are skipped and leave it
// true.
TEST_F(ParkAirportListTest, ReadsLinesWithStandsAndSkipsBadOnes) {
    struct Case {
        std::string text;
        bool ok;
        std::vector<std::string> entries;
        std::string logged;
    };
    const std::string longLine(5000, 'X');
    // An empty line is passed over silently, but one of spaces counts as an airport without a
    // name, hence the two blanks in "airport  is unknown". Of three EDDF lines the first wins with
    // its stand A1, even against a later B2. The text with a null byte is built with an explicit
    // length, as the string would otherwise end at that byte.
    const Case cases[] = {
        {"EHAM,D7\r\n", true, {"EHAM,D7"}, "1 park airport read from \"my_park_airports.txt\""},
        {"  EHAM \t,  D7  \r\nEDDF,\r\n", true, {"EHAM,D7", "EDDF"}, "2 park airports read"},
        {"EHAM,D7,X\r\nEDDF\r\n", true, {"EDDF"}, "my_park_airports.txt:EHAM,D7,X wrong syntax, skipped"},
        {"\r\n\r\nEDDF\r\n\r\n", true, {"EDDF"}, "1 park airport read"},
        {"EDDF\r\n   \r\nEHAM\r\n", false, {"EDDF", "EHAM"}, "airport  is unknown"},
        {"EDDF,A1\r\nEDDF\r\nEDDF,B2\r\n", true, {"EDDF,A1"}, "my_park_airports.txt:EDDF double, skipped"},
        {"ZZZZ\r\nEDDM\r\n", false, {"EDDM"}, "airport ZZZZ is unknown"},
        {std::string("ED\0DF\r\nEDDM\r\n", 14), false, {"EDDM"}, "is unknown"},
        {"\xff\xfe\x80\r\nLFPG\r\n", false, {"LFPG"}, "is unknown"},
        {longLine + "\r\nEHAM\r\n", false, {"EHAM"}, "is unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        writeList(c.text);
        EXPECT_EQ(lf_readMyParkAirports(), c.ok);
        // Each read starts the list anew: no case sees entries of the one before.
        EXPECT_EQ(entries(), c.entries);
        EXPECT_TRUE(logHas(c.logged));
    }
}

TEST_F(ParkAirportListTest, MissingFileGivesThirdPartyAirportsOnly) {
    // EDDM has both a txt and an xml file but may appear once. ZZZZ is not in the table and is
    // left out, here without making the read fail.
    folder.write(myThirdpartyFolder() / "EDDM.txt", "link");
    folder.write(myThirdpartyFolder() / "EDDM.xml", "<x/>");
    folder.write(myThirdpartyFolder() / "ZZZZ.xml", "<x/>");
    folder.write(myThirdpartyFolder() / "EDDF.txt", "link");
    // A folder named like a known airport does not count as an airport file.
    std::filesystem::create_directories(myThirdpartyFolder() / "LFPG");
    EXPECT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(entries(), (std::vector<std::string>{"EDDF", "EDDM"}));
    EXPECT_TRUE(logHas("airports/my_park_airports.txt not found"));
    EXPECT_TRUE(logHas("2 park airports added from my_thirdparty folder(-s) "));

    // Entries from the file come first and in the file's order. EDDM is already among them and
    // keeps its stand B5, so the folder adds just EDDF, and the message turns to the singular.
    writeList("EDDM,B5\r\nEHAM\r\n");
    EXPECT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(entries(), (std::vector<std::string>{"EDDM,B5", "EHAM", "EDDF"}));
    EXPECT_TRUE(logHas("1 park airport added from my_thirdparty"));
}

TEST_F(ParkAirportListTest, UnlistableThirdPartyFolderKeepsTheFileEntries) {
    // With the folder gone the read returns false, yet EHAM from the text file must survive.
    std::filesystem::remove_all(myThirdpartyFolder());
    writeList("EHAM\r\n");
    EXPECT_FALSE(lf_readMyParkAirports());
    EXPECT_EQ(entries(), (std::vector<std::string>{"EHAM"}));
    EXPECT_TRUE(logHas("===> lf_readMyParkAirports: "));
}

TEST_F(ParkAirportListTest, WarnsAboveThreeThousandEntries) {
    // The last count without a warning and the first with one.
    for (const int count : {3000, 3001}) {
        // The table is rebuilt with the same made-up codes as the file, K0000 upwards; otherwise
        // they would be unknown and the read would return false.
        airportTable.clear();
        std::string text;
        for (int i = 0; i < count; ++i) {
            const std::string code = fmt::format("K{:04}", i);
            airportTable.push_back({code, "", 40, -100, 0});
            text += code + "\r\n";
        }
        writeList(text);
        EXPECT_TRUE(lf_readMyParkAirports());
        // The count is part of the text searched for, so neither round can match a warning about
        // the other number.
        EXPECT_EQ(logHas(fmt::format("Warning: There are a lot of airports ({}) in my_park_airports.txt", count)),
                  count == 3001);
    }
}

TEST_F(ParkAirportListTest, WritesTheFirstEntrySortedWithCrLf) {
    {
        // Set in memory alone, with no file on disk yet, so the first update has to create it.
        std::lock_guard lock(parkAirportsMutex);
        parkAirports = {{"LFPG", "", {}, 0}};
    }
    update();
    EXPECT_EQ(listText(), "LFPG\r\n");
    EXPECT_TRUE(logHas("my_park_airports.txt created with LFPG"));

    // The file now differs from memory, which holds just LFPG. The update keeps the lines it
    // finds, adds LFPG, sorts them and drops the second EDDM.
    writeList("EHAM\r\nEDDM\r\nEDDM\r\n");
    update();
    EXPECT_EQ(listText(), "EDDM\r\nEHAM\r\nLFPG\r\n");
    EXPECT_TRUE(logHas("my_park_airports.txt:LFPG new entry"));

    {
        std::lock_guard lock(parkAirportsMutex);
        // EHAM replaces LFPG at the front, so the update changes the EHAM line. The LFPG line
        // stays although memory no longer has that airport: lines are not removed for being absent
        // from the list.
        parkAirports.front() = {"EHAM", "D7", {}, 0};
    }
    update();
    EXPECT_EQ(listText(), "EDDM\r\nEHAM,D7\r\nLFPG\r\n");
    EXPECT_TRUE(logHas("my_park_airports.txt:EHAM,D7 updated stand"));
    {
        std::lock_guard lock(parkAirportsMutex);
        // A cleared stand is written as "EHAM," with the comma left in place. The read below takes
        // that as EHAM without a stand.
        parkAirports.front().reservedStand.clear();
    }
    update();
    EXPECT_EQ(listText(), "EDDM\r\nEHAM,\r\nLFPG\r\n");
    EXPECT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(entries(), (std::vector<std::string>{"EDDM", "EHAM", "LFPG"}));
    // The file is written by way of this temporary file, which must not be left behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "airports" / "my_park_airports.txt.tmp"));

    // Doubles of the entry after its line go: sorted, "EHAM,A" would come first and read back.
    writeList("EHAM,B\r\nEHAM,A\r\nEHAM\r\nEHAM,x,y\r\n");
    // The read takes EHAM,B as the first of three valid lines for EHAM, and the update then
    // removes the other two. The line with two commas has wrong syntax and is no double, so it
    // stays in the file.
    ASSERT_TRUE(lf_readMyParkAirports());
    update();
    EXPECT_EQ(listText(), "EHAM,B\r\nEHAM,x,y\r\n");
}

TEST_F(ParkAirportListTest, UnwritableFileIsLoggedAndLeftAlone) {
    // A folder under the name of the temporary file keeps that file from being opened, which makes
    // the write fail on purpose.
    std::filesystem::create_directories(folder.path() / "airports" / "my_park_airports.txt.tmp");
    writeList("EHAM\r\n");
    {
        std::lock_guard lock(parkAirportsMutex);
        parkAirports = {{"LFPG", "", {}, 0}};
    }
    update();
    // The old content is intact, because the failure comes before the real file is touched.
    EXPECT_EQ(listText(), "EHAM\r\n");
    EXPECT_TRUE(logHas("===> airports/my_park_airports.txt could not be written"));
}

TEST_F(ParkAirportListTest, ReservedStandOfTheCurrentParkAirportIsWritten) {
    writeList("EDDF,A1\r\nEHAM\r\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    gf_reserveUserStand("B22");  // no park airport yet
    EXPECT_EQ(listText(), "EDDF,A1\r\nEHAM\r\n");
    // From here on there is a park airport to which a reserved stand can belong.
    ASSERT_TRUE(lf_setParkAirport("EDDF"));
    EXPECT_TRUE(logHas("The park airport is EDDF (FRA)"));
    // The same call as before now replaces A1 by B22 on the EDDF line and leaves EHAM alone.
    gf_reserveUserStand("B22");
    EXPECT_EQ(listText(), "EDDF,B22\r\nEHAM\r\n");
    // A failed change has no side effect: EDDF stays the current park airport.
    EXPECT_FALSE(lf_setParkAirport("ZZZZ"));
    EXPECT_EQ(parkAirport.code, "EDDF");
}

TEST_F(ParkAirportListTest, DestinationMovesFirstAndNewOnesAreWritten) {
    writeList("EDDF\r\nEHAM,C3\r\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    // EHAM is listed already, so it moves up in memory and takes its stand C3 along. The file
    // looks the same afterwards, since its order is by code and not by rank.
    gf_moveParkAirportToFront("EHAM", {52.3, 4.76});
    EXPECT_EQ(entries(), (std::vector<std::string>{"EHAM,C3", "EDDF"}));
    EXPECT_EQ(listText(), "EDDF\r\nEHAM,C3\r\n");
    // LFPG is new, so it goes to the front in memory and also gets a line in the file, at its
    // sorted place.
    gf_moveParkAirportToFront("LFPG", {49.0, 2.5});
    EXPECT_EQ(entries(), (std::vector<std::string>{"LFPG", "EHAM,C3", "EDDF"}));
    EXPECT_EQ(listText(), "EDDF\r\nEHAM,C3\r\nLFPG\r\n");
}

TEST_F(ParkAirportListTest, RereadReportsOkayOrFails) {
    writeList("EDDF\r\n");
    std::string text;
    EXPECT_TRUE(gf_checkParkAirportsAndStands(true, text));
    EXPECT_EQ(text, "park airports and stands are okay");
    writeList("ZZZZ\r\n");
    // The text still holds the message of the successful call, so it is emptied to show that a
    // failing one leaves it empty.
    text.clear();
    EXPECT_FALSE(gf_checkParkAirportsAndStands(true, text));
    EXPECT_TRUE(text.empty());
}

TEST_F(ParkAirportListTest, RereadKeepsTheDestinationFirst) {
    writeList("EDDF\r\nEHAM\r\n");
    // A re-read fills the list in file order, EDDF first; the destination must then be moved to
    // the front again.
    DESTINATION.value = "EHAM";
    std::string text;
    EXPECT_TRUE(gf_checkParkAirportsAndStands(true, text));
    // Reset by hand, as this fixture does not do it and a later test would start with EHAM as its
    // destination.
    DESTINATION.value = "";
    EXPECT_EQ(entries(), (std::vector<std::string>{"EHAM", "EDDF"}));
    EXPECT_EQ(listText(), "EDDF\r\nEHAM\r\n");
}

}  // namespace
}  // namespace dvtn_test
