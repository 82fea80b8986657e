/*
 * Drives the readers of the airport table and of the airport names with small XML files in the
 * test folder, and checks the match of an airport code in a path. The table, its read flag and the
 * names are globals that outlive a single test, so SetUp empties them; a test then writes its
 * file, calls a reader and looks at the globals and the log. The path test uses none of that state
 * and so needs no fixture.
 */
#include "airportdata/airport_table.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/logged_folder_test.h"

using namespace zeb;

namespace {

class AirportTableTest : public dvtn_test::LoggedFolderTest {
  protected:
    void SetUp() override {
        LoggedFolderTest::SetUp();
        airportTable.clear();
        // While this flag is true gf_readAirports does not open the file, so a table read by one
        // test would hide the file of the next.
        airportTableRead = false;
        airportNames.clear();
    }
    void writeTable(const std::string& rows) {
        folder.write("input/airports_msfs.xml", "<?xml version=\"1.0\"?>\n<airports>\n" + rows + "</airports>\n");
    }
    // The text of the UserErrorException gf_readAirports throws, "" when it throws none.
    static std::string readError() {
        try {
            gf_readAirports();
        } catch (const UserErrorException& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(AirportTableTest, ReadsOnceSortedByCode) {
    // The rows are out of order and a runway stands between them: LFPG comes first here but must
    // end at index 2, and the runway must not add a fourth row.
    writeTable(R"(<airport code="LFPG" iata="CDG" lat="49.0097" lon="2.5479" alt="392"/>
<runway code="XXXX"/>
<airport code="EHAM" iata="AMS" lat="52.3086" lon="4.7639" alt="-11.5"/>
<airport code="EDFE" lat="49.9608" lon="8.6436" alt="   341 ft"/>
)");
    ASSERT_TRUE(gf_readAirports());
    ASSERT_EQ(airportTable.size(), 3u);
    EXPECT_EQ(airportTable[0].code, "EDFE");
    EXPECT_EQ(airportTable[1].code, "EHAM");
    EXPECT_EQ(airportTable[2].code, "LFPG");
    EXPECT_DOUBLE_EQ(airportTable[1].alt, -11.5);
    EXPECT_DOUBLE_EQ(airportTable[0].alt, 341);  // blanks skipped, trailing text ignored
    EXPECT_EQ(airportTable.capacity(), 3u);
    EXPECT_EQ(gf_findAirport("EHAM")->icaoAndIata(), "EHAM (AMS)");
    EXPECT_EQ(gf_findAirport("EDFE")->icaoAndIata(), "EDFE");
    // The lookup is case-sensitive, so the lower-case code finds nothing.
    EXPECT_FALSE(gf_findAirport("eham"));

    // Read once per process: a changed file is not read again.
    writeTable("");
    EXPECT_TRUE(gf_readAirports());
    EXPECT_EQ(airportTable.size(), 3u);
    EXPECT_EQ(logLines().at(0), "3 airports read from \"input/airports_msfs.xml\"");
}

TEST_F(AirportTableTest, FailuresAreError88AndARetryStartsAfresh) {
    // No file exists yet. rfind with position 0 compares only the start of the message, which
    // leaves its ending open.
    EXPECT_EQ(readError().rfind("88: input/airports_msfs.xml not loaded ", 0), 0u) << readError();
    folder.write("input/airports_msfs.xml", "<?xml version=\"1.0\"?>\n<other/>\n");
    EXPECT_EQ(readError(), "88: input/airports_msfs.xml not found");
    // The first row is complete and the second has no lat, so the read fails after a good row.
    writeTable(R"(<airport code="EHAM" lat="52.3" lon="4.7" alt="-11"/><airport code="EDDF" lon="8.5" alt="364"/>)");
    EXPECT_EQ(readError(), "88: stod");
    EXPECT_FALSE(airportTableRead);
    // 1e99 fits a double but is beyond the float range, so it is the altitude's conversion that
    // fails.
    writeTable(R"(<airport code="EHAM" lat="52.3" lon="4.7" alt="1e99"/>)");
    EXPECT_EQ(readError(), "88: stof");
    writeTable(R"(<airport code="EHAM" lat="52.3" lon="4.7" alt="-11"/>)");
    EXPECT_EQ(readError(), "");
    EXPECT_EQ(airportTable.size(), 1u);  // the rows of the failed reads are gone
}

TEST_F(AirportTableTest, NamesKeepTheFirstOfACode) {
    EXPECT_FALSE(gf_readAirportNames());
    folder.write("input/airports_msfs_names.xml", R"(<AirportNames><airport ICAO="EHAM" name="Schiphol"/>
<airport ICAO="EHAM" name="Other"/><airport ICAO="EDDF" name="Frankfurt/Main"/></AirportNames>)");
    EXPECT_TRUE(gf_readAirportNames());
    EXPECT_EQ(airportNames.at("EHAM"), "Schiphol");
    // Three rows with two different codes count as 2 names.
    EXPECT_EQ(logLines().back(), "2 airport names read from \"input/airports_msfs_names.xml\"");
}

TEST(AirportPathTest, CodeInAPath) {
    const Airport lfpg{"LFPG", "CDG", 49, 2.5, 392};
    EXPECT_TRUE(lf_pathContainsCode("Community/maker-airport-LFPG-paris/scenery", lfpg));
    EXPECT_TRUE(lf_pathContainsCode("Community/maker-airport-lfpg-paris/scenery", lfpg));
    // The code matches all in capitals or all in small letters, not mixed.
    EXPECT_FALSE(lf_pathContainsCode("Community/maker-airport-Lfpg-paris/scenery", lfpg));
    // The X directly after the code makes it part of a longer word, which is no match.
    EXPECT_FALSE(lf_pathContainsCode("Community/maker-LFPGX-paris", lfpg));
    EXPECT_EQ(Airport{}.icaoAndIata(), "?");
}

}  // namespace
