/*
 * Checks how a learned park file is written, found and merged into the park file it belongs to.
 * Most tests let SetUp write the main file, put a learned file at the path derived from it, and
 * call load(), which reads both; they then compare the stand list, the settings and the log. Stand
 * list, settings and apfHandmade are globals, so a test that wants to prove a value came from the
 * file first sets it to something else. The last two tests cover the path itself, including
 * publishers that yield none.
 */
#include "airportdata/apf_learned.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "airportdata/apf_fixture.h"
#include "airportdata/apf_reader.h"
#include "airportdata/apf_writer.h"
#include "airportdata/quality_factors.h"
#include "base/config_params.h"
#include "base/parameters_xml.h"
#include "base/util/geodesy.h"
#include "base/window_status.h"

using namespace zeb;
using dvtn_test::apfText;
using dvtn_test::param;
namespace fs = std::filesystem;

namespace {

// The tests reach these stands by index, A1 at 0 to A3 at 2, so their order matters. Each one
// offers something different to change: A1 has an option of its own, A2 gets a new radius and A3
// loses its cargo flag.
const std::string fullFile = apfText(
    param("airport_name", "Frankfurt/Main") + param("publisher", "parvolan") + param("altitude", "364"),
    R"(<parkpos id="A1" latitude="50.040000" longitude="8.560000" heading="90.0" radius="20.0" cargo="false" ramp="false">
<opt reg="" airl="DLH" type="A320" day="1" hh="14,15" cs="DLH1"/></parkpos>
<parkpos id="A2" latitude="50.041000" longitude="8.560000" heading="270.0" radius="20.0" cargo="false" ramp="true"/>
<parkpos id="A3" latitude="50.042000" longitude="8.560000" heading="0.0" radius="30.0" cargo="true" ramp="false"/>)");
constexpr char fullPath[] = "airports/my_parvolan/EDDF.xml";
constexpr char learnedPath[] = "airports/learned/parvolan/EDDF.xml";

// The slots are indexes of half hours, so {0, 47} marks the first and the last of a day. The
// serial is not set here because it depends on the stand; addOption gives it.
ParkPosOption option(const char* airline, const char* type, std::uint32_t day, std::initializer_list<int> slots,
                     std::uint32_t real, const char* cs1 = "", const char* cs2 = "") {
    ParkPosOption o;
    o.airline = airline;
    o.type = type;
    o.callsign1 = cs1;
    o.callsign2 = cs2;
    for (int k : slots)
        o.halfHours.set(static_cast<std::size_t>(k));
    o.day = day;
    o.real = real;
    return o;
}

class LearnedTest : public dvtn_test::ApfTest {
  protected:
    void SetUp() override {
        ApfTest::SetUp();
        folder.write(fullPath, fullFile);
    }
    // Empties the stand list and the header, so that what they hold afterwards comes from this
    // read alone. Settings and apfHandmade are left as they are, for the tests to set beforehand.
    // The result is the error text, empty on success.
    std::string load() {
        standList.clear();
        header = {};
        return gf_readApf(fullPath, header, factors);
    }
    // The airport name equals that of fullFile, which keeps the warning about differing names out
    // of these tests.
    void writeLearned(const std::string& parameters, const std::string& parkpositions) {
        folder.write(learnedPath, apfText(param("airport_name", "Frankfurt/Main") + parameters, parkpositions));
    }
    // The learned file of the stand list as leaving the airport writes it: file options dropped,
    // unchanged stands without options left out.
    ApfData learnedData() {
        ApfData d{"EDDF", header.airportName, "", header.publisher, "", "", "", {0, 0}, header.altitude, {}};
        for (Stand& s : standList) {
            // A handmade file replaces the main file on reading, so it must keep all stands with
            // all their options. Any other learned file is merged into the main one and needs only
            // what was added or changed.
            if (!apfHandmade) {
                // The loop works on the stands of standList itself, so the options disappear from
                // the global list too, not just from the data returned.
                std::erase_if(s.options, [](const ParkPosOption& o) { return o.fromFile == 1; });
                if (s.options.empty() && !s.manual && !s.radiusChanged && !s.cargoChanged)
                    continue;
            }
            d.stands.push_back(s);
        }
        if (apfHandmade)
            d.qualityFactors = gf_qualityFactor();
        return d;
    }
    static void addOption(Stand& s, ParkPosOption o) {
        // Serials run per stand and continue from the last option; the first option of an empty
        // stand gets 1.
        o.serial = s.options.empty() ? 1 : s.options.back().serial + 1;
        s.options.push_back(std::move(o));
    }
    ApfHeader header;
    QualityFactors factors;
};

TEST_F(LearnedTest, LearnedFileWrittenInMode0MergesBack) {
    ASSERT_EQ(load(), "");
    EXPECT_EQ(apfLearnedPath, learnedPath);
    Stand* a1 = &standList[0];
    // Slots 20 and 21 do not touch the 14 and 15 of the option A1 already has on day 1, so the
    // merge has no overlap to drop.
    addOption(*a1, option("DLH", "A321", 1, {20, 21}, 1, "DLH7", "DLH8"));
    addOption(*a1, option("CFG", "A320", 3, {0, 47}, 0));
    // Radii are kept in nautical miles in memory and in metres in the file; this makes A2 grow
    // from 20 to 32 m.
    standList[1].radius = 32.0 / metresPerNm;
    standList[1].radiusChanged = true;
    standList[2].cargo = false;
    standList[2].cargoChanged = true;
    standList.emplace_back("M1", std::vector<ParkPosOption>{}, StandPose{50.05, 8.57, 1.0}, 25, true, true, false);
    standList.back().manual = true;
    addOption(standList.back(), option("FDX", "B77L", 5, {30}, 1));
    // These values differ from the ones set again before load(), so finding them afterwards proves
    // they travelled through the file.
    WEEK.value = true;
    MAX_LIVE.value = 12;
    parking_percentage.value = 55;
    MAX_FIT.value = 3;
    AUTO_RANGE.value = false;
    gf_setLateralRange(25);
    // The copy has to be taken before learnedData() runs, since that removes A1's file option from
    // standList.
    const auto before = standList;
    ASSERT_TRUE(gf_writeApf(learnedData(), apfLearnedPath, 0));

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(learnedPath));
    EXPECT_FALSE(doc.select_node("/parameters/parameter[@name='altitude']"));
    EXPECT_FALSE(doc.select_node("/parameters/parameter[@name='handmade']"));
    EXPECT_EQ(doc.child("parkpositions").find_child_by_attribute("id", "A2").attribute("radius_change").as_bool(),
              true);
    // A2 is only changed, not created by hand, so its entry carries the change and no position;
    // that stays with the main file.
    EXPECT_FALSE(doc.child("parkpositions").find_child_by_attribute("id", "A2").attribute("latitude"));

