// Registration codes: the lines of the user's files, VAV-regcodes.xml, and the map filled from the
// in-line codes, the download server's file (a file:// mirror) and the user's files, with the
// two report files.
#include "models/regcodes.h"

#include <gtest/gtest.h>

#include "models/code_decoder.h"
#include "models/liveries_internal.h"
#include "models/livery_test_support.h"
#include "support/zip_bytes.h"

namespace fs = std::filesystem;
using dvtn_test::liv;
using namespace zeb;

namespace {

// Adds the server side to the livery fixture: the helpers build coded XML, zip it and put it where
// the download looks for it. Call them before build(), which fetches the file while it fills
// regcodeMap.
class RegcodesTest : public dvtn_test::LiveryTest {
  protected:
    // VAV-regcodes.zip on the mirror with one VAV-regcodes.xml of these "livery" elements.
    void serveVav(const std::string& liveries) const {
        serveVavText("<?xml version=\"1.0\"?>\n<VAV-regcodes>\n" + liveries + "</VAV-regcodes>\n");
    }
    // Takes the XML as it is, so that a test can also serve text that does not parse or a code the
    // decoder rejects.
    void serveVavText(const std::string& xml) const {
        folder.write("server/VAV-regcodes.zip", dvtn_test::zipBytes({{"VAV-regcodes.xml", xml}}));
    }
    // Encodes each code by itself and joins them with commas; an empty list gives an empty reg
    // attribute. The title is not escaped, so it must hold no quote, ampersand or angle bracket.
    static std::string vavLivery(const std::string& title, std::vector<std::string> regs, bool special = false) {
        std::string coded;
        for (const auto& r : regs)
            coded += (coded.empty() ? "" : ",") + gf_encodeRegcode(r);
        return fmt::format("<livery title=\"{}\" reg=\"{}\"{}/>\n", title, coded, special ? " special=\"Y\"" : "");
    }
    std::vector<std::string> offlineReport() const {
        return dvtn_test::readLines(folder.path() / "output/info/OfflineRegcodes.txt");
    }
};

// One line of a user file and its outcome. The result and the entries are separate checks, because
// a line can fail and still deliver its good codes.
struct LineCase {
    const char* line;
    bool ok;
    std::vector<RegcodeEntry> entries;
    const char* logged;  // a line the log must hold, or ""
};

TEST_F(RegcodesTest, TextLinesGiveEntriesOrLoggedErrors) {
    const std::string bigLine(100000, 'x');
    // The length is given because of the NUL inside: without it the string would end after "AB".
    const std::string binary("T\x01\xff;\x80\x90,AB\0CD;#", 15);
    // In a list a code needs more than two characters: "T;AB,X" loses both and gives no entry,
    // while "T;ABC,X;#" keeps ABC but still reports failure. A repeated code counts once. A list
    // is special only with #, and a third semicolon makes the format wrong.
    const std::vector<LineCase> cases = {
        {"", true, {}, ""},
        {"Title only", true, {{"Title only", {}, false}}, ""},
        {"Title;", true, {{"Title", {}, false}}, ""},
        {";;Title;;", true, {{"Title", {}, false}}, ""},
        {" Title ; PH-BXA ", true, {{"Title", {"PH-BXA"}, true}}, ""},
        {"T;AB", true, {{"T", {"AB"}, true}}, ""},            // one code: only 12 at most
        {"T;PH-BXA;x", true, {{"T", {"PH-BXA"}, true}}, ""},  // one code: always special
        {"T;ABCDEFGHIJKLM", false, {}, "===> wrong regcode length \"ABCDEFGHIJKLM\" in f.txt"},
        {"T;,", false, {}, "===> wrong regcode length \"\" in f.txt"},  // an empty single code
        {"T;ABC,X;#", false, {{"T", {"ABC"}, true}}, "===> wrong regcode length \"X\" in f.txt"},
        {"T;DEF,ABC,DEF", true, {{"T", {"ABC", "DEF"}, false}}, ""},
        {"T;DEF,ABC;*", true, {{"T", {"ABC", "DEF"}, false}}, ""},
        {"T;AB,X", false, {}, "===> f.txt ; regs empty? "},
        {"a;b;c;d", false, {}, "===> f.txt: wrong format \"a;b;c;d\""},
        {";;;", false, {}, "===> f.txt: wrong format \";;;\""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<RegcodeEntry> entries;
        EXPECT_EQ(lf_parseRegcodesLine("f.txt", c.line, entries), c.ok);
        EXPECT_EQ(entries, c.entries);
        // An empty text means there is no log line to look for. The log grows over all cases, so
        // each expected line names its own bad input.
        if (*c.logged) {
            EXPECT_TRUE(logHas(c.logged));
        }
    }
    // Outside input of any shape ends as an entry or an error.
    for (const std::string& line : {bigLine, binary, bigLine + ";" + bigLine, std::string(5000, ',')}) {
        std::vector<RegcodeEntry> entries;
        lf_parseRegcodesLine("f.txt", line, entries);
        // The result is left open on purpose: what counts is that the call returns and adds no
        // more than one entry for a line.
        EXPECT_LE(entries.size(), 1u);
    }
}

TEST_F(RegcodesTest, FolderReadsTxtFilesOfAnyCaseOnly) {
    // Upper-case extension and Windows line ends: neither may keep the file out or leave a
    // carriage return in a title. A line with just a title becomes an entry without codes.
    folder.write("input/my_regcodes/a.TXT", "A title;PH-AAA,PH-AAB\r\nDon't use\r\n");
    folder.write("input/my_regcodes/b.txt", "B title;D-ABCD\n");
    folder.write("input/my_regcodes/c.xml", "C title;D-ABCE\n");
    folder.write("input/my_regcodes/sub/d.txt", "D title;D-ABCF\n");
    std::vector<RegcodeEntry> entries;
    EXPECT_TRUE(gf_readRegcodesFolder("input/my_regcodes", entries));
    // The order in which a folder lists its files is not fixed, so the entries are sorted before
    // the comparison.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.title < b.title; });
    EXPECT_EQ(entries,
              (std::vector<RegcodeEntry>{
                  {"A title", {"PH-AAA", "PH-AAB"}, false}, {"B title", {"D-ABCD"}, true}, {"Don't use", {}, false}}));
    EXPECT_TRUE(logHas("3 liveries read"));

    folder.write("input/my_regcodes/e.txt", "bad;line;x;y\n");
    entries.clear();
    // One bad line in one file makes the whole result false, so a caller must not take false to
    // mean that nothing was read.
    EXPECT_FALSE(gf_readRegcodesFolder("input/my_regcodes", entries));
    EXPECT_EQ(entries.size(), 3u);  // the good lines stay

    entries.clear();
    EXPECT_FALSE(gf_readRegcodesFolder("input/missing", entries));
    // Only the start of the line is searched, as the rest is the system's own error text.
    EXPECT_FALSE(logFrom("===> Error in reading regcode file input/missing, what: ").empty());
}

TEST_F(RegcodesTest, VavXmlDecodesCodesReadsSpecialAndKeepsBackups) {
    // Six elements give four entries: the ones with an empty or missing title are skipped, while
    // T3 and T4 stay without codes, whether reg is missing or empty. The value "no" does not make
    // T4 special.
    const std::string xml = "<?xml version=\"1.0\"?>\n<VAV-regcodes>\n" + vavLivery("T1", {"PH-BXB", "PH-BXA"}) +
                            vavLivery("T2", {"D-AIZA"}, true) +
                            "<livery title=\"\" reg=\"x\"/>\n<livery reg=\"x\"/>\n" +
                            "<livery title=\"T3\"/>\n<livery title=\"T4\" reg=\"\" special=\"no\"/>\n</VAV-regcodes>\n";
    const fs::path file = folder.write("input/VAV-regcodes.xml", xml);
    std::vector<RegcodeEntry> entries;
    ASSERT_TRUE(gf_readVavRegcodesXml(file, entries));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].title, "T1");
    // Number and membership are checked instead of the sequence, so the test does not depend on
    // the order of the codes.
    EXPECT_EQ(entries[0].codes.size(), 2u);
    EXPECT_TRUE(std::find(entries[0].codes.begin(), entries[0].codes.end(), "PH-BXA") != entries[0].codes.end());
    EXPECT_EQ(entries[1], (RegcodeEntry{"T2", {"D-AIZA"}, true}));
    EXPECT_EQ(entries[2], (RegcodeEntry{"T3", {}, false}));
    EXPECT_EQ(entries[3], (RegcodeEntry{"T4", {}, false}));
    EXPECT_TRUE(fs::exists("input/VAV-regcodes0.xml"));
    EXPECT_TRUE(logHas("4 liveries read from " + file.string()));

