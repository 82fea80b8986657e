// The meta block of generated XML files, and the XML helpers.
#include "base/xml_meta.h"

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "base/config_params.h"
#include "support/settings_fixture.h"

namespace {

using dvtn_test::SettingsTest;
using namespace zeb;

// timegm reads the fields as UTC whatever the local time zone is, and noon keeps the calendar day
// the same in zones less than twelve hours away. tm_year counts from 1900 and tm_mon from 0, so
// December 2026 is stored as 126 and 11.
std::time_t utc(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return timegm(&t);
}

// Collects the name and value pairs in document order from the meta element at the top. It also
// pins the order of the attributes, which a lookup by name alone would not notice. Without a meta
// element the pugixml handles are null and the result is empty.
std::vector<std::pair<std::string, std::string>> items(const pugi::xml_document& doc) {
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_node info : doc.child("meta").children("info")) {
        EXPECT_STREQ(info.first_attribute().name(), "name");
        EXPECT_STREQ(info.last_attribute().name(), "value");
        out.emplace_back(info.attribute("name").value(), info.attribute("value").value());
    }
    return out;
}

// Runs with both simulator settings, because the setting decides the text of the last item while
// the other four stay the same.
TEST(XmlMeta, WritesTheFiveItemsInOrder) {
    for (bool msfs2020 : {true, false}) {
        MSFS_2020.value = msfs2020;
        // Each round gets a new document, so no item of the 2020 round can be read in the 2024
        // round.
        pugi::xml_document doc;
        ASSERT_TRUE(gf_writeMeta(doc));
        const auto written = items(doc);
        // This must be an ASSERT: the indexes below would read past the end of a shorter list.
        ASSERT_EQ(written.size(), 5u);
        EXPECT_EQ(written[0], (std::pair<std::string, std::string>{"author", "Dorvantine"}));
        EXPECT_EQ(written[1], (std::pair<std::string, std::string>{"version", "10.9.8"}));
        EXPECT_EQ(written[2].first, "date");
        EXPECT_EQ(written[2].second, gf_metaDateText(std::time(nullptr)));
        EXPECT_EQ(written[3], (std::pair<std::string, std::string>{"copyright", copyright.getValue()}));
        // The comparison above would also hold if both texts were empty, so the text itself is
        // checked too.
        EXPECT_FALSE(written[3].second.empty());
        EXPECT_EQ(written[4], (std::pair<std::string, std::string>{"MSFS", msfs2020 ? "2020" : "2024"}));
    }
    // Only a document or an element takes the block.
    pugi::xml_document doc;
    // In pugixml a text node cannot have children, and neither can the null node below, so both
    // calls have to report failure.
    pugi::xml_node text = doc.append_child(pugi::node_pcdata);
    EXPECT_FALSE(gf_writeMeta(text));
    EXPECT_FALSE(gf_writeMeta(pugi::xml_node()));
}