    // Each setting now gets a value other than the one written, so a setting the reader skipped
    // would show up below.
    WEEK.value = false;
    MAX_LIVE.value = -1;
    parking_percentage.value = 30;
    MAX_FIT.value = 47;
    AUTO_RANGE.value = true;
    gf_setLateralRange(40);
    ASSERT_EQ(load(), "");
    ASSERT_EQ(standList.size(), 4u);
    for (std::size_t i = 0; i < standList.size(); ++i) {
        const Stand& s = standList[i];
        EXPECT_EQ(s.id, before[i].id);
        // The radius is converted to metres and to text and back, so 0.05 m of difference is
        // allowed; the options must match exactly.
        EXPECT_NEAR(s.radius, before[i].radius, 0.05 / metresPerNm);
        EXPECT_EQ(s.cargo, before[i].cargo) << s.id;
        ASSERT_EQ(s.options.size(), before[i].options.size()) << s.id;
        for (std::size_t k = 0; k < s.options.size(); ++k) {
            const ParkPosOption &a = s.options[k], &b = before[i].options[k];
            EXPECT_TRUE(a.airline == b.airline && a.type == b.type && a.day == b.day && a.real == b.real &&
                        a.halfHours == b.halfHours && a.callsign1 == b.callsign1 && a.callsign2 == b.callsign2 &&
                        a.serial == b.serial)
                << s.id << " " << k;
        }
    }
    // The first option was left out of the learned file and comes from the main file again, hence
    // 1. The second was learned and gets 0, which is what makes learnedData() keep it at the next
    // write.
    EXPECT_EQ(standList[0].options[0].fromFile, 1u);
    EXPECT_EQ(standList[0].options[1].fromFile, 0u);
    EXPECT_TRUE(standList[1].radiusChanged && standList[2].cargoChanged && standList[3].manual);
    // M1 exists only in the learned file and is numbered after the three stands of the main file.
    EXPECT_EQ(standList[3].number, 4u);
    EXPECT_TRUE(WEEK.value);
    EXPECT_EQ(MAX_LIVE.value, 12);
    EXPECT_EQ(parking_percentage.value, 55);
    EXPECT_EQ(MAX_FIT.value, 3);
    // MAX_FIT counts from zero, so 3 stands for four half hours, which is 2.0 hours.
    EXPECT_EQ(MAX_FIT_FL.value, 2.0f);
    EXPECT_FALSE(AUTO_RANGE.value);
    EXPECT_EQ(LATERAL_RANGE.value, 40);  // with AUTO_RANGE off the user's own range comes back
    EXPECT_EQ(factors, gf_qualityFactor());
    EXPECT_TRUE(logHas("          MAX_FIT                 : 3 (max number of half hours, is 2 hrs decimal)"));
    EXPECT_FALSE(apfHandmade);
}

