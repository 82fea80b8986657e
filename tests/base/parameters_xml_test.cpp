// parameters.xml: the file of defaults, reading hand-edited values, completing a file, library
// folders, unparsable files, the version check and concurrent saves.
#include "base/parameters_xml.h"

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/util/geodesy.h"
#include "support/settings_fixture.h"

namespace {

using dvtn_test::ParamElement;
using dvtn_test::SettingsTest;
using namespace zeb;

// The file a first start writes, in its order, with every default.
const std::vector<ParamElement> defaultFile = {
    {"RANDOM", "true", true},
    {"AEROWINX", "false", true},
    {"MSFS_2020", "true", true},
    {"CALLSIGN_OBJECTIDS", "false", true},
    {"COLLISION_USER_AIR", "true", true},
    {"COLLISION_USER_GND", "true", true},
    {"COLLISION_LIVE_PARKED_GND", "false", true},
    {"SUPPRESS_STUB", "true", true},
    {"LOG", "true", true},
    {"ALWAYS_ON_TOP", "false", true},
    {"SCAN_LIVERIES", "true", true},
    {"LIG_AUTOMATIC", "true", true},
    {"LIG_PRIORITIZE", "false", true},
    {"SCAN_AIRPORTS", "true", true},
    {"LIGHT_AIRCRAFT", "true", true},
    {"HELICOPTERS", "true", true},
    {"HIGH_PERF_AIRCRAFT", "true", true},
    {"NAV_LIGHTS_WHILE_PARKED", "true", true},
    {"AUTO_RANGE", "true", true},
    {"LEARN_SOFT", "true", true},
    {"STRAIGHT_PBS_ONLY", "false", true},
    {"PARK_SOFT", "true", true},
    {"PARK_FAKE", "false", true},
    {"WEEK", "false", true},
    {"INITIAL_LOAD_ONLY", "false", true},
    {"GUID_CHANGES", "true", true},
    {"CUSTOM_PARKING_PERCENTAGE", "-1", true},
    {"MAIN_WINDOW_X", "400", true},
    {"MAIN_WINDOW_Y", "20", true},
    {"LAST_EPOCH_TIME", "0", true},
    {"HOLDING_THRESHOLD_METERS", "250", true},
    {"MAX_HOLDING_MINUTES", "20", true},
    {"MATCHING_DEPTH", "4", true},
    {"LATERAL_RANGE", "40", true},
    {"MAX_FIT", "47", true},
    {"AUTO_RANGE_ABOVE_HEIGHT", "49000", true},
    {"MAX_LIVE", "-1", true},
    {"AIRPORT_RANGE", "20", true},
    {"AIRPORT_HEIGHT", "18000", true},
    {"CUSTOM_MAX_PARK", "-1", true},
    {"AI_PACKAGE_ORDER", "1", true},
    {"PROGRAM_VERSION", "10.9.8", true},
    {"MSFS_INSTALL_PATH", "", true},
    {"SUPPORT_EMAIL", "", true},
    {"PORT_NUMBER", "10747", true},
    {"PROGRAM_INSTALL_PATH", "", true},
    {"MYPARVOLAN24_VERSION", "", true},
    {"MSFS_2024_INSTALL_PATH", "", true},
    {"DESTINATION", "", true},
    {"DOWNLOAD_SERVER", "https://downloads.dorvantine.invalid/downloads/", true},
    {"BLOCK_CALLSIGN", "", true},
};

// With no file, the load writes the whole list and logs each default between two banners. The
// order is part of the check, both in the file and in the log.
TEST_F(SettingsTest, FreshStartWritesEveryDefaultInOrderBetweenBanners) {
    gf_readParameters();
    EXPECT_EQ(elements(), defaultFile);

    const std::string log = logText();
    // The banners carry their own line end: an empty line before the first, after the second.
    // Log.txt is written in text mode, so that line end is CR LF too.
    const std::string open = "\r\n\r\n" + std::string(34, '*') + " parameters " + std::string(34, '*') + "\r\n";
    const std::string close = "\r\n" + std::string(80, '*') + "\r\n\r\n";
    const auto from = log.find(open);
    const auto to = log.find(close);
    ASSERT_NE(from, std::string::npos) << log;
    ASSERT_NE(to, std::string::npos) << log;
    // The block ends before the closing banner, so the searches below cannot match lines logged
    // later in the load.
    const std::string block = log.substr(from, to - from);
    EXPECT_NE(block.find(paramsFile().string() + " not found, default values taken:"), std::string::npos);
    // One "{}={}" line per default, in the file's order.
    std::size_t pos = 0;
    for (const ParamElement& e : defaultFile) {
        // PROGRAM_VERSION is logged with an empty default, yet the file ends up with 10.9.8,
        // because the version check stores the running version after the defaults are taken.
        const std::string line = "\r\n" + e.name + "=" + (e.name == "PROGRAM_VERSION" ? "" : e.value) + "\r\n";
        // Each search starts where the previous hit began, which enforces the order. It must not
        // start behind that hit: the line end closing one entry also opens the next, so skipping
        // it would lose the neighbour.
        pos = block.find(line, pos);
        ASSERT_NE(pos, std::string::npos) << "no log line for " << e.name;
    }
    EXPECT_NE(block.find("\"" + paramsFile().string() + "\" saved"), std::string::npos);
    // The first start stores the running version and forces no scan.
    EXPECT_EQ(log.find("version update"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(gf_badParametersFile()));
    // The derived range values must follow the default without a separate call: 40 miles, and 40 *
    // 1852 = 74080 metres.
    EXPECT_EQ(lateralRangeNm.load(), 40.0);
    EXPECT_EQ(lateralRangeMetres.load(), 74080);
}

// Covers the reading rules for values typed by hand. Switches accept 1, y, yes and true in the
// letter cases used here, and the other texts read false, the empty one included. Numbers are
// converted as far as their digits go and then limited to the setting's range. None of these odd
// values makes the load fail or fall back to the default.
TEST_F(SettingsTest, HandEditedValuesAreReadAndLimited) {
    writeParamElements(R"(
        <parameter name="PROGRAM_VERSION" value="10.9.8"/>
        <parameter name="LOG" value="no"/>
        <parameter name="AEROWINX" value="yes"/>
        <parameter name="MSFS_2020" value=" true"/>
        <parameter name="WEEK" value="Y"/>
        <parameter name="PARK_FAKE" value="1"/>
        <parameter name="STRAIGHT_PBS_ONLY" value="True"/>
        <parameter name="GUID_CHANGES" value=""/>
        <parameter name="HELICOPTERS"/>
        <parameter name="MAX_LIVE" value="12abc"/>
        <parameter name="MATCHING_DEPTH" value="abc"/>
        <parameter name="CUSTOM_MAX_PARK" value="0x10"/>
        <parameter name="AIRPORT_HEIGHT" value="99999999999"/>
        <parameter name="AIRPORT_RANGE" value="-7"/>
        <parameter name="LATERAL_RANGE" value="150"/>
        <parameter name="MAIN_WINDOW_X" value="  -250"/>
        <parameter name="PORT_NUMBER"/>
        <parameter name="DESTINATION" value="EDDF"/>
        <parameter name="DESTINATION" value="KJFK"/>
        <parameter name="BLOCK_CALLSIGN" value="DLH4AB"/>
    )");
    gf_readParameters();

    EXPECT_FALSE(LOG.value);
    EXPECT_TRUE(AEROWINX.value);
    EXPECT_FALSE(MSFS_2020.value);  // a leading blank reads false
    EXPECT_TRUE(WEEK.value);
    EXPECT_TRUE(PARK_FAKE.value);
    EXPECT_TRUE(STRAIGHT_PBS_ONLY.value);
    EXPECT_FALSE(GUID_CHANGES.value);
    EXPECT_FALSE(HELICOPTERS.value);  // no value attribute
    // Conversion stops at the first character that is no digit, so "12abc" gives 12.
    EXPECT_EQ(MAX_LIVE.value, 12);
    EXPECT_EQ(MATCHING_DEPTH.value, 1);  // no digits: 0, limited to 1..4
    // The 0x prefix is understood as hexadecimal: 0x10 is 16.
    EXPECT_EQ(CUSTOM_MAX_PARK.value, 16);
    EXPECT_EQ(AIRPORT_HEIGHT.value, 45000);  // saturated, then limited
    // -7 lies below the minimum and is raised to 8.
    EXPECT_EQ(AIRPORT_RANGE.value, 8);
    EXPECT_EQ(LATERAL_RANGE.value, 100);
    EXPECT_EQ(lateralRangeNm.load(), 100.0);
    // The metres come from the limited value: 150 becomes 100, and 100 * 1852 = 185200. Using the
    // raw 150 would give 277800.
    EXPECT_EQ(lateralRangeMetres.load(), 185200);
    // Leading blanks are skipped for numbers, unlike for switches, and a negative window position
    // is kept.
    EXPECT_EQ(MAIN_WINDOW_X.value, -250);
    // An element without a value attribute counts as present and empty, so the default 10747 does
    // not come back.
    EXPECT_EQ(PORT_NUMBER.getValue(), "");
    EXPECT_EQ(DESTINATION.getValue(), "EDDF");  // the first of two elements
    EXPECT_EQ(BLOCK_CALLSIGN.getValue(), "DLH4AB");

    // The file is not corrected by the load; a save writes the limited value.
    EXPECT_EQ(valueInFile("LATERAL_RANGE"), "150");
    LATERAL_RANGE.save();
    EXPECT_EQ(valueInFile("LATERAL_RANGE"), "100");
    // A save of the duplicated name changes the first element only.
    DESTINATION.setValue("LOWW");
    std::vector<std::string> destinations;
    for (const ParamElement& e : elements())
        if (e.name == "DESTINATION")
            destinations.push_back(e.value);
    // The second element must survive unchanged, which is why both are collected instead of asking
    // for one value by name.
    EXPECT_EQ(destinations, (std::vector<std::string>{"LOWW", "KJFK"}));
}

// Zero gets no special meaning such as "off" or "default": it is raised to the minimum of 2, and 2
// * 1852 = 3704 metres.
TEST_F(SettingsTest, LateralRangeZeroReadsAsTheMinimum) {
    writeParamElements(R"(<parameter name="LATERAL_RANGE" value="0"/>)");
    gf_readParameters();
    EXPECT_EQ(LATERAL_RANGE.value, 2);
    EXPECT_EQ(lateralRangeNm.load(), 2.0);
    EXPECT_EQ(lateralRangeMetres.load(), 3704);
}

TEST_F(SettingsTest, SetLateralRangeDerivesFromTheLimitedValue) {
    // One input above the range, one below it and one inside: 150 gives 100, -3 gives 2, and 25
    // stays. All three shared values have to agree after each call.
    for (auto [n, nm] : std::vector<std::pair<int, int>>{{150, 100}, {-3, 2}, {25, 25}}) {
        gf_setLateralRange(n);
        EXPECT_EQ(LATERAL_RANGE.value, nm);
        EXPECT_EQ(lateralRangeNm.load(), nm);
        EXPECT_EQ(lateralRangeMetres.load(), nm * metresPerNm);
    }
    // Setting the range changes memory only; a caller that wants it to persist must save
    // LATERAL_RANGE itself.
    EXPECT_FALSE(std::filesystem::exists(paramsFile()));  // nothing saved
}

TEST_F(SettingsTest, ExistingFileIsCompletedWithDefaultsAtItsEnd) {
    writeParamElements(R"(
        <parameter name="PROGRAM_VERSION" value="10.9.8"/>
        <parameter name="MAX_LIVE" value="120"/>
        <parameter name="UNKNOWN_KEY" value="kept"/>
        <parameter name="LOG" value="false"/>
    )");
    gf_readParameters();
    const std::vector<ParamElement> file = elements();
    // Three of the four elements are known settings and replace their defaults in the count.
    // UNKNOWN_KEY comes on top, hence one more than the default file.
    ASSERT_EQ(file.size(), defaultFile.size() + 1);
    // The existing elements keep their place and values.
    EXPECT_EQ(file[0], (ParamElement{"PROGRAM_VERSION", "10.9.8", true}));
    EXPECT_EQ(file[1], (ParamElement{"MAX_LIVE", "120", true}));
    EXPECT_EQ(file[2], (ParamElement{"UNKNOWN_KEY", "kept", true}));
    EXPECT_EQ(file[3], (ParamElement{"LOG", "false", true}));
    // Every other setting follows with its default, in load order.
    std::vector<ParamElement> appended(file.begin() + 4, file.end());
    std::vector<ParamElement> expected;
    for (const ParamElement& e : defaultFile)
        if (e.name != "PROGRAM_VERSION" && e.name != "MAX_LIVE" && e.name != "LOG")
            expected.push_back(e);
    // Comparing whole vectors proves that nothing is appended twice and that the three settings
    // already present are left out.
    EXPECT_EQ(appended, expected);
    EXPECT_EQ(MAX_LIVE.value, 120);
    EXPECT_NE(logText().find("from \"" + paramsFile().string() + "\""), std::string::npos);
}

TEST_F(SettingsTest, FileWithAnotherTopLevelElementGetsASecondParametersElement) {
    writeParams("<?xml version=\"1.0\"?>\n<settings><parameter name=\"LOG\" value=\"false\"/></settings>\n");
    // The LOG element sits under "settings", outside the path /parameters/parameter, so its false
    // is not seen and LOG stays true.
    gf_readParameters();
    // Nothing is read or appended; the version check's save adds a "parameters" element.
    EXPECT_TRUE(LOG.value);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(paramsFile().c_str()));
    EXPECT_EQ(std::string(doc.first_child().name()), "settings");
    // A single element shows that the defaults were not appended: completion needs an existing
    // "parameters" element, while a save creates one when it is missing.
    EXPECT_EQ(elements(), (std::vector<ParamElement>{{"PROGRAM_VERSION", "10.9.8", true}}));
}

// Library folders differ from the other settings: an empty one is removed from the file instead of
// being kept, and an absent one is not filled in. Both spellings of empty are covered, value=""
// and no value attribute.
TEST_F(SettingsTest, EmptyLibraryFoldersLeaveTheFileAndSetOnesStay) {
    writeParamElements(R"(
        <parameter name="PROGRAM_VERSION" value="10.9.8"/>
        <parameter name="lfolder0" value="D:\AI\Liveries"/>
        <parameter name="lfolder3" value=""/>
        <parameter name="lfolder7"/>
        <parameter name="lfolder5" value=""/>
        <parameter name="lfolder5" value="E:\Liveries"/>
    )");
    gf_readParameters();
    // Of a folder written twice, the empty one goes and the other counts at once.
    EXPECT_EQ(lfolder5.getValue(), "E:\\Liveries");
    EXPECT_EQ(valueInFile("lfolder5"), "E:\\Liveries");
    EXPECT_EQ(lfolder0.getValue(), "D:\\AI\\Liveries");
    EXPECT_EQ(valueInFile("lfolder0"), "D:\\AI\\Liveries");
    EXPECT_EQ(valueInFile("lfolder3"), "<missing>");
    EXPECT_EQ(valueInFile("lfolder7"), "<missing>");
    // These folders were never in the file, and the completion with defaults must not add them.
    for (int i : {1, 2, 4, 6, 8, 9})
        EXPECT_EQ(valueInFile("lfolder" + std::to_string(i)), "<missing>");
    const std::string log = logText();
    EXPECT_NE(log.find("\r\nlfolder0=D:\\AI\\Liveries\r\n"), std::string::npos);
    EXPECT_NE(log.find("Parameter lfolder3 removed"), std::string::npos);
    EXPECT_NE(log.find("Parameter lfolder7 removed"), std::string::npos);
    // A removed folder logs its removal only, with no line for its empty value.
    EXPECT_EQ(log.find("lfolder3="), std::string::npos);
}

TEST_F(SettingsTest, UnparsableFileIsKeptAsBadAndReplacedByDefaults) {
    const std::string broken = "<?xml version=\"1.0\"?>\n<parameters><parameter name=\"LOG\" value=\"false\"/>\n<oops";
    writeParams(broken);
    // Settings are globals that outlive a load. Loading must overwrite this leftover, or the
    // program would use a folder that the new file does not contain.
    lfolder4.value = "D:\\from the run before";  // a restart reads the settings again
    gf_readParameters();
    // The kept copy must equal the old text exactly, so that the user can still recover values by
    // hand.
    EXPECT_EQ(dvtn_test::TestFolder::read(gf_badParametersFile()), broken);
    EXPECT_EQ(elements(), defaultFile);
    // The broken text holds a readable LOG with false before the point where parsing fails. It is
    // not used: a load that cannot parse the file takes every default.
    EXPECT_TRUE(LOG.value);
    EXPECT_EQ(lfolder4.getValue(), "");  // as the file now says
    const std::string log = logText();
    EXPECT_NE(log.find("===> " + paramsFile().string() + " could not be read"), std::string::npos) << log;
    EXPECT_NE(log.find("kept as " + gf_badParametersFile().string()), std::string::npos);
}

// One stored version and whether loading it counts as an update to the running 10.9.8.
struct VersionCase {
    const char* stored;
    bool update;
};

TEST_F(SettingsTest, VersionCheckForcesScansOnlyAfterAnUpdate) {
    for (const VersionCase& c : {VersionCase{"10.9.7", true}, VersionCase{"11.0.0", false},
                                 VersionCase{"not a version", true}, VersionCase{"10.9.8", false}}) {
        SCOPED_TRACE(c.stored);
        // Both scans start as false in the file, so a true after the load can only come from the
        // version check.
        writeParamElements(std::string("<parameter name=\"PROGRAM_VERSION\" value=\"") + c.stored + "\"/>\n" +
                           "<parameter name=\"SCAN_LIVERIES\" value=\"false\"/>\n" +
                           "<parameter name=\"SCAN_AIRPORTS\" value=\"false\"/>\n");
        // The installer is put back in each round, because a round with an update deletes it.
        // Without an update it has to stay.
        folder.write("install_new_version.exe", "installer");
        gf_readParameters();
        EXPECT_EQ(PROGRAM_VERSION.getValue(), "10.9.8");
        EXPECT_EQ(valueInFile("PROGRAM_VERSION"), "10.9.8");
        EXPECT_EQ(SCAN_LIVERIES.value.load(), c.update);
        EXPECT_EQ(SCAN_AIRPORTS.value.load(), c.update);
        // The forced scans are saved as well as set, so they are still due if the program ends
        // before scanning.
        EXPECT_EQ(valueInFile("SCAN_LIVERIES"), c.update ? "true" : "false");
        EXPECT_EQ(valueInFile("SCAN_AIRPORTS"), c.update ? "true" : "false");
        EXPECT_EQ(std::filesystem::exists("install_new_version.exe"), !c.update);
    }
    EXPECT_NE(logText().find("This is a version update from 10.9.7 -> 10.9.8"), std::string::npos);
    EXPECT_NE(logText().find("This is a version update from 0.0.0 -> 10.9.8"), std::string::npos);
}

TEST_F(SettingsTest, TheStartRemovesTemporariesOfACutShortSave) {
    std::filesystem::path stale = paramsFile();
    // += appends to the file name without a separator, giving parameters.xml.3.tmp beside the real
    // file; /= would make it a path below that file.
    stale += ".3.tmp";
    folder.write(stale.lexically_relative(folder.path()), "<parameters>");
    gf_readParameters();
    EXPECT_FALSE(std::filesystem::exists(stale));
    // The leftover is deleted, not recovered: its unfinished text plays no part, and the load
    // writes the full defaults as on a first start.
    EXPECT_EQ(elements().size(), defaultFile.size());
}

// Each save rewrites the whole file, so two unguarded saves could each read the old text and the
// later one would undo the earlier. Different settings saved at once must all arrive.
TEST_F(SettingsTest, ConcurrentSavesLoseNothing) {
    // The load first puts every setting into the file. The saves then change existing elements
    // only, so the element count at the end must equal that of the default file.
    gf_readParameters();
    // Each thread owns some settings and saves them over and over; meanwhile readers read.
    std::vector<GuiNumParameter<int>*> numbers = {&MATCHING_DEPTH, &MAX_LIVE, &AIRPORT_RANGE, &CUSTOM_MAX_PARK};
    // Has as many entries as numbers, since thread t uses the same index in both lists. No two
    // threads share an entry, which makes the final values predictable.
    std::vector<GuiBoolParameter*> switches = {&LOG, &WEEK, &PARK_FAKE, &AEROWINX};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < numbers.size(); ++t) {
        // t is captured by value because the loop goes on counting while the threads run; a
        // reference would let them read a changed or dead variable.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                numbers[t]->setClamped(numbers[t]->minValue + i);
                numbers[t]->save();
                switches[t]->value = (i % 2) == 0;
                switches[t]->save();
                // All four threads write this one setting, so it also tests contention on a single
                // value.
                DESTINATION.setValue("D" + std::to_string(t) + std::to_string(i));
            }
        });
    }
    threads.emplace_back([] {
        for (int i = 0; i < 300; ++i) {
            // The text is copied once and both checks use that copy. It is either the empty
            // default or a complete written value such as D314, so any other first letter would
            // mean a torn read.
            const std::string d = DESTINATION.value;
            EXPECT_TRUE(d.empty() || d[0] == 'D');
            EXPECT_GE(lateralRangeMetres.load(), 0);
        }
    });
    // All threads must have ended before the file and the settings are compared; the vectors they
    // refer to are also locals of this test.
    for (std::thread& t : threads)
        t.join();

    for (std::size_t t = 0; t < numbers.size(); ++t) {
        // The last round has i = 14, so the result is the minimum plus 14, limited again.
        // MATCHING_DEPTH runs from 1 to 4: 15 becomes 4. MAX_LIVE starts at -1 and ends at 13.
        EXPECT_EQ(valueInFile(numbers[t]->name), std::to_string(numbers[t]->clamp(numbers[t]->minValue + 14)));
        // 14 is even, so the last value saved for each switch is true.
        EXPECT_EQ(valueInFile(switches[t]->name), "true");
    }
    // Which thread wrote last is open, so no fixed text can be expected. File and memory must
    // agree, though, which requires changing and saving the value as one step.
    EXPECT_EQ(valueInFile("DESTINATION"), DESTINATION.getValue());
    EXPECT_EQ(elements().size(), defaultFile.size());
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(paramsFile().parent_path()))
        EXPECT_EQ(entry.path().filename(), "parameters.xml");
}

}  // namespace