    folder.write("input/bad.xml", "<VAV-regcodes><livery");
    EXPECT_FALSE(gf_readVavRegcodesXml("input/bad.xml", entries));
    EXPECT_TRUE(logHas("===> Failed to load input/bad.xml"));

    // A stored registration the decoder rejects passes its exception up.
    folder.write("input/long.xml", "<VAV-regcodes><livery title=\"T\" reg=\"ABCDEFGHIJKLMNOPQ\"/></VAV-regcodes>");
    EXPECT_THROW(gf_readVavRegcodesXml("input/long.xml", entries), std::out_of_range);
}

// Later sources win over earlier ones, except among the in-line codes, where the first livery
// keeps the code and the others are reported as clashes.
TEST_F(RegcodesTest, MapTakesInlineThenServerThenUserCodesAndWritesBothReports) {
    // Three of these codes are new: PH-BXB, PH-BXC and D-AIZA. PH-BXA already leads to the same
    // title from the in-line codes, and PH-ZZZ is dropped because its title is not in the list.
    serveVav(vavLivery("KLM B738", {"PH-BXA", "PH-BXB"}) + vavLivery("KLM B738 special", {"PH-BXC"}, true) +
             vavLivery("Not installed", {"PH-ZZZ"}) + vavLivery("DLH A320", {"D-AIZA"}));
    // PH-BXD and PH-BXE are new, PH-BXB moves to another title, and D-AIZA is unchanged. The
    // second line is special without a mark, since it has a single code.
    folder.write("input/my_regcodes/mine.txt", "KLM B738 special;PH-BXB,PH-BXD,PH-BXE;#\nDLH A320;D-AIZA\n");
    build({liv("KLM", "B738", "KLM B738", false, "PH-BXA"), liv("KLM", "B738", "KLM B738 special", false, "PH-BXA"),
           liv("KLM", "B738", "KLM B738 third", false, "PH-BXA"), liv("DLH", "A320", "DLH A320", false, "D-AIZB")});

    EXPECT_EQ(regcodeMap.at("PH-BXA"), "KLM B738");          // in-line, the first in list order
    EXPECT_EQ(regcodeMap.at("PH-BXB"), "KLM B738 special");  // the user's file over the server's
    EXPECT_EQ(regcodeMap.at("PH-BXC"), "KLM B738 special");
    EXPECT_EQ(regcodeMap.at("D-AIZA"), "DLH A320");
    EXPECT_EQ(regcodeMap.at("D-AIZB"), "DLH A320");
    EXPECT_FALSE(regcodeMap.contains("PH-ZZZ"));
    // Two in-line codes, three from the server and two from the user.
    EXPECT_EQ(regcodeMap.size(), 7u);
    std::vector<std::string> special(specialLiveries.begin(), specialLiveries.end());
    // A title marked by both sources appears twice, server first. The report therefore counts one
    // special for the server and two for the user, by title and not by code.
    EXPECT_EQ(special, (std::vector<std::string>{"KLM B738 special", "KLM B738 special", "DLH A320"}));

    EXPECT_EQ(dvtn_test::readLines(folder.path() / "output/errors/InlineRegcodes.txt"),
              (std::vector<std::string>{"PH-BXA \"KLM B738 special\" => already in use by \"KLM B738\"",
                                        "PH-BXA \"KLM B738 third\" => already in use by \"KLM B738\""}));
    EXPECT_EQ(offlineReport(), (std::vector<std::string>{
                                   "Processing file input/VAV-regcodes.xml",
                                   "3 new regcodes added, 1 regcode defined as special",
                                   "Processing files in input/my_regcodes",
                                   "   regcode PH-BXB for \"KLM B738 special\", instead of the same for \"KLM B738\"",
                                   "2 new regcodes added, 1 regcode replaced, 2 regcodes defined as special",
                               }));
    // The downloaded file is removed after use, and only the numbered backup remains.
    EXPECT_FALSE(fs::exists("input/VAV-regcodes.xml"));
    EXPECT_TRUE(fs::exists("input/VAV-regcodes0.xml"));
    EXPECT_TRUE(logHas("2 in-line regcode clashes, see \"output/errors/InlineRegcodes.txt\""));
    EXPECT_TRUE(logHas("Offline regcode files processed, results can be found in \"output/info/OfflineRegcodes.txt\""));
    EXPECT_TRUE(logHas("3 special liveries"));
    EXPECT_TRUE(logHas("7 registration codes"));
}