TEST_F(LearnedTest, HandmadeFileReplacesTheStands) {
    ASSERT_EQ(load(), "");
    // Has to be set before learnedData(), which otherwise would drop A1's file option and the
    // unchanged A3.
    apfHandmade = true;
    // The main file still has A2. A merge would bring it back and give three stands, so the two
    // expected below show that the stands were replaced.
    standList.erase(standList.begin() + 1);
    addOption(standList[0], option("DLH", "A321", 2, {5}, 0));
    ASSERT_TRUE(gf_writeApf(learnedData(), apfLearnedPath, 0));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(learnedPath));
    for (const char* name : {"handmade", "altitude", "Qf_real", "Qf_soft"})
        EXPECT_TRUE(doc.select_node(gf_parameterXPath(name).c_str())) << name;
    // Cleared so that the flag can only be true again because of the parameter in the file.
    apfHandmade = false;
    ASSERT_EQ(load(), "");
    EXPECT_TRUE(apfHandmade);
    ASSERT_EQ(standList.size(), 2u);
    EXPECT_EQ(standList[1].id, "A3");
    EXPECT_EQ(standList[0].options.size(), 2u);
    // In a handmade file an added option counts as one of the file, so it gets 1 here, where a
    // merged learned option gets 0.
    EXPECT_EQ(standList[0].options[1].fromFile, 1u);
    EXPECT_TRUE(logHas("A handmade airport file overruled the archived file!"));
    EXPECT_TRUE(logHas("Airport file read from \"airports/learned/parvolan/EDDF.xml\" for Frankfurt/Main"));
    EXPECT_TRUE(mainWindow.handmadeParkFile.load());
}

TEST_F(LearnedTest, ChangesManualStandsAndSettingsAsWritten) {
    // Each stand tries one rule. A1 has overlapping options and A2 an unusable radius. A3 claims
    // to be new but exists already. M1 lies almost at latitude and longitude zero and M2 has
    // radius 0, which both count as missing attributes. M3 is unknown and not manual. Only M4 is a
    // valid new stand.
    writeLearned(
        param("parking_percentage", "150") + param("MAX_FIT", "60"),
        R"(<parkpos id="A1"><opt reg="" airl="DLH" type="A320" day="1" hh="15,16"/><opt reg="" airl="DLH" type="A320" day="2" hh="15"/>
<opt reg="" airl="DLH" type="A320" day="2" hh="15,17"/></parkpos>
<parkpos id="A2" radius_change="true" radius="nan" cargo_change="yes" cargo="1" latitude="10"/>
<parkpos id="A3" manual="true" latitude="50.1" longitude="8.6" radius="20"/>
<parkpos id="M1" manual="true" latitude="0.0005" longitude="0.01" radius="20"/>
<parkpos id="M2" manual="true" latitude="50.1" longitude="8.6" radius="0"/>
<parkpos id="M3" manual="false" latitude="50.1" longitude="8.6" radius="20"/>
<parkpos id="M4" manual="true" latitude="50.1" longitude="8.6" radius="20" cargo="true"><opt reg="" airl="FDX" type="B77L" day="4" hh="1"/></parkpos>)");
    ASSERT_EQ(load(), "");
    const Stand& a1 = *stand("A1");
    ASSERT_EQ(a1.options.size(), 2u);  // day 1 overlaps the file's option; day 2's second one repeats the first
    // Half hour 15 decides both times: on day 1 the file's 14,15 meets 15,16, and on day 2 the
    // accepted 15 meets 15,17. A dropped option uses up no serial, so the one kept gets 2.
    EXPECT_EQ(a1.options[1].serial, 2);
    EXPECT_EQ(a1.options[1].day, 2u);
    EXPECT_EQ(a1.options[1].fromFile, 0u);
    const Stand& a2 = *stand("A2");
    // A radius of nan is refused in spite of radius_change, so the flag stays off and the 20 m of
    // the main file remain.
    EXPECT_FALSE(a2.radiusChanged);
    EXPECT_NEAR(a2.radius * metresPerNm, 20, 1e-9);
    EXPECT_TRUE(a2.cargo && a2.cargoChanged);
    // The latitude of 10 is ignored, because a stand that is not manual keeps its position from
    // the main file.
    EXPECT_NEAR(a2.latitude, 50.041, 1e-9);
    ASSERT_TRUE(stand("M4"));
    EXPECT_TRUE(stand("M4")->manual && stand("M4")->cargo);
    EXPECT_EQ(stand("M4")->options.at(0).fromFile, 0u);
    EXPECT_FALSE(stand("M1") || stand("M2") || stand("M3"));
    EXPECT_TRUE(logHas("===> manually created standid A3 already exists in airports/learned/parvolan/EDDF.xml"));
    EXPECT_TRUE(logHas("===> manually created standid M1 misses correct attributes in"));
    EXPECT_TRUE(logHas("===> manually created standid M2 misses correct attributes in"));
    EXPECT_TRUE(logHas("learned stand M3 in airports/learned/parvolan/EDDF.xml not found?"));
    // Settings out of range are brought to the nearest limit: 150 percent becomes 100, and a
    // MAX_FIT of 60 becomes 47, which is 48 half hours or 24 hours.
    EXPECT_EQ(parking_percentage.value, 100);
    EXPECT_EQ(MAX_FIT.value, 47);
    EXPECT_EQ(MAX_FIT_FL.value, 24.0f);
    EXPECT_EQ(MAX_LIVE.value, -1);
    // The refused stands take no number, so M4 follows directly after A3.
    EXPECT_EQ(stand("M4")->number, 4u);
}

