// The parameter objects: one setting's save and removal, appending defaults, limits, and the
// element functions shared with the airport park files.
#include "base/parameters.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/parameters_xml.h"
#include "base/util/geodesy.h"
#include "support/settings_fixture.h"

namespace {

using dvtn_test::ParamElement;
using dvtn_test::SettingsTest;
using namespace zeb;

// A save on a missing file creates it with just the saved element; filling in the other defaults
// belongs to the load, so the file holds one element here. setClamped stops at both ends: -5
// becomes -1 and 301 becomes 300, and the limited 300 is what reaches the file and the log.
TEST_F(SettingsTest, SaveWithoutAFileWritesThatSettingAlone) {
    MAX_LIVE.setClamped(-5);  // below the minimum: -1
    EXPECT_EQ(MAX_LIVE.value, -1);
    MAX_LIVE.setClamped(301);
    EXPECT_EQ(MAX_LIVE.value, 300);
    MAX_LIVE.save();
    EXPECT_EQ(elements(), (std::vector<ParamElement>{{"MAX_LIVE", "300", true}}));
    EXPECT_NE(logText().find("\r\nMAX_LIVE=300\r\n"), std::string::npos);
}

TEST_F(SettingsTest, SaveChangesOneElementAndKeepsTheRest) {
    writeParamElements(R"(
        <parameter name="LOG" value="true"/>
        <parameter name="HELICOPTERS"/>
        <parameter name="OTHER" value="x" extra="kept"/>
    )");
    // Assigning value changes memory only, so each such assignment needs its own save() before the
    // file follows. setValue on PORT_NUMBER below does both in one call.
    LOG.value = false;
    LOG.save();
    // An element without a value attribute gains one, so the change persists.
    HELICOPTERS.value = false;
    HELICOPTERS.save();
    PORT_NUMBER.setValue("20000");
    // Existing elements are changed in place and keep their order. PORT_NUMBER had no element, so
    // it is appended at the end.
    EXPECT_EQ(elements(), (std::vector<ParamElement>{{"LOG", "false", true},
                                                     {"HELICOPTERS", "false", true},
                                                     {"OTHER", "x", true},
                                                     {"PORT_NUMBER", "20000", true}}));
    // ParamElement does not carry the extra attribute, so the file is parsed again to prove that a
    // save rewrites the loaded tree instead of building a new one from known settings.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(paramsFile().c_str()));
    EXPECT_STREQ(doc.select_node("//parameter[@name='OTHER']").node().attribute("extra").value(), "kept");
    EXPECT_EQ(PORT_NUMBER.getValue(), "20000");
}

TEST_F(SettingsTest, RemoveFromFileTakesOutTheFirstElementOnly) {
    writeParamElements(R"(
        <parameter name="lfolder2" value="a"/>
        <parameter name="LOG" value="true"/>
        <parameter name="lfolder2" value="b"/>
    )");
    // Each call takes out one element: first "a", then "b". The third finds none and returns
    // false, so the result tells whether anything was removed.
    EXPECT_TRUE(lfolder2.removeFromFile());
    EXPECT_EQ(elements(), (std::vector<ParamElement>{{"LOG", "true", true}, {"lfolder2", "b", true}}));
    EXPECT_TRUE(lfolder2.removeFromFile());
    EXPECT_FALSE(lfolder2.removeFromFile());
    EXPECT_NE(logText().find("Parameter lfolder2 removed"), std::string::npos);
    // Being a folder is a property of the parameter itself, so it still holds after its last
    // element has left the file.
    EXPECT_TRUE(lfolder2.isFolder());
    EXPECT_FALSE(PORT_NUMBER.isFolder());
}

// Unlike a save, a removal must not create the file: with nothing to take out it returns false and
// leaves the disk alone.
TEST_F(SettingsTest, RemoveFromFileWithoutAFileChangesNothing) {
    EXPECT_FALSE(lfolder0.removeFromFile());
    EXPECT_FALSE(std::filesystem::exists(paramsFile()));
}

TEST_F(SettingsTest, SaveIntoAnUnparsableFileKeepsItAsBad) {
    writeParams("<parameters><parameter name=\"LOG\"");
    AEROWINX.value = true;
    AEROWINX.save();
    EXPECT_EQ(dvtn_test::TestFolder::read(gf_badParametersFile()), "<parameters><parameter name=\"LOG\"");
    // The setting follows whatever part of the old file could be read, and reads back.
    pugi::xml_document doc;
    // The load result is deliberately not asserted, because the rewritten file may still carry
    // leftovers of the broken text. What counts is that the saved setting can be found in it.
    doc.load_file(paramsFile().c_str());
    EXPECT_STREQ(gf_findParameterElement(doc, "AEROWINX").attribute("value").value(), "true");
}

TEST_F(SettingsTest, FailedSaveIsLoggedAndNeverThrows) {
    // Without its folder the file cannot be written. An exception from save() would fail the test
    // here, so the log line is the sole sign of the failure.
    std::filesystem::remove_all(paramsFile().parent_path());
    LOG.save();
    EXPECT_NE(logText().find("saving xml did not work?"), std::string::npos);
}

TEST_F(SettingsTest, AddDefaultAppendsTheDefaultAndResetsTheValue) {
    pugi::xml_document doc;
    pugi::xml_node parameters = doc.append_child("parameters");
    MAX_FIT.value = 3;
    // The default is written, not the current value: MAX_FIT goes in with 3 and both the object
    // and the element end up at 47.
    MAX_FIT.addDefault(parameters);
    RANDOM.value = false;
    RANDOM.addDefault(parameters);
    PORT_NUMBER.value = "1";
    PORT_NUMBER.addDefault(parameters);
    EXPECT_EQ(MAX_FIT.value, 47);
    EXPECT_TRUE(RANDOM.value);
    EXPECT_EQ(PORT_NUMBER.getValue(), "10747");
    EXPECT_STREQ(doc.select_node(gf_parameterXPath("PORT_NUMBER").c_str()).node().attribute("value").value(), "10747");

    // A failed append is logged with the value before the reset.
    LIG_AUTOMATIC.value = false;
    // A null node accepts no child, so the append fails. The reset to true happens all the same,
    // while the log names the earlier false.
    LIG_AUTOMATIC.addDefault(pugi::xml_node());
    EXPECT_TRUE(LIG_AUTOMATIC.value);
    EXPECT_NE(logText().find("===> adding init xml parameter LIG_AUTOMATIC with false failed!"), std::string::npos);
}

TEST(ParameterElements, AppendFunctionsWriteNameThenValue) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("parameters");
    EXPECT_TRUE(gf_appendStringParameter(root, "A", "text"));
    EXPECT_TRUE(gf_appendBoolParameter(root, "B", false));
    // The smallest int is written as a subtraction because 2147483648 on its own does not fit an
    // int.
    EXPECT_TRUE(gf_appendIntParameter(root, "C", -2147483647 - 1));
    EXPECT_FALSE(gf_appendIntParameter(pugi::xml_node(), "D", 1));
    // A text node cannot have children in pugixml, so the append reports false just as it does for
    // a null node. The empty text node stays under root, but the loop below asks for "parameter"
    // children and passes over it.
    EXPECT_FALSE(gf_appendBoolParameter(root.append_child(pugi::node_pcdata), "E", true));
    struct Expect {
        const char* name;
        const char* value;
    };
    std::vector<Expect> expected = {{"A", "text"}, {"B", "false"}, {"C", "-2147483648"}};
    std::size_t i = 0;
    for (pugi::xml_node e : root.children("parameter")) {
        ASSERT_LT(i, expected.size());
        EXPECT_STREQ(e.first_attribute().name(), "name");
        EXPECT_STREQ(e.first_attribute().value(), expected[i].name);
        EXPECT_STREQ(e.first_attribute().next_attribute().name(), "value");
        EXPECT_STREQ(e.first_attribute().next_attribute().value(), expected[i].value);
        ++i;
    }
    // The loop alone would also pass with too few elements; this count catches a missing one.
    EXPECT_EQ(i, expected.size());
    EXPECT_EQ(gf_parameterXPath("LOG"), "/parameters/parameter[@name='LOG']");
}

TEST(SettingValues, ReadAndFormatLikePlainValues) {
    // The values go to fmt without a cast. MAX_FIT_FL is a floating value: plain braces print it
    // as 24, and a precision gives 24.0.
    EXPECT_EQ(fmt::format("{} {} {} {}", LATERAL_RANGE.value, LOG.value, PORT_NUMBER.value, MAX_FIT_FL.value),
              "40 true 10747 24");
    EXPECT_EQ(fmt::format("{:.1f}", MAX_FIT_FL.value), "24.0");
    EXPECT_TRUE(PORT_NUMBER.value == "10747");
    EXPECT_TRUE(DESTINATION.value.empty());
    // 40 nautical miles times 1852 metres gives 74080.
    const int metres = static_cast<int>(LATERAL_RANGE.value * metresPerNm);
    EXPECT_EQ(metres, 74080);
    EXPECT_EQ(FLUSH_STATIC_BUTTON.name, "Flush static");
    EXPECT_EQ(REREAD_BUTTON.controlId, 32838);
    EXPECT_EQ(UNBLOCK_BUTTON.row, 257);
    // The array index must match the number in the folder's name.
    EXPECT_EQ(libraryFolders[9], &lfolder9);
}

}  // namespace