// The text helpers give the bytes a document save gives: every byte value in a value, a NUL
// ending it, and the meta block with the declaration before it.
TEST(XmlMeta, TextHelpersMatchADocumentSave) {
    // Holds the bytes 1 to 255. Byte 0 is left out because the document takes the value as a C
    // string, which would end there.
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    pugi::xml_document doc;
    doc.append_child("e").append_attribute("v") = every.c_str();
    std::ostringstream saved;
    // The raw format adds no indentation or line breaks and the declaration is switched off, so
    // the saved text is the bare element with its one attribute.
    doc.save(saved, "\t", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    std::string direct = "<e";
    // The document got the 255 bytes without a NUL, so the texts can match only if the helper
    // stops at the NUL and drops what follows it.
    gf_appendXmlAttribute(direct, "v", every + std::string(1, '\0') + "after the end");
    EXPECT_EQ(direct + "/>", saved.str());  // a raw save closes without the space

    pugi::xml_document metaDoc;
    ASSERT_TRUE(gf_writeMeta(metaDoc));
    std::ostringstream metaSaved;
    // The default format indents with the given tab and puts a declaration in front, so both
    // helpers together have to produce those bytes as well.
    metaDoc.save(metaSaved, "\t", pugi::format_default, pugi::encoding_utf8);
    std::string text;
    // Both helpers append to the same string, so the order of the calls is the order of the text.
    gf_appendXmlDeclaration(text);
    gf_appendMetaText(text);
    EXPECT_EQ(text, metaSaved.str());
}

// Every escaped byte at every place of plain values of every length up to 42 (bytes above 127
// among them, which the word-wise test must not take for escaped ones): the value is not plain,
// and the attribute is the document save's.
TEST(XmlMeta, EscapedByteFoundAtEveryPlace) {
    // With the control bytes added below this makes 35 bytes. The greater-than sign, the
    // apostrophe and byte 127 are in the plain text instead, because they have to pass unescaped.
    std::string escaped = "&<\"";
    for (int c = 0; c < 32; ++c)
        escaped += static_cast<char>(c);
    // The two parts have 20 and 22 bytes, 42 together. Single bytes such as 0xff and 0x80 are not
    // valid UTF-8 on their own, so the check has to work on bytes and not on characters.
    const std::string plain =
        std::string("Ab\xc3\xa9\xff\x80 z>'=9~\x7f\xe2\x82\xac_-.") + "Zy1 \xc2\xa0!#$%()*+,/:;?@[]";
    // Size 0 is included: the empty text counts as plain. The sizes up to 42 add up to 903 places,
    // which with 35 escaped bytes makes 31605 values.
    for (std::size_t size = 0; size <= plain.size(); ++size) {
        EXPECT_TRUE(gf_isPlainXmlText(plain.substr(0, size))) << size;
        for (const char c : escaped)
            for (std::size_t at = 0; at < size; ++at) {
                std::string value = plain.substr(0, size);
                // Overwriting a byte instead of inserting one keeps the length, so place and
                // length are tested independently.
                value[at] = c;
                // The byte is shown as a number because a control character would be unreadable in
                // the message.
                SCOPED_TRACE(testing::Message() << "byte " << int(c) << " at " << at << " of " << size);
                EXPECT_FALSE(gf_isPlainXmlText(value));
                pugi::xml_document doc;
                // For byte 0 the C string ends at the replaced place: with size 5 and place 2 the
                // document gets "Ab", and the helper has to cut its value there too.
                doc.append_child("e").append_attribute("v") = value.c_str();
                std::ostringstream saved;
                doc.save(saved, "\t", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
                std::string direct = "<e";
                gf_appendXmlAttribute(direct, "v", value);
                EXPECT_EQ(direct + "/>", saved.str());
            }
    }
}

// A day below 10 is padded with a space, so the 5th and the 15th give texts of the same length.
// The last case covers the first month and the change of year.
TEST(XmlMeta, DateIsMonthDayRightAlignedAndYear) {
    EXPECT_EQ(gf_metaDateText(utc(2026, 12, 5)), "Dec  5, 2026");
    EXPECT_EQ(gf_metaDateText(utc(2026, 12, 15)), "Dec 15, 2026");
    EXPECT_EQ(gf_metaDateText(utc(2027, 1, 1)), "Jan  1, 2027");
}

// One document for the checker, with the verdict expected of it.
struct CheckCase {
    const char* name;
    const char* xml;
    bool passes;
};

// The checker looks for the presence of the three items, not for their order or content: empty
// values pass, and so does a missing value attribute.
TEST_F(SettingsTest, CheckerNeedsAuthorDateAndVersionAtTheTop) {
    const std::vector<CheckCase> cases = {
        {"complete", R"(<meta><info name="author" value="Dorvantine"/><info name="version" value="1.0.0"/>
                        <info name="date" value="Dec  5, 2026"/><info name="copyright" value="c"/>
                        <info name="MSFS" value="2020"/></meta><liveries/>)",
         true},
        {"empty values",
         R"(<meta><info name="author" value=""/><info name="date"/><info name="version" value=""/></meta>)", true},
        {"no copyright or MSFS",
         R"(<meta><info name="author" value="a"/><info name="date" value="d"/><info name="version" value="v"/></meta>)",
         true},
        {"no version", R"(<meta><info name="author" value="a"/><info name="date" value="d"/></meta>)", false},
        {"no meta", R"(<liveries/>)", false},
        {"meta not at the top",
         R"(<root><meta><info name="author" value="a"/><info name="date" value="d"/><info name="version" value="v"/></meta></root>)",
         false},
    };
    // Counts the log lines to expect. A failing case is checked twice below and logs once per
    // check, so the three failing cases give 6.
    int failures = 0;
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document doc;
        // Without this stop, a document that failed to parse could satisfy a case that expects
        // rejection for the wrong reason.
        ASSERT_TRUE(doc.load_string(c.xml));
        EXPECT_EQ(gf_checkMeta(doc), c.passes);
        // From any node of the document: the path starts at its root.
        EXPECT_EQ(gf_checkMeta(doc.last_child()), c.passes);
        if (!c.passes)
            failures += 2;
    }
    // An exact count also shows that the passing cases logged nothing.
    EXPECT_EQ(count(logText(), "===> meta data incorrect?\r\n"), failures);
}

// Tells three results apart: the value, an empty text for an item without a value attribute, and
// no result for an item that is absent.
TEST(XmlMeta, ReadsAnItemAndItsAttributeText) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<meta><info name="version" value="10.9.8"/><info name="date"/></meta>)"));
    EXPECT_EQ(gf_readMetaItem(doc, version), "10.9.8");
    EXPECT_EQ(gf_readMetaItem(doc, date), "");
    EXPECT_EQ(gf_readMetaItem(doc, author), std::nullopt);
    EXPECT_EQ(gf_metaXPath("MSFS"), "/meta/info[@name='MSFS']");

    pugi::xml_node info = doc.child("meta").first_child();
    EXPECT_EQ(gf_xmlAttributeText(info, "value"), "10.9.8");
    EXPECT_EQ(gf_xmlAttributeText(info, "missing"), "");
    EXPECT_EQ(gf_xmlAttributeText(pugi::xml_node(), "value"), "");
}

TEST_F(SettingsTest, SaveXmlReplacesTheFileAndLogs) {
    pugi::xml_document doc;
    // One nested element is enough to show the indentation of the saved file.
    doc.append_child("liveries").append_child("liv").append_attribute("title") = "A";
    const std::filesystem::path file = folder.path() / "out.xml";
    folder.write("out.xml", "old");
    EXPECT_TRUE(gf_saveXml(doc, file));
    pugi::xml_document back;
    ASSERT_TRUE(back.load_file(file.c_str()));
    EXPECT_STREQ(back.child("liveries").child("liv").attribute("title").value(), "A");
    // Reads the raw bytes, because parsing the file again would hide its layout. Searching
    // backwards from position 0 can match only at the start, so this is a prefix test.
    const std::string text = dvtn_test::TestFolder::read(file);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<liveries>\n\t<liv", 0), 0u) << text;

    // The folder "missing" is not created, so the file cannot be opened and the failure has to
    // show in both the result and the log.
    EXPECT_FALSE(gf_saveXml(doc, folder.path() / "missing" / "out.xml"));
    const std::string log = logText();
    EXPECT_NE(log.find("\"" + file.string() + "\" saved"), std::string::npos);
    EXPECT_NE(log.find("could not save to \"" + (folder.path() / "missing" / "out.xml").string() + "\""),
              std::string::npos);
    // Nothing but the file itself is left in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
}

}  // namespace