// The first two files cannot be used at all, so the three stands of the main file stay. The third
// is handmade: its stands have already replaced the main ones when the second H1 turns up, which
// leaves one.
TEST_F(LearnedTest, DamagedLearnedFilesAreKeptAsTheirCopy) {
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
        std::size_t stands;
    } cases[] = {
        {"unparsable", "<parameters><parameter", "airports/learned/parvolan/EDDF.xml found, but could not be loaded",
         3},
        {"no meta", "<parameters/><parkpositions><parkpos id=\"A9\" manual=\"true\"/></parkpositions>",
         "meta data incorrect?", 3},
        {"repeated handmade id",
         apfText(
             param("handmade", "false"),
             R"(<parkpos id="H1" latitude="50" longitude="8" radius="9"/><parkpos id="H1" latitude="50" longitude="8" radius="9"/>)"),
         "lf_readLearned: 94: Parking position H1 appears more than once?", 1},
    };
    for (const Case& c : cases) {
        folder.write(learnedPath, c.text);
        // The copy of the previous case is removed, so the one compared below was made by this
        // load().
        fs::remove("airports/learned/parvolan/EDDF.0.xml");
        load();
        EXPECT_TRUE(logHas(c.logged)) << c.name;
        EXPECT_EQ(standList.size(), c.stands) << c.name;
        EXPECT_EQ(dvtn_test::TestFolder::read("airports/learned/parvolan/EDDF.0.xml"), c.text) << c.name;
        EXPECT_EQ(dvtn_test::TestFolder::read(learnedPath), c.text) << c.name;
    }
    // The last case has handmade="false" and the flag is still set: the presence of the parameter
    // counts, not its value.
    EXPECT_TRUE(apfHandmade);
    // The suffix goes after the file name; the dot in the folder b.c is left alone.
    EXPECT_EQ(lf_keptLearnedPath("a/b.c/EDDF"), "a/b.c/EDDF.0");
}

TEST_F(LearnedTest, NamesThatDifferAreShown) {
    // A different airport name does not stop the read: load() still succeeds and the difference is
    // only shown as a message.
    folder.write(learnedPath, apfText(param("airport_name", "Other"), ""));
    ASSERT_EQ(load(), "");
    EXPECT_EQ(gf_windowText(&MainWindow::messageText),
              "Warning: learned file airport name: \"Other\" differs from archived file airport name: "
              "\"Frankfurt/Main\"");
}