TEST_F(RegcodesTest, ServerFileThatDoesNotLoadStillLetsTheUserFilesIn) {
    serveVavText("not xml <");
    // The second line has too many fields and is logged, but the first must still reach the map.
    folder.write("input/my_regcodes/mine.txt", "DLH A320;D-AIZA\nbroken;a;b;c\n");
    folder.write("output/info/OfflineRegcodes.txt", "old\n");
    build({liv("DLH", "A320", "DLH A320")});
    EXPECT_EQ(regcodeMap.at("D-AIZA"), "DLH A320");
    EXPECT_TRUE(logHas("===> Failed to load input/VAV-regcodes.xml"));
    // The old content is gone, so the report is written anew. The server part still ends with its
    // count, zero, before the user part begins.
    EXPECT_EQ(offlineReport(), (std::vector<std::string>{
                                   "Processing file input/VAV-regcodes.xml",
                                   "There were errors in processing the VAV-regcode file \"input/VAV-regcodes.xml\", "
                                   "see the Log.txt",
                                   "0 new regcodes added",
                                   "Processing files in input/my_regcodes",
                                   "1 new regcode added, 1 regcode defined as special",
                               }));
    EXPECT_TRUE(
        logHas("There were errors in processing the regcode files in folder \"input/my_regcodes\", see the "
               "Log.txt"));
    EXPECT_FALSE(fs::exists("input/VAV-regcodes.xml"));
    EXPECT_FALSE(fs::exists("output/errors/InlineRegcodes.txt"));  // no clash, no file
}

