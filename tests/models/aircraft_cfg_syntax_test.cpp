// aircraft.cfg key lines, [fltsim.N] headers and numbering, and the aircraft type of a file.
#include <gtest/gtest.h>

#include "livery_scan_test_support.h"

namespace dvtn_test {
namespace {

using namespace zeb;

// Each parser gets one raw line, tells by its return value whether it took the line, and writes
// the value through its second argument.
TEST(AircraftCfgKeys, ValuesOfKeyLines) {
    struct Case {
        std::string line;
        // True does not prove that a value was written: a title with an opening quote but no
        // closing one is accepted, yet the target stays <unset>.
        bool isTitle;
        std::string title;
    };
    // Letter case and the blanks or tabs around key and value do not matter. A bare value keeps
    // its "; old" part, and a carriage return inside the value makes the line fail.
    const Case cases[] = {
        {"  TITLE =  \"Airbus A320 Lufthansa\"   ", true, "Airbus A320 Lufthansa"},
        {"title=Airbus A320 ; old", true, "Airbus A320 ; old"},
        {"title=\"Airbus A320", true, "<unset>"},
        {"title=   ", false, "<unset>"},
        {"title", false, "<unset>"},
        {"titles=x", false, "<unset>"},
        {"title=a\rb", false, "<unset>"},
        {"\ttitle\t=\tx\t", true, "x"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that a title left by the case before cannot hide a missing
        // write.
        std::string title = "<unset>";
        EXPECT_EQ(lf_parseTitle(c.line, title), c.isTitle) << c.line;
        EXPECT_EQ(title, c.title) << c.line;
    }
    std::string value;
    EXPECT_FALSE(lf_parseAtcId("atc_id=D-AB", value));
    EXPECT_TRUE(lf_parseAtcId("atc_id=\"D-ABCD\"", value));
    EXPECT_EQ(value, "D-ABCD");
    // The placeholder is compared before the code is upper-cased: ZZZZ becomes ZZZ, while zzzz
    // comes out as ZZZZ.
    const std::pair<std::string, std::string> airlines[] = {{"icao_airline=\"\"", "ZZZ"},
                                                            {"icao_airline=ZZZZ", "ZZZ"},
                                                            {"icao_airline=zzzz", "ZZZZ"},
                                                            {"icao_airline = dlh", "DLH"}};
    for (const auto& [line, airline] : airlines) {
        ASSERT_TRUE(lf_parseIcaoAirline(line, value)) << line;
        EXPECT_EQ(value, airline) << line;
    }
    // Blanks alone are not the same as an empty quoted code: the call fails and the caller's
    // earlier value stays.
    value = "kept";
    EXPECT_FALSE(lf_parseIcaoAirline("icao_airline=   ", value));
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(lf_typeDesignator("icao_type_designator=b738max"), "B738");
    EXPECT_EQ(lf_typeDesignator("icao_type_designator=\"a20n\" // c"), "A20N");
    // The folder name is matched in its exact letter case, quoted or not, so asobo_a320_neo gives
    // an empty text.
    EXPECT_EQ(lf_baseContainerModel("base_container=..\\Asobo_A320_NEO"), "A20N");
    EXPECT_EQ(lf_baseContainerModel("base_container=\"..\\Asobo_A320_NEO\""), "A20N");
    EXPECT_EQ(lf_baseContainerModel("base_container=..\\asobo_a320_neo"), "");
    EXPECT_THROW(lf_baseContainerModel("base_container=\"..\""), std::out_of_range);
    // The key is found behind a comment mark too, but not in upper case, unlike the title key.
    EXPECT_TRUE(lf_hasAtcIdKey("// atc_id=x"));
    EXPECT_FALSE(lf_hasAtcIdKey("ATC_ID=x"));
    // A key line of any length is read in one pass.
    const std::string longLine = "title=" + std::string(100000, 'x');
    EXPECT_TRUE(lf_parseTitle(longLine, value));
    EXPECT_EQ(value.size(), 100000u);
}

// There are three outcomes: the number as text, "10000" for some headers whose number cannot be
// read, and an empty text for lines not taken as a numbered section.
TEST(AircraftCfgKeys, SectionHeaders) {
    const std::pair<std::string, std::string> cases[] = {
        {"[FLTSIM.3]", "3"},        {"  [fltsim.12]  ", "12"}, {"[fltsim.3] // old", "10000"},
        {" //[fltsim.3]", "10000"}, {"//[fltsim.3]", ""},      {"[Fltsim.3 ]", ""},
        {"[General]", ""},          {"[fltsim.]", "10000"},    {"x", ""},
    };
    for (const auto& [line, number] : cases)
        EXPECT_EQ(lf_fltsimNumber(line), number) << line;
}

TEST_F(LiveryScanTest, NumberingOfSections) {
    struct Case {
        std::vector<std::string> headers;
        bool usable;
        std::string report;
    };
    // The order in the file is free, but the sorted numbers must run 0, 1, 2 and so on. With 0, 0,
    // 1 the second place holds 0 instead of 1, so .x=0 is reported.
    const Case cases[] = {
        {{"[fltsim.1]", "[fltsim.0]", "[fltsim.2]"}, true, ""},
        {{"[fltsim.0]", "[fltsim.2]"}, false, "non-consecutive [fltsim.x] numbers at .x=2"},
        {{"[fltsim.1]", "[fltsim.2]"}, false, "non-consecutive [fltsim.x] numbers at .x=1"},
        {{"[fltsim.0]", "[fltsim.0]", "[fltsim.1]"}, false, "non-consecutive [fltsim.x] numbers at .x=0"},
        {{"[fltsim.0]", "[fltsim.1]", "[fltsim.x]"}, false, "a [fltsim.] section without a number"},
        {{"[fltsim.99999999999]"}, false, ""},
    };
    for (const Case& c : cases) {
        gf_resetLiveryScanState();
        EXPECT_EQ(lf_checkFltsimNumbering(c.headers, "a/aircraft.cfg"), c.usable);
        if (c.report.empty())
            EXPECT_TRUE(invalidCfgReport.lines.empty());
        else
            EXPECT_EQ(invalidCfgReport.lines, std::vector<std::string>{"a/aircraft.cfg contains " + c.report});
    }
    EXPECT_TRUE(logHas("===> fltsim num [fltsim.99999999999] incorrect"));
    gf_resetLiveryScanState();
    // A file without numbered sections passes the check and is listed in a report of its own.
    EXPECT_TRUE(lf_checkFltsimNumbering({"[General]", "title=x"}, "b/aircraft.cfg"));
    EXPECT_EQ(noFltsimReport.lines, std::vector<std::string>{"b/aircraft.cfg"});
}

TEST_F(LiveryScanTest, TypeOfFile) {
    modelFixes = {{"B38M", "B738"}};
    struct Case {
        std::vector<std::string> lines;
        std::string path;
        std::string type;
    };
    // The designator in [General] wins over the one in [fltsim.0], and an unknown container does
    // not stop the search at the next line.
    const Case cases[] = {
        {{"[General]", "icao_type_designator=\"a320\"", "[fltsim.0]", "icao_type_designator=B738"},
         "p/aircraft.cfg",
         "A320"},
        {{"base_container=..\\Unknown", "base_container=..\\Asobo_C172sp_classic"}, "p/aircraft.cfg", "C172"},
        {{"icao_type_designator=B38M"}, "p/aircraft.cfg", "B738"},
        {{"icao_type_designator=XXXXX"}, "p/aircraft.cfg", ""},
        {{"base_container=..\\asobo_a320_neo"}, "p/aircraft.cfg", ""},
        {{"base_container=..\\asobo_a320_neo"}, "pmdg-aircraft-737/aircraft.cfg", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lf_modelOfCfg(c.path, c.lines), c.type);
    // The reports are not reset between the cases, so comparing whole lists also proves that the
    // other cases added nothing.
    EXPECT_EQ(modelFixReport.lines,
              std::vector<std::string>{"Model fix: B38M found in p/aircraft.cfg changed into B738"});
    EXPECT_EQ(invalidModelReport.lines, std::vector<std::string>{"XXXX             in p/aircraft.cfg"});
    // Two cases have the same unusable container line, but the one under pmdg-aircraft-737 gets no
    // report line.
    EXPECT_EQ(invalidCfgReport.lines,
              std::vector<std::string>{"Line icao_type_designator= is missing in [General] section of p/aircraft.cfg"});
    // The type comes from the folder name, B738WLfa giving B738, but only below an IVAO package
    // folder. Either slash works.
    EXPECT_EQ(lf_ivaoFolderModel("C:\\x\\IVAO_MTL\\SimObjects\\Airplanes\\IVAO_B738WLfa\\aircraft.cfg"), "B738");
    EXPECT_EQ(lf_ivaoFolderModel("/x/ivao_x-csl/SimObjects/Airplanes/IVAO_A320/aircraft.cfg"), "A320");
    EXPECT_EQ(lf_ivaoFolderModel("/x/Other/SimObjects/Airplanes/IVAO_A320/aircraft.cfg"), "");
    EXPECT_EQ(invalidModelReport.lines.back(),
              "                 in /x/Other/SimObjects/Airplanes/IVAO_A320/aircraft.cfg");
}

}  // namespace
}  // namespace dvtn_test