// The folder of the park file decides where the learned name comes from. For archive/parvolan and
// archive/thirdparty the publisher plays no part: the latter takes the folder from the path, with
// %20 turned into a blank. The my_thirdparty folders take it from the publisher. Other escapes
// stay as they are, so %2e%2e is an ordinary folder name. An empty result means there is no
// learned file.
TEST_F(LearnedTest, LearnedPaths) {
    struct Case {
        const char* path;
        const char* publisher;
        const char* learned;
    } cases[] = {
        {"archive/stock/EDDF.xml", "stock", "airports/learned/stock/EDDF.xml"},
        {"archive/parvolan/EHAM.xml", "x", "airports/learned/parvolan/EHAM.xml"},
        {"archive/thirdparty/Northwind%20Airports/EHAM.xml", "other",
         "airports/learned/thirdparty/Northwind Airports/EHAM.xml"},
        {"airports/my_thirdparty/LOWW.xml", "Sample Scenery", "airports/learned/thirdparty/Sample Scenery/LOWW.xml"},
        {"airports/my_thirdparty2024/LOWW.xml", "Sample Scenery",
         "airports/learned/thirdparty/Sample Scenery/LOWW.xml"},
        {"airports/my_parvolan/EHAM.xml", "parvolan", "airports/learned/parvolan/EHAM.xml"},
        {"", "stock", ""},
        // Publishers that would leave their folder, and server paths that climb out.
        {"airports/my_thirdparty/LOWW.xml", "..", ""},
        {"airports/my_thirdparty/LOWW.xml", "", ""},
        {"airports/my_thirdparty/LOWW.xml", "a/../../../x", ""},
        {"airports/my_thirdparty/LOWW.xml", "c:evil", ""},
        {"airports/my_thirdparty/LOWW.xml", "tab\there", ""},
        {"archive/thirdparty/../../../../etc/EHAM.xml", "x", ""},
        {"archive/thirdparty/%2e%2e/EHAM.xml", "x", "airports/learned/thirdparty/%2e%2e/EHAM.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lf_learnedApfPath(c.path, c.publisher).generic_string(), c.learned) << c.path << " " << c.publisher;
    // A folder that links out of airports/learned is not followed.
    fs::create_directory_symlink(folder.path(), "airports/learned/thirdparty/Linked");
    // The name Linked is well formed and passes as text; it is the place the link leads to, the
    // test folder itself, that rules it out.
    EXPECT_EQ(lf_learnedApfPath("airports/my_thirdparty/LOWW.xml", "Linked"), "");
}

// A publisher names one folder under learned/thirdparty: a name with a separator anywhere in it
// gives no learned file at all (logged), instead of a path the name puts together.
TEST_F(LearnedTest, PublishersWithSeparatorsHaveNoLearnedFile) {
    // The separators stand at the start, the end and in the middle. Pub/../Other and Pub/./Sub
    // would still end up below learned/thirdparty, so checking only the final location would let
    // them through.
    const char* publishers[] = {"/Pub",   "\\Pub",        "Pub/",   "Pub\\",   "Pub/Sub",  "Pub\\Sub",
                                "Pub/..", "Pub/../Other", "../Pub", "..\\Pub", "Pub/./Sub"};
    // Both folders take the learned folder name from the publisher, so both have to refuse the
    // same names.
    for (const char* generated : {"airports/my_thirdparty/LOWW.xml", "airports/my_thirdparty2024/LOWW.xml"}) {
        for (const char* publisher : publishers) {
            SCOPED_TRACE(::testing::Message() << generated << " " << publisher);
            EXPECT_EQ(lf_learnedApfPath(generated, publisher), "");
            EXPECT_TRUE(
                logHas(fmt::format("===> learned file of \"{}\" (publisher \"{}\") left alone", generated, publisher)));
        }
    }
    // The park file's own publisher climbs into another publisher's folder: that file stays
    // unread, the park file's stands as they are.
    folder.write("airports/my_thirdparty/LOWW.xml",
                 apfText(param("airport_name", "Wien") + param("publisher", "Pub/../Other") + param("altitude", "600"),
                         R"(<parkpos id="B1" latitude="48.1" longitude="16.5" heading="0.0" radius="20.0"/>)"));
    const std::string other = "airports/learned/thirdparty/Other/LOWW.xml";
    // This file is handmade and has no stands. If it were read, apfHandmade would become true and
    // B1 would be gone, so the checks below would notice.
    folder.write(other, apfText(param("airport_name", "Wien") + param("handmade", "true"), ""));
    // With Pub in place the path through Pub/.. could really be opened. Without the folder the
    // file might stay unread merely because the path does not resolve.
    fs::create_directories("airports/learned/thirdparty/Pub");
    standList.clear();
    ASSERT_EQ(gf_readApf("airports/my_thirdparty/LOWW.xml", header, factors), "");
    EXPECT_FALSE(apfHandmade);
    EXPECT_EQ(standList.size(), 1u);
    EXPECT_FALSE(logHas("Read from learned airport file"));
}

}  // namespace
