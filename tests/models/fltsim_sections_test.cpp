// The [fltsim.N] section processors: records, drops and report lines.
#include <gtest/gtest.h>

#include "livery_scan_test_support.h"

namespace dvtn_test {
namespace {

using namespace zeb;

// One section to process: the key lines below its header, the aircraft type of its file, and what
// must come out.
struct SectionCase {
    std::vector<std::string> keys;
    std::string type;
    // Expected record: airline "" for none.
    std::string airline;
    // Compared only when a record is expected, as is the cargo flag.
    std::string atcId;
    bool cargo;
    std::string report;  // incompleteSectionReport line, "" for none
};

TEST_F(LiveryScanTest, StandardSections) {
    const std::string t = "title=T";
    // Cargo needs CARGO as the only parking type; with GATE_MEDIUM beside it the flag stays false.
    // A list of registrations or one with a wild card costs the record its atc id, not its place.
    // Without an airline key the registration is looked up, so D-AIAB gives DLH, while a C172
    // falls back to PVT. Two title keys, two atc_id keys or two known airlines drop the section,
    // but an unknown QQQ before BAW does not count as a second airline.
    const SectionCase cases[] = {
        {{t, "icao_airline=DLH", "atc_parking_types=GATE_HEAVY", "atc_id=D-AIAB"}, "A320", "DLH", "D-AIAB", false, ""},
        {{t, "icao_airline=DLH", "atc_parking_types=CARGO"}, "A320", "DLH", "", true, ""},
        {{t, "icao_airline=DLH", "atc_parking_types=CARGO, GATE_MEDIUM"}, "A320", "DLH", "", false, ""},
        {{t, "icao_airline=ZZZZ", "atc_id=D-AIAB"}, "A320", "ZZZ", "", false, ""},
        {{t, "icao_airline=DLHX"}, "A320", "DLH", "", false, ""},
        {{t, "icao_airline=DLH", "atc_id=D-AIAB;old"}, "A320", "DLH", "D-AIAB", false, ""},
        {{t, "icao_airline=DLH", "atc_id=D-AIAB,D-AIAC"}, "A320", "DLH", "", false, ""},
        {{t, "icao_airline=DLH", "atc_id=D-AIAB,,D-AIAC"}, "A320", "DLH", "", false, ""},
        {{t, "icao_airline=DLH", "atc_id=D-A*BC"}, "A320", "DLH", "", false, ""},
        {{t, "atc_id=D-AIAB"}, "B738", "DLH", "D-AIAB", false, ""},
        {{t, "atc_id=D-XXXX"}, "C172", "PVT", "D-XXXX", false, ""},
        {{t, "atc_id=D-XXXX"},
         "B744",
         "",
         "",
         false,
         "\"f\" \"[fltsim.0]\" has no airline and its regcode is not in my dbase (very old liv?)"},
        // A record without an airline names nobody: as if the registration were unknown.
        {{t, "atc_id=D-EFGH"},
         "A320",
         "",
         "",
         false,
         "\"f\" \"[fltsim.0]\" has no airline and its regcode is not in my dbase (very old liv?)"},
        {{"title=Cessna N12 private"}, "C172", "PVT", "N12", false, ""},
        {{t}, "A320", "", "", false, "\"f\" \"[fltsim.0]\" has no airline and no regcode info"},
        {{"icao_airline=DLH"}, "A320", "", "", false, "f [fltsim.0] misses title"},
        {{t, "title=U"}, "A320", "", "", false, "f [fltsim.0] has more than one title key"},
        {{t, "icao_airline=DLH", "icao_airline=BAW"},
         "A320",
         "",
         "",
         false,
         "f [fltsim.0] has more than one icao_airline key"},
        {{t, "atc_id=D-AIAB", "atc_id=D-AIAC"}, "A320", "", "", false, "f, [fltsim.0], has more than one atc_id key"},
        {{t, "icao_airline=QQQ", "icao_airline=BAW"}, "A320", "BAW", "", false, ""},
        {{t, "icao_airline=RFO"}, "A320", "", "", false, ""},
        {{"title=X-STUB", "icao_airline=DLH"}, "A320", "", "", false, ""},
        {{"title=PMDG 737 house", "icao_airline=DLH"}, "B738", "", "", false, ""},
        {{t, "icao_airline=DLH", "", "// end"}, "A320", "DLH", "", false, ""},
    };
    int n = 0;
    for (const SectionCase& c : cases) {
        // Most rows use the title T, and a title can be claimed once, so without the reset the
        // later rows would be refused as duplicates.
        gf_resetLiveryScanState();
        std::vector<std::string> lines = section(c.keys);
        const auto result = lf_procesFltSimSection(7, lines, c.type, "f/aircraft.cfg", "f");
        SCOPED_TRACE(::testing::Message() << "case " << n++);
        if (c.airline.empty()) {
            EXPECT_TRUE(result.empty());
        } else {
            ASSERT_EQ(result.size(), 1u);
            // The title is taken from the result itself, so this comparison leaves it open and
            // checks the other fields.
            EXPECT_EQ(result[0], (LiveryData{c.airline, c.type, result[0].title, c.atcId, 7, c.cargo}));
            // Equality of records ignores the folder index, so it is checked apart.
            EXPECT_EQ(result[0].folderIndex, 7);
        }
        // Some sections are dropped without a line: those with RFO, the X-STUB title and the PMDG
        // title expect neither a record nor a report.
        EXPECT_EQ(incompleteSectionReport.lines,
                  c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    }
    // The reset leaves the log alone, so lines written by earlier cases can still be found after
    // the loop.
    EXPECT_TRUE(logHas("empty regcode in T D-AIAB,,D-AIAC"));
    EXPECT_TRUE(logHas("===> T D-A*BC wild cards no longer supported, atc_id skipped "));
}

// The calls build on each other without a reset: the second section is refused because the first
// has already claimed its title.
TEST_F(LiveryScanTest, StandardSectionSideEffects) {
    std::vector<std::string> a = section({"title=Same", "icao_airline=DLH"});
    std::vector<std::string> b = section({"title=Same", "icao_airline=BAW"}, "[fltsim.1]");
    EXPECT_EQ(lf_procesFltSimSection(1, a, "A320", "f/aircraft.cfg", "f").size(), 1u);
    EXPECT_TRUE(lf_procesFltSimSection(1, b, "A320", "f/aircraft.cfg", "f").empty());
    EXPECT_EQ(incompleteSectionReport.lines, std::vector<std::string>{"f [fltsim.1] title \"Same\" already exists"});
    // The unknown airline goes to a report of its own, with the file and the section header.
    std::vector<std::string> bad = section({"title=Other", "icao_airline=QQQ"});
    lf_procesFltSimSection(1, bad, "C172", "f/aircraft.cfg", "f");
    EXPECT_EQ(invalidAirlineReport.lines, std::vector<std::string>{"QQQ          in f/aircraft.cfg [fltsim.0]"});
    dontUseTitles = {"Skip me"};
    std::vector<std::string> skipped = section({"title=Skip me", "icao_airline=DLH"});
    EXPECT_TRUE(lf_procesFltSimSection(1, skipped, "A320", "f/aircraft.cfg", "f").empty());
    // With the switch off, the kind of title that the standard cases drop gives a record.
    SUPPRESS_STUB.value = false;
    std::vector<std::string> stub = section({"title=X-STUB", "icao_airline=DLH"});
    EXPECT_EQ(lf_procesFltSimSection(1, stub, "A320", "f/aircraft.cfg", "f").size(), 1u);
    // "Skip me" is missing from the claimed titles, so a title on the skip list is dropped before
    // it is claimed.
    EXPECT_EQ(seenTitles.size(), 3u);
    for (const char* title : {"Same", "Other", "X-STUB"})
        EXPECT_TRUE(seenTitles.contains(title)) << title;
}

// The folders are made on disk because a section is dropped when its texture folder does not
// exist.
TEST_F(LiveryScanTest, IvaoSections) {
    const std::filesystem::path a320 = folder.path() / "IVAO_A320";
    const std::filesystem::path wlfa = folder.path() / "IVAO_B738WLfa";
    std::filesystem::create_directories(a320 / "texture.DLH");
    // Sections without a texture key look for a folder with nothing after the dot, so the cases in
    // this folder need it.
    std::filesystem::create_directories(wlfa / "texture.");
    struct Case {
        std::vector<std::string> keys;
        std::filesystem::path folder;
        std::string type;
        std::string airline;
        std::string atcId;
        std::string report;
    };
    const std::string w = wlfa.string();
    const std::string f = a320.string();
    // The airline is read from the title behind the type, with or without a blank, as in "A320DLH
    // 3". In the folder IVAO_B738WLfa the title must start with B738W, so "B738 KLM" names no
    // airline. A title without one falls back on the registration: D-AIAB gives DLH, while D-EFGH
    // is reported as unknown. Unlike in the standard sections, text after a semicolon stays in the
    // atc id.
    const Case cases[] = {
        {{"title=A320 DLH 2", "texture=DLH"}, a320, "A320", "DLH", "", ""},
        {{"title=\"  A320DLH 3 \"", "texture=DLH", "atc_id=D-AIAB;old"}, a320, "A320", "DLH", "D-AIAB;old", ""},
        {{"title=B738W KLM", "atc_id=D-AIAB,D-AIAC"}, wlfa, "B738", "KLM", "", ""},
        {{"title=B738 KLM"},
         wlfa,
         "B738",
         "",
         "",
         w + " [fltsim.0] misses airlinecode in title: B738 KLM, and no regcode"},
        {{"title=A320 x", "texture=DLH", "atc_id=D-AIAB"}, a320, "A320", "DLH", "D-AIAB", ""},
        {{"title=A320 x", "texture=DLH", "atc_id=D-EFGH"},
         a320,
         "A320",
         "",
         "",
         f + " [fltsim.0] misses airlinecode in title: A320 x, and regcode unknownD-EFGH"},
        {{"title=A320 x", "texture=DLH"},
         a320,
         "A320",
         "",
         "",
         f + " [fltsim.0] misses airlinecode in title: A320 x, and no regcode"},
        {{"title=A320 DLH 4", "texture=XYZ"},
         a320,
         "A320",
         "",
         "",
         (a320 / "texture.XYZ").string() + " [fltsim.0] does not exist"},
        {{"texture=DLH"}, a320, "A320", "", "", f + " [fltsim.0] misses title"},
        // Codes the IVAO check refuses: the livery stays, without its atc id.
        {{"title=A320 DLH 5", "texture=DLH", "atc_id=G-BAFM"}, a320, "A320", "DLH", "", ""},
        {{"title=A320 DLH 6", "texture=DLH", "atc_id=D-AIAB, G-BAFM"}, a320, "A320", "DLH", "", ""},
        {{"title=A320 DLH 7", "texture=DLH", "atc_id=D-AIAB,,D-AIAC"}, a320, "A320", "DLH", "", ""},
        {{"title=A320 DLH 8", "texture=DLH", "atc_id=D-AIABCDEFGHIJ"}, a320, "A320", "DLH", "", ""},
        {{"title=A320 DLH 9", "texture=DLH", "atc_id=D-A*BC"}, a320, "A320", "DLH", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Three cases share the title "A320 x", which could be claimed just once without this.
        gf_resetLiveryScanState();
        SCOPED_TRACE(::testing::Message() << "case " << n++);
        std::vector<std::string> lines = section(c.keys);
        // This processor returns a single record instead of a list, and an empty airline means
        // that the section gave none.
        const LiveryData livery = lf_processIvaoFltSimSection(2, lines, c.type, c.folder / "aircraft.cfg", c.folder);
        EXPECT_EQ(livery.airline, c.airline);
        EXPECT_EQ(livery.atcId, c.atcId);
        EXPECT_FALSE(livery.cargo);
        EXPECT_EQ(incompleteSectionReport.lines,
                  c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    }
    EXPECT_TRUE(logHas("removed spaces around title \"  A320DLH 3 \" --> \"A320DLH 3\""));
    EXPECT_TRUE(logHas(" empty regcode in: D-AIAB,,D-AIAC"));
    EXPECT_TRUE(logHas("regcode: D-AIABCDEFGHIJ, has more than 12 chars in title: A320 DLH 8"));
    EXPECT_TRUE(logHas("===> A320 DLH 9 D-A*BC wild cards no longer supported, atc_id skipped "));
    // The refusal of this code leaves no trace in the log, unlike the empty, overlong and wild
    // card codes above.
    EXPECT_TRUE(logFrom("G-BAFM").empty());
}

}  // namespace
}  // namespace dvtn_test
