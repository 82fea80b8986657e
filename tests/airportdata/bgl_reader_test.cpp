// Scenery files made by the test writer, damaged ones and a real add-on airport, read by the
// add-on scan's reader into generated park files.
#include "airportdata/bgl_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "airportdata/addon_link.h"
#include "airportdata/airport_table.h"
#include "airportdata/apf_fixture.h"
#include "airportdata/scan_log.h"
#include "base/config_params.h"
#include "bglwriter/bgl_writer.h"

using namespace zeb;
using namespace dvtn_test;
using namespace dvtn_bgl;
namespace fs = std::filesystem;

namespace {

// Each test writes bytes into the fixture's folder, lets the reader work on them and judges by
// what is left behind: the park file named after the airport's code in myThirdpartyFolder() and
// the lines of the scan log. The log, MSFS_2020 and airportNames are global, so SetUp puts them
// into a known state. A test that reads several files has to remove the park file or clear the log
// between them where it checks for absence, because results of an earlier read stay.
class BglReaderTest : public ApfTest {
  protected:
    void SetUp() override {
        ApfTest::SetUp();
        gf_clearScanLog();
        // True is the setting the tests start from. One test below switches it to false, and
        // TearDown sets it back even when that test stops halfway.
        MSFS_2020.value = true;
        airportNames.clear();
    }
    void TearDown() override {
        gf_clearScanLog();
        MSFS_2020.value = true;
        ApfTest::TearDown();
    }
    // Writes the bytes as Community/pkg/scenery/<name> and reads it.
    fs::path scan(const std::string& bytes, const std::string& name = "airport.bgl") {
        // The path is handed back for tests that look for it in the log lines.
        const fs::path path = folder.write(fs::path("Community") / "pkg" / "scenery" / name, bytes);
        lf_toParkingPositions(path);
        return path;
    }
    // Finds the text anywhere within a line, so a check can leave out a path or a number that
    // varies.
    bool scanLogHas(const std::string& text) const {
        for (const std::string& line : gf_scanLogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The generated file of the airport; empty when none.
    std::vector<pugi::xml_node> parkpos(const std::string& icao) {
        // A pugi::xml_node is only a handle into its document, so the document is kept in docs for
        // as long as the test lives. Holding it by pointer keeps it in place when the vector
        // grows, and nodes from earlier calls stay usable.
        docs.emplace_back(std::make_unique<pugi::xml_document>());
        std::vector<pugi::xml_node> result;
        // A missing park file ends here too, so a count of 0 stands for no file as well as for a
        // file without positions.
        if (!docs.back()->load_file((myThirdpartyFolder() / (icao + ".xml")).c_str()))
            return result;
        for (pugi::xml_node p : docs.back()->child("parkpositions").children("parkpos"))
            result.push_back(p);
        return result;
    }
    // The value is copied into the returned string before the local document goes. A missing file
    // or parameter gives an empty string, since pugixml answers with null nodes and attributes.
    std::string parameter(const std::string& icao, const std::string& name) {
        pugi::xml_document doc;
        doc.load_file((myThirdpartyFolder() / (icao + ".xml")).c_str());
        return doc.select_node(("/parameters/parameter[@name='" + name + "']").c_str())
            .node()
            .attribute("value")
            .value();
    }
    std::vector<std::unique_ptr<pugi::xml_document>> docs;
};

// Type, name code, heading and longitude keep the defaults of BglParking. The tests count on these
// giving a stand named g and the number, with heading 90.0 and no ramp.
BglParking parking(std::uint32_t number, float radius = 20, double lat = 52.3) {
    BglParking p;
    p.number = number;
    p.radius = radius;
    p.latitude = lat;
    return p;
}

// An identifier is a base 38 number, first character in the highest place, shifted left by five
// bits. Letters start at 12 for A, so E, H, A, M are 16, 19, 12, 24, which make 905868 before the
// shift.
TEST(BglCodes, IdentifiersPrefixesAndCoordinates) {
    bool valid = false;
    // digits 16, 19, 12, 24
    EXPECT_EQ(lf_decodeIdentifierOrRegionCode((((16u * 38 + 19) * 38 + 12) * 38 + 24) << 5, valid), "EHAM");
    EXPECT_TRUE(valid);
    // The text and the valid flag are separate answers: K1X and the code with a blank are still
    // decoded to their characters but flagged as not valid, so the text alone does not tell
    // whether it is an airport code.
    EXPECT_EQ(lf_decodeIdentifierOrRegionCode(bglPackIdent("K1X"), valid), "K1X");
    EXPECT_FALSE(valid);
    EXPECT_EQ(lf_decodeIdentifierOrRegionCode(bglPackIdent("E HA"), valid), "E HA");
    EXPECT_FALSE(valid);
    EXPECT_EQ(lf_decodeIdentifierOrRegionCode(37u << 5, valid), "");
    EXPECT_FALSE(valid);
    // The five bits below the shift take no part in the identifier: setting them all leaves text
    // and flag unchanged.
    EXPECT_EQ(lf_decodeIdentifierOrRegionCode(bglPackIdent("EG09") | 0x1F, valid), "EG09");
    EXPECT_TRUE(valid);

    // Codes from 12 to 37 are the letters A to Z, so 14 is C, two places after A. Codes 0 and 11
    // add nothing to the stand's number.
    const std::pair<std::uint32_t, const char*> prefixes[] = {{0, ""},   {1, "r"}, {3, "np"}, {5, "sep"}, {9, "nwp"},
                                                              {10, "g"}, {11, ""}, {12, "A"}, {14, "C"},  {37, "Z"}};
    for (const auto& [code, prefix] : prefixes)
        EXPECT_EQ(lf_parkingNamePrefix(code), prefix) << code;

    // Packing and unpacking must come back within a millionth of a degree, about 0.1 meters of
    // latitude. This shows that writer and reader agree with each other.
    for (const double lat : {-89.5, 0.0, 51.4706, 89.9})
        EXPECT_NEAR(lf_bglLatitude(bglPackLatitude(lat)), lat, 1e-6);
    for (const double lon : {-179.5, 0.0, 4.76, 179.9})
        EXPECT_NEAR(lf_bglLongitude(bglPackLongitude(lon)), lon, 1e-6);
    // A position close to 0/0 counts as unset, and a latitude word with all bits set falls outside
    // what is usable.
    EXPECT_FALSE(lf_isUsableBglPosition({0.0005, 0.01}));
    EXPECT_FALSE(lf_isUsableBglPosition({lf_bglLatitude(0xFFFFFFFF), 4}));
    EXPECT_TRUE(lf_isUsableBglPosition({52.3, 4.76}));
}

TEST_F(BglReaderTest, AirportWithParkingsAndHelipadsGivesAParkFile) {
    // Of the eight parking entries three become stands: 12, cargo 5 and number 7. Numbers 13 and
    // 14 sit exactly on the radius limits 1.0 and 200.0, which are excluded, while 1.1 and 199.9
    // pass. The others fall to their type, radius or position.
    BglParking cargo = parking(5, 30);
    cargo.type = 5;
    cargo.nameCode = 14;
    // Heading 0 comes out as 360.0, just like the 360 given to number 7 below.
    cargo.heading = 0;
    cargo.airlineCodes = {bglPackIdent("KLM"), bglPackIdent("DLH")};
    BglParking fuel = parking(9, 0.5);  // dropped type, small radius: logged
    fuel.type = 12;
    BglParking ga = parking(7, 199.9f);
    ga.nameCode = 0;
    ga.type = 14;
    ga.heading = 360;
    BglParking nowhere = parking(8);
    nowhere.latitude = 0.0001;
    nowhere.longitude = 0.001;
    BglParking vehicles = parking(3);
    vehicles.type = 13;
    airportNames["EHAM"] = "Schiphol";
    // The second helipad repeats the position of the first and is dropped in spite of its other
    // width. The third is still found after a record of another type, and the fourth comes after
    // the parking list and is not read. That leaves two. The altitude is in millimeters: -3353 /
    // 304.8 is -11 feet.
    const BglAirport airport{"EHAM",
                             {},
                             -3353,
                             {bglHelipadRecord({52.31, 4.77, 30}), bglHelipadRecord({52.31, 4.77, 40}),
                              bglRawRecord(0x0011, 12), bglHelipadRecord({52.32, 4.78, 20}),
                              bglParkingRecord({parking(12, 1.1f), parking(13, 1.0f), parking(14, 200.0f), cargo, fuel,
                                                ga, nowhere, vehicles}),
                              bglHelipadRecord({52.33, 4.79, 10})},
                             {}};
    scan(bglAirportFile({airport}));

    const auto stands = parkpos("EHAM");
    std::vector<std::string> ids;
    for (const auto& p : stands)
        ids.push_back(p.attribute("id").value());
    // The ids stand in the order of their character codes, digits before capitals before small
    // letters. The indexes into stands below depend on this order.
    EXPECT_EQ(ids, (std::vector<std::string>{"7", "C5", "g12", "helipad1", "helipad2"}));
    EXPECT_EQ(parameter("EHAM", "altitude"), "-11");
    EXPECT_EQ(parameter("EHAM", "airport_name"), "Schiphol");
    EXPECT_EQ(parameter("EHAM", "publisher"), "unknown");
    EXPECT_EQ(parameter("EHAM", "BGLpath"), (folder.path() / "Community/pkg/scenery/airport.bgl").string());
    EXPECT_STREQ(stands[0].attribute("heading").value(), "360.0");
    EXPECT_STREQ(stands[0].attribute("ramp").value(), "true");
    EXPECT_STREQ(stands[1].attribute("heading").value(), "360.0");
    EXPECT_STREQ(stands[1].attribute("cargo").value(), "true");
    EXPECT_STREQ(stands[2].attribute("heading").value(), "90.0");
    EXPECT_STREQ(stands[2].attribute("radius").value(), "1.1");
    EXPECT_STREQ(stands[2].attribute("ramp").value(), "false");
    // A helipad record carries a width, the park file a radius: 30 becomes 15.0.
    EXPECT_STREQ(stands[3].attribute("radius").value(), "15.0");
    EXPECT_STREQ(stands[3].attribute("heli").value(), "true");
    EXPECT_STREQ(stands[3].attribute("latitude").value(), "52.310000");
    EXPECT_TRUE(scanLogHas("double helipad Schiphol (skipped) 52.310000,4.770000"));
    EXPECT_TRUE(scanLogHas("skipped position with radius 1.0 meters, in "));
    EXPECT_TRUE(scanLogHas("skipped position with radius 200.0 meters"));
    EXPECT_TRUE(scanLogHas("skipped position with radius 0.5 meters"));
    // Stand 8 was placed near 0/0 on purpose; the line gives the position as it was read, with six
    // decimals.
    EXPECT_TRUE(scanLogHas("lat/lon: 0.000100,0.001000, incorrect (skipped) "));
    EXPECT_TRUE(scanLogHas("Generated EHAM.xml: 5 positions, of which 2 helipads"));
    EXPECT_TRUE(airportsLinkedFlag.load());
}

// The table of names grows past its room, and a name is claimed once, reserved room or not.
TEST(StandNameSetTest, ClaimsEachNameOnceWhileGrowing) {
    // With 0 and 10 reserved the 2,000 names exceed the room asked for, with 3,000 they fit, so
    // both ways of filling the table are covered.
    for (const std::size_t reserved : {std::size_t{0}, std::size_t{10}, std::size_t{3000}}) {
        StandNameSet names;
        names.reserve(reserved);
        // The first round claims each name and gets true. The second offers the same names again
        // and must get false, also for those claimed before the table grew.
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 2000; ++i)
                EXPECT_EQ(names.insert("g" + std::to_string(i)), round == 0) << i;
        EXPECT_TRUE(names.insert(""));
        EXPECT_FALSE(names.insert(""));
        // Refused names do not count: 2,000 from the loops and the one added after them.
        EXPECT_EQ(names.size(), 2001u);
    }
}

TEST_F(BglReaderTest, AltitudesOutsideTheRangeAreZero) {
    // Altitudes are given in millimeters. 73,833 / 304.8 is 242.2 and is written as 242. The other
    // two would be about 10,171 and -23 feet; they are out of range and become 0 instead of being
    // cut to the nearest limit.
    const std::pair<std::int32_t, const char*> cases[] = {{3'100'000, "0"}, {-7'000, "0"}, {73'833, "242"}};
    for (const auto& [mm, feet] : cases) {
        // Each scan replaces the EHAM.xml of the one before, so the value read next belongs to
        // this case.
        scan(bglAirportFile({{"EHAM", {}, mm, {bglParkingRecord({parking(1)})}, {}}}));
        EXPECT_EQ(parameter("EHAM", "altitude"), feet) << mm;
    }
    EXPECT_TRUE(scanLogHas("Generated EHAM.xml: 1 position"));
}

TEST_F(BglReaderTest, DuplicateNamesGoByRadiusAndASeventhIsDropped) {
    std::vector<BglParking> list = {parking(1, 10), parking(1, 20), parking(1, 15), parking(3, 5), parking(3, 8)};
    // Name code 1 is the prefix r, so these two compete for r3 and not for a name starting with g.
    list[3].nameCode = list[4].nameCode = 1;
    // Six places of number 5 with radii 10 to 15, added smallest first. The largest gets the plain
    // name g5 and the others the letters a to e by falling radius, so the order in the file does
    // not decide.
    for (int i = 0; i < 6; ++i)
        list.push_back(parking(5, static_cast<float>(10 + i)));
    scan(bglAirportFile({{"EHAM", {}, 0, {bglParkingRecord(list)}, {}}}));
    // Keyed by id, so the comparison does not depend on the order of the positions in the park
    // file.
    std::map<std::string, std::string> radius;
    for (const auto& p : parkpos("EHAM"))
        radius[p.attribute("id").value()] = p.attribute("radius").value();
    const std::map<std::string, std::string> expected = {
        {"g1", "20.0"},  {"g1a", "15.0"}, {"g1b", "10.0"}, {"r3", "8.0"},   {"r3a", "5.0"},  {"g5", "15.0"},
        {"g5a", "14.0"}, {"g5b", "13.0"}, {"g5c", "12.0"}, {"g5d", "11.0"}, {"g5e", "10.0"},
    };
    EXPECT_EQ(radius, expected);

    // Nine places now share g5. Seven of them are expected, from g5 with 40 down to g5f with 10,
    // so the two widest, 50 and 60, are the ones left out. With three of number 1 and two of r3
    // that makes 12.
    list.push_back(parking(5, 40));
    list.push_back(parking(5, 50));
    list.push_back(parking(5, 60));
    scan(bglAirportFile({{"EHAM", {}, 0, {bglParkingRecord(list)}, {}}}));
    EXPECT_TRUE(scanLogHas("===> Warning more then 6 the same ids g5, in "));
    // The map still holds the first scan's radii; without clearing, an id no longer written would
    // stay and be counted.
    radius.clear();
    for (const auto& p : parkpos("EHAM"))
        radius[p.attribute("id").value()] = p.attribute("radius").value();
    EXPECT_EQ(radius.size(), 12u);
    EXPECT_EQ(radius["g5"], "40.0");
    EXPECT_EQ(radius["g5f"], "10.0");
}

// For EHAM the second list and the helipad after the first list are ignored, which leaves g1
// alone. EGLL has no parking list, and its helipad on its own is enough for a park file.
TEST_F(BglReaderTest, OnlyTheFirstParkingListAndHelipadsBeforeItAreRead) {
    scan(bglAirportFile(
        {{"EHAM", {}, 0, {bglParkingRecord({parking(1)}), bglParkingRecord({parking(2)}), bglHelipadRecord({})}, {}},
         {"EGLL", {}, 0, {bglHelipadRecord({}), bglRawRecord(0x0011, 2)}, {}}}));
    ASSERT_EQ(parkpos("EHAM").size(), 1u);
    EXPECT_STREQ(parkpos("EHAM")[0].attribute("id").value(), "g1");
    ASSERT_EQ(parkpos("EGLL").size(), 1u);
    EXPECT_STREQ(parkpos("EGLL")[0].attribute("id").value(), "helipad1");
}

// None of these files may raise an error: what the reader does not take is passed over and simply
// gives no park file. The header is 0x38, or 56 bytes, so the file of 14 words ends right behind
// it.
TEST_F(BglReaderTest, SectionsHeadersAndInvalidCodes) {
    const BglAirport eham{"EHAM", {}, 0, {bglParkingRecord({parking(1)})}, {}};
    struct Case {
        const char* what;
        std::string bytes;
        bool generated;
    } cases[] = {
        {"20-byte subsection headers", bglFileOf({bglSection(3, 0x10000, {bglAirportRecord(eham)})}), false},
        {"16-byte subsection headers", bglFileOf({bglSection(3, 0x2, {bglAirportRecord(eham)})}), true},
        {"other section type", bglFileOf({bglSection(4, 0, {bglAirportRecord(eham)})}), false},
        {"header size not 0x38", bglFileOf({bglSection(3, 0, {bglAirportRecord(eham)})}, 0x40), false},
        {"three-letter code", bglAirportFile({{"EHA", {}, 0, {bglParkingRecord({parking(1)})}, {}}}), false},
        {"14 words", bglFileOf({}).substr(0, 56), false},
        {"no sections", bglFileOf({}) + std::string(4, '\0'), false},
        {"second airport section walks again",
         bglFileOf({bglSection(4, 0, {bglRawRecord(0x11, 8)}), bglSection(3, 0, {bglAirportRecord(eham)})}), true},
    };
    for (const Case& c : cases) {
        // The cases share one airport code, so a park file left by a case that generates one would
        // spoil the check of the next.
        fs::remove(myThirdpartyFolder() / "EHAM.xml");
        EXPECT_NO_THROW(scan(c.bytes)) << c.what;
        EXPECT_EQ(fs::exists(myThirdpartyFolder() / "EHAM.xml"), c.generated) << c.what;
    }
}

TEST_F(BglReaderTest, UnreadableAirportRecordEndsTheFileWhile2024) {
    const BglAirport eham{"EHAM", {}, 0, {bglParkingRecord({parking(1)})}, {}};
    // The record of type 0x0113 stands before the readable one, so whether EHAM.xml appears tells
    // if the walk went on past it.
    const std::string bytes = bglFileOf({bglSection(3, 0, {bglRawRecord(0x0113, 16), bglAirportRecord(eham)})});
    MSFS_2020.value = false;
    const fs::path path = scan(bytes);
    EXPECT_TRUE(scanLogHas("==> Not recognised airport " + path.string()));
    EXPECT_FALSE(fs::exists(myThirdpartyFolder() / "EHAM.xml"));
    // The same bytes again with the other setting: the record is now passed over without a line
    // and EHAM is read. This run has to come second, since the first one checks that no park file
    // exists. The log is cleared because the next check wants the line absent.
    MSFS_2020.value = true;
    gf_clearScanLog();
    scan(bytes);
    EXPECT_FALSE(scanLogHas("Not recognised airport"));
    EXPECT_TRUE(fs::exists(myThirdpartyFolder() / "EHAM.xml"));
}

// The reader raises std::out_of_range when an offset or count leads beyond the bytes of the file.
// The scan's task turns that into a SceneryFileError, which carries the path for the log.
TEST_F(BglReaderTest, FilesPointingOutsideThemselvesRaiseAndAreLogged) {
    const BglAirport eham{"EHAM", {}, 0, {bglParkingRecord({parking(1)})}, {}};
    const std::string good = bglAirportFile({eham});
    // The list claims three parkings but holds one, so reading the second would run past the end.
    std::string cutParkings = bglAirportFile({{"EHAM", {}, 0, {bglParkingRecord({parking(1)}, 3)}, {}}});
    const std::string longParkings =
        bglAirportFile({{"EHAM", {}, 0, {bglParkingRecord(std::vector<BglParking>(5000, parking(1)))}, {}}});
    // what the file produced before its fault stays
    struct Case {
        const char* what;
        std::string bytes;
        // The expected answer of lf_hasAirportSection. It is true also for files whose fault lies
        // behind the section table, as the pre-test does not look further than that table.
        bool preTest;
        // Whether EHAM.xml exists after the error. The first case has a complete airport section
        // before the bad one, and its park file must not be lost.
        bool generated;
    } cases[] = {
        {"second airport section pointing past the end",
         bglFileOf({bglSection(3, 0, {bglAirportRecord(eham)}), bglSection(3, 0, {}, 0x7FFFFFF0)}), true, true},
        {"section table past the end", bglFileOf({}, {}, 3) + std::string(4, '\0'), false, false},
        {"subsection offset past the end", bglFileOf({bglSection(3, 0, {bglAirportRecord(eham)}, 0x7FFFFFF0)}), true,
         false},
        {"record header cut", good.substr(0, good.size() - bglAirportRecord(eham).size() + 4), true, false},
        {"parking count past the end", cutParkings, true, false},
        {"four bytes", std::string(4, '\x38'), false, false},
        {"parking list cut 200 KB into the file", longParkings.substr(0, 200 * 1024), true, false},
    };
    for (const Case& c : cases) {
        fs::remove(myThirdpartyFolder() / "EHAM.xml");
        const fs::path path = folder.write(fs::path("bad") / "x.bgl", c.bytes);
        // The inner function is called directly here, so the plain exception is seen and not the
        // one naming the file.
        EXPECT_THROW(lf_toParkingPositions(path), std::out_of_range) << c.what;
        EXPECT_EQ(lf_hasAirportSection(path), c.preTest) << c.what;
        EXPECT_EQ(fs::exists(myThirdpartyFolder() / "EHAM.xml"), c.generated) << c.what;
        // the scan's task names the file in its error
        if (c.preTest) {
            try {
                lf_scanSceneryFile(path);
                // Reached only when nothing was raised. An exception of another type is not caught
                // below and fails the test as well.
                ADD_FAILURE() << c.what;
            } catch (const SceneryFileError& e) {
                EXPECT_EQ(e.path(), path.string()) << c.what;
                lf_logUnreadSceneryFile(e);
            }
        }
    }
    // The cases all use the name bad/x.bgl, so one look after the loop is enough. The second text
    // stops at the word number, which differs with the fault.
    EXPECT_TRUE(logHas("===> Exception in lf_toParkingPositions: " + (folder.path() / "bad/x.bgl").string()));
    EXPECT_TRUE(scanLogHas("===> scenery file " + (folder.path() / "bad/x.bgl").string() +
                           " read up to a fault, the rest skipped: it points past its end (word "));
}

// A header claiming more sections than a scenery file holds: the file is skipped with its line,
// its table never read. Without the limit, 100,000,000 sections in a sparse 4 GB file had the
// pre-test read 2 GB into memory.
TEST_F(BglReaderTest, SectionCountsBeyondTheLimitSkipTheFile) {
    const std::string eham = bglAirportRecord({"EHAM", {}, 0, {bglParkingRecord({parking(1)})}, {}});
    // bglMaxSections sections, the airport last: read; one more: skipped
    std::vector<BglSection> full(bglMaxSections - 1, bglSection(101, 0, {bglRawRecord(0x11, 8)}));
    full.push_back(bglSection(3, 0, {eham}));
    // One more section goes in at the front, so the airport stays last and the count is the single
    // difference between the two files.
    std::vector<BglSection> over = full;
    over.insert(over.begin(), bglSection(101, 0, {bglRawRecord(0x11, 8)}));
    // Only the header claims this count; the file itself holds one section.
    const std::string claimsMany = bglFileOf({bglSection(3, 0, {eham})}, {}, 100'000'000);
    struct Case {
        const char* what;
        std::string bytes;
        // 0 leaves the file as written. Otherwise it is extended by resize_file, so that the
        // claimed table of 100,000,000 entries, 2 GB at 20 bytes each, would lie within the file's
        // length.
        std::uint64_t sparseSize;  // the file made this long with a hole
        bool read;
        std::uint64_t claimed;
    } cases[] = {
        {"as many sections as a file holds", bglFileOf(full), 0, true, 0},
        {"one more", bglFileOf(over), 0, false, bglMaxSections + 1},
        {"100,000,000 in a sparse 4 GB file", claimsMany, std::uint64_t{4} << 30, false, 100'000'000},
        {"2^32 - 1", bglFileOf({bglSection(3, 0, {eham})}, {}, 0xFFFFFFFF), 0, false, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        gf_clearScanLog();
        fs::remove(myThirdpartyFolder() / "EHAM.xml");
        const fs::path path = folder.write(fs::path("Community/pkg/scenery/many.bgl"), c.bytes);
        if (c.sparseSize != 0)
            fs::resize_file(path, c.sparseSize);
        EXPECT_EQ(lf_hasAirportSection(path), c.read) << c.what;
        // Both ways into the reader must apply the limit themselves, and neither may raise an
        // error for it.
        for (const auto task : {&lf_scanSceneryFile, &lf_toParkingPositions}) {
            // Cleared for each task, so that the line found below was written by this call and not
            // by the pre-test or the other task.
            gf_clearScanLog();
            EXPECT_NO_THROW(task(path)) << c.what;
            EXPECT_EQ(fs::exists(myThirdpartyFolder() / "EHAM.xml"), c.read) << c.what;
            // The limit is spelled out as 4096 here while the cases are built from bglMaxSections,
            // so the two have to stay the same number.
            const std::string skipped = fmt::format(
                "===> scenery file {} skipped: its header claims {} sections, more than a scenery file holds (4096 "
                "at most)",
                path.string(), c.claimed);
            EXPECT_EQ(scanLogHas(skipped), !c.read) << c.what;
        }
    }
}

TEST_F(BglReaderTest, NegativeRecordSizeEndsTheWalkAndNonFiniteValuesAreSkipped) {
    // A NaN fails every comparison, so a plain range check may let it through. The stand must be
    // skipped by name, while its neighbour g1 in the same list is kept.
    BglParking nanHeading = parking(2);
    nanHeading.heading = std::numeric_limits<float>::quiet_NaN();
    const std::string bytes =
        bglAirportFile({{"EHAM",
                         {},
                         0,
                         {bglHelipadRecord({52.3, 4.7, std::numeric_limits<float>::infinity()}),
                          bglHelipadRecord({52.4, 4.7, 0}), bglParkingRecord({parking(1), nanHeading})},
                         {}},
                        {"EGLL", {}, 0, {bglParkingRecord({parking(1)})}, -8}});
    scan(bytes);
    ASSERT_EQ(parkpos("EHAM").size(), 1u);
    EXPECT_TRUE(scanLogHas("skipped position g2 with heading nan"));
    EXPECT_TRUE(scanLogHas("helipad with width inf (skipped)"));
    EXPECT_TRUE(scanLogHas("helipad with width 0 (skipped)"));
    // EGLL's record gives its size as -8. Stepping on by such a size would lead backwards, so the
    // walk ends there without a park file, and EHAM, read before it, stays.
    EXPECT_TRUE(parkpos("EGLL").empty());
}

// The pre-test answers from the table's section types alone: b.bgl passes although its section
// points far past the end. The last written file is cut at 76 bytes, the header's 56 and one entry
// of 20, so its table ends exactly where the file does.
TEST_F(BglReaderTest, PreTestReadsOnlyTheSectionTable) {
    const std::string bytes = bglAirportFile({{"EHAM", {}, 0, {}, {}}});
    EXPECT_TRUE(lf_hasAirportSection(folder.write("a.bgl", bytes)));
    EXPECT_TRUE(lf_hasAirportSection(folder.write("b.bgl", bglFileOf({bglSection(3, 0x10000, {}, 0x7FFFFFFF)}))));
    EXPECT_FALSE(lf_hasAirportSection(folder.write("c.bgl", bglFileOf({bglSection(8, 0, {})}))));
    EXPECT_FALSE(lf_hasAirportSection(folder.write("d.bgl", bglFileOf({}) + "xxxx")));
    EXPECT_FALSE(lf_hasAirportSection(folder.write("e.bgl", bytes.substr(0, 14))));
    // the table must end before the end of the file
    EXPECT_FALSE(lf_hasAirportSection(folder.write("f.bgl", bglFileOf({bglSection(3, 0, {}, 0)}).substr(0, 76))));
    // A file that cannot be opened is answered with false and not with an exception.
    EXPECT_FALSE(lf_hasAirportSection(folder.path() / "missing.bgl"));
}

// The scan's task reads a file's first bytes once for the pre-test and more only for an airport,
// as far as the parsing goes: files larger than that first read, section tables reaching past it
// or past the end, records far into the file.
TEST_F(BglReaderTest, ScanTaskPreTestsAndReadsOnAsFarAsTheParsingGoes) {
    std::vector<BglParking> many;
    for (std::uint32_t n = 1; n <= 120; ++n)
        many.push_back(parking(n, 20, 52.3 + n * 1e-4));
    const BglAirport eham{"EHAM", {}, 0, {bglParkingRecord(many)}, {}};
    std::vector<BglParking> thousand;
    for (std::uint32_t n = 1; n <= 1000; ++n)
        thousand.push_back(parking(n, 20, 52.3 + n * 1e-4));
    // With 150 entries ahead of it, the airport's own entry starts at byte 56 + 20 * 150 = 3056.
    // The cut case below keeps 2,856 bytes, so the file ends before the table does.
    std::vector<BglSection> longTable(150, bglSection(101, 0, {bglRawRecord(0x11, 8)}));
    longTable.push_back(bglSection(3, 0, {bglAirportRecord(eham)}));
    const std::string tableFile = bglFileOf(longTable);
    struct Case {
        const char* what;
        std::string bytes;
        // The positions expected in EHAM.xml. 0 means that no such file was generated, and in
        // these cases also that the pre-test says no.
        std::size_t stands;
    } cases[] = {
        {"airport file larger than the first read", bglAirportFile({eham}), 120},
        {"airport section after 150 others", tableFile, 120},
        {"the same cut inside its section table", tableFile.substr(0, 56 + 20 * 140), 0},
        // read on in pieces as far as the parsing goes
        {"parkings behind 300 KB of other records",
         bglAirportFile({{"EHAM", {}, 0, {bglRawRecord(0xD4, 300 * 1024), bglParkingRecord(many)}, {}}}), 120},
        {"a second airport 1 MB into the file",
         bglAirportFile({{"EGLL", {}, 0, {bglParkingRecord({parking(1)}), bglRawRecord(0xD3, 1024 * 1024)}, {}}, eham}),
         120},
        {"a second airport of 1,000 stands 1 MB into the file",
         bglAirportFile({{"EGLL", {}, 0, {bglParkingRecord({parking(1)}), bglRawRecord(0xD3, 1024 * 1024)}, {}},
                         {"EHAM", {}, 0, {bglRawRecord(0xD4, 10'000), bglParkingRecord(thousand)}, {}}}),
         1000},
        {"no airport section", bglFileOf({bglSection(101, 0, {bglRawRecord(0x11, 4096)})}), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        fs::remove(myThirdpartyFolder() / "EHAM.xml");
        const fs::path path = folder.write(fs::path("Community/pkg/scenery/t.bgl"), c.bytes);
        EXPECT_NO_THROW(lf_scanSceneryFile(path)) << c.what;
        EXPECT_EQ(parkpos("EHAM").size(), c.stands) << c.what;
        EXPECT_EQ(lf_hasAirportSection(path), c.stands > 0) << c.what;
    }
    // Guards the first case: should the records shrink to 4,096 bytes or less, it would no longer
    // be a file larger than the first read.
    EXPECT_GT(bglAirportFile({eham}).size(), 4096u);
    EXPECT_NO_THROW(lf_scanSceneryFile(folder.path() / "missing.bgl"));
}

TEST_F(BglReaderTest, RealAddonAirportGivesWhatItsReadmeStates) {
    const fs::path package = dvtn_test::sourceDir() / "tests/data/addon_airports/benjwri-egtk";
    // The relative path leads into the test's folder because that is the current directory. The
    // same place is addressed below through folder.path(), giving the reader a full path.
    fs::create_directories("Community");
    fs::copy(package, "Community/benjwri-egtk", fs::copy_options::recursive);
    const fs::path scenery = folder.path() / "Community/benjwri-egtk/scenery";
    // The file names mislead in this package: AIRPORT.BGL has no airport section, and the stands
    // are in polygon.bgl.
    EXPECT_FALSE(lf_hasAirportSection(scenery / "AIRPORT.BGL"));
    ASSERT_TRUE(lf_hasAirportSection(scenery / "polygon.bgl"));
    lf_toParkingPositions(scenery / "AIRPORT.BGL");
    // Has to be checked before the next read, which writes its own lines into the log.
    EXPECT_TRUE(gf_scanLogLines().empty());
    lf_toParkingPositions(scenery / "polygon.bgl");
    EXPECT_EQ(parameter("EGTK", "altitude"), "242");
    EXPECT_EQ(parameter("EGTK", "creator"), "Benjwri");
    EXPECT_EQ(parameter("EGTK", "publisher"), "unknown");
    const auto stands = parkpos("EGTK");
    std::size_t helipads = 0;
    for (const auto& p : stands)
        helipads += p.attribute("heli").as_bool();
    EXPECT_EQ(helipads, 0u);
    // Of its 89 parking entries 8 are vehicle places and one a fuel place, which are not stands.
    EXPECT_EQ(stands.size(), 80u);
    EXPECT_TRUE(scanLogHas("Generated EGTK.xml: 80 positions"));
}

}  // namespace
