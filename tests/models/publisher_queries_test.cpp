/*
 * Checks how a text such as a package name is assigned to a publisher, and how a stand count is
 * read from an airport entry. gf_publisherNameMatches takes the name as a pattern, and
 * gf_publisherOf goes through the global publisherGroups in order and answers with the first name
 * of the group that fits. gf_matchArptEntry is a function object that reports a match by its
 * result and hands the number out through the caller's int. Only its test needs the log, so only
 * that one runs in the folder fixture.
 */
#include "models/publisher_queries.h"

#include <exception>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/model_database.h"
#include "support/logged_folder_test.h"

using namespace zeb;

namespace {

using PublisherQueriesTest = dvtn_test::LoggedFolderTest;

TEST(PublisherQueries, NameMatchesIgnoreCaseAndSurviveBadPatterns) {
    EXPECT_TRUE(gf_publisherNameMatches("Scenery by my pub", "My Pub"));
    // The blank in the name is part of the pattern, so "mypub" does not fit "My Pub".
    EXPECT_FALSE(gf_publisherNameMatches("Scenery by mypub", "My Pub"));
    EXPECT_TRUE(gf_publisherNameMatches("abc-x1-def", "X."));     // the name is a pattern
    EXPECT_FALSE(gf_publisherNameMatches("A(B scenery", "A(B"));  // invalid pattern: false, no exception
}

TEST(PublisherQueries, NameMatchesAsTheStandardExpressionDid) {
    // The standard library's ECMAScript expression, case ignored, is the reference here.
    auto reference = [](const std::string& text, const std::string& name) {
        try {
            // The whole text must match, and the name goes in without brackets. So "a|b" turns
            // into ".*a|b.*", which fits a text that ends in a or starts with b, but not "abc".
            // The dot stops at line ends, so "ze\nta" does not fit "zeta".
            return std::regex_match(text, std::regex(".*" + name + ".*", std::regex::ECMAScript | std::regex::icase));
        } catch (const std::exception&) {
            return false;
        }
    };
    // Plain names, which a matcher could handle by a simple search, stand beside anchors, classes,
    // repeats and broken patterns, which it could not.
    const std::vector<std::string> names = {"zeta",
                                            "ZETA",
                                            "My Pub",
                                            "X.",
                                            "x\\.y",
                                            ".",
                                            "",
                                            "a|b",
                                            "^abc",
                                            "abc$",
                                            "^abc$",
                                            "[a-c]x",
                                            "[^a]x",
                                            "\\d+",
                                            "a*",
                                            "(ab)+",
                                            "(?:ab)c",
                                            "A(B",
                                            "a)b",
                                            "[ab",
                                            "x{2}",
                                            "a+?",
                                            "\\w-\\w",
                                            "micro.*airport",
                                            "microsoft-airport"};
    // Includes the empty text, line ends at the start, middle and end, and bytes above 127, where
    // case folding and the dot are easily handled differently.
    const std::vector<std::string> texts = {"",
                                            "zeta",
                                            "the ZeTa scenery",
                                            "abc-x1-def",
                                            "x.y",
                                            "xzy",
                                            "a",
                                            "b",
                                            "abc",
                                            "xabc",
                                            "abcx",
                                            "ax",
                                            "cx",
                                            "bx",
                                            "dx",
                                            "\nzeta",
                                            "zeta\r",
                                            "ze\nta",
                                            "12",
                                            "ab",
                                            "ababc",
                                            "A(B",
                                            "a)b",
                                            "xx",
                                            "x-y",
                                            "p/microsoft-airport/x",
                                            "MICROSOFT-AIRPORT-EHAM",
                                            "caf\xC3\xA9 zeta",
                                            "\xC3\xA9"};
    // Each name meets each text, 25 times 29 pairs. PrintToString escapes line ends and odd bytes,
    // so a failing pair can be read in the output.
    for (const auto& name : names) {
        for (const auto& text : texts) {
            EXPECT_EQ(gf_publisherNameMatches(text, name), reference(text, name))
                << testing::PrintToString(text) << " / " << testing::PrintToString(name);
        }
    }
}

// A backtracking matcher that recurses for each character can use up the stack on 50000 of them.
// The cases cover a plain name, a real pattern, a miss and a line end.
TEST(PublisherQueries, LongTextsAreMatchedWithoutACrash) {
    const std::string manifest = std::string(50000, 'a') + " by Zeta Scenery";
    EXPECT_TRUE(gf_publisherNameMatches(manifest, "zeta scenery"));
    EXPECT_TRUE(gf_publisherNameMatches(manifest, "a+ by"));
    EXPECT_FALSE(gf_publisherNameMatches(manifest, "my pub"));
    EXPECT_FALSE(gf_publisherNameMatches(std::string(50000, 'x') + "\n" + "zeta", "zeta"));  // . stops at a line end
}

TEST(PublisherQueries, PublisherOfTakesTheFirstMatchingGroup) {
    publisherGroups = {{"MyPub", "My Pub"}, {"Other", "A(B"}, {"Zeta"}};
    // The second name of the group matches, but the answer is the first, which stands for the
    // whole group.
    EXPECT_EQ(gf_publisherOf("Scenery by my pub"), "MyPub");
    EXPECT_EQ(gf_publisherOf("package A(B airports"), "Other");  // by containment only
    EXPECT_EQ(gf_publisherOf("zeta-eham"), "Zeta");
    EXPECT_EQ(gf_publisherOf("nobody"), "unknown");
    publisherGroups = {{""}};  // an empty name is in every text
    EXPECT_EQ(gf_publisherOf("anything"), "");
    // The table is global, so the empty name would otherwise match every text in later tests of
    // the same process.
    publisherGroups.clear();
}

TEST_F(PublisherQueriesTest, AirportEntryGivesTheStandCount) {
    int count = 42;
    // The object is const and still changes count, so it must refer to the caller's variable,
    // which has to outlive it.
    const gf_matchArptEntry match("Northwind", "EDDF", count);
    EXPECT_FALSE(match("EHAM180"));
    EXPECT_EQ(count, 42);
    // The digits are read as decimal despite the leading zeros, so 007 gives 7.
    EXPECT_TRUE(match("EDDF007"));
    EXPECT_EQ(count, 7);
    // No number after the code: logged, the count stays, and the entry still counts.
    count = 42;
    EXPECT_TRUE(match("EDDF"));
    EXPECT_TRUE(match("EDDFX12"));
    // Eleven digits exceed the largest 32-bit int, 2147483647, so std::stoi throws here just as it
    // does for no digits or a letter.
    EXPECT_TRUE(match("EDDF99999999999"));
    EXPECT_EQ(count, 42);
    const auto lines = logLines();
    // One line for each of the three unreadable numbers. The entry of another airport and the good
    // one log nothing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "===> Northwind EDDF EDDF stoi");
    EXPECT_EQ(lines[1], "===> Northwind EDDF EDDFX12 stoi");
}

}  // namespace