// A folder that holds only another folder is no source. The report of an earlier run must go as
// well, or it would look like the result of this one.
TEST_F(RegcodesTest, NoSourceAtAllWritesNoReport) {
    folder.write("output/info/OfflineRegcodes.txt", "old\n");
    fs::create_directories("input/my_regcodes/only_a_folder");
    build({liv("DLH", "A320", "DLH A320")});
    EXPECT_TRUE(logHas("===> reading VAV-regcodes failed?"));
    EXPECT_FALSE(fs::exists("output/info/OfflineRegcodes.txt"));
    EXPECT_FALSE(logHas("Processing regcodes file"));
}

// Called directly, without building the index. The removal of the download has to happen even when
// an exception leaves the function.
TEST_F(RegcodesTest, StoredCodeTheDecoderRejectsPassesUpAndTheFileGoes) {
    serveVavText("<VAV-regcodes><livery title=\"T\" reg=\"ABCDEFGHIJKLMNOPQ\"/></VAV-regcodes>");
    EXPECT_THROW(lf_processOfflineRegcodes(), std::out_of_range);
    EXPECT_FALSE(fs::exists("input/VAV-regcodes.xml"));
}

// A title without any code means the livery is not to be used; titles with codes are left out of
// the set. This path downloads the server file itself and also has to remove it afterwards.
TEST_F(RegcodesTest, DontUseTitlesComeFromBothSources) {
    serveVav(vavLivery("Server skip", {}) + vavLivery("Has codes", {"PH-BXA"}));
    folder.write("input/my_regcodes/mine.txt", "User skip\nUser codes;D-AIZA\n");
    lf_readDontUseTitles();
    EXPECT_EQ(dontUseTitles, (std::unordered_set<std::string>{"Server skip", "User skip"}));
    EXPECT_TRUE(logHas("1 don't use title read"));
    EXPECT_TRUE(logHas("1 don't use title read from files in input/my_regcodes"));
    EXPECT_FALSE(fs::exists("input/VAV-regcodes.xml"));
}

}  // namespace
