/*
 * Fixes the edge cases of the string helpers with literal inputs and outputs: trimming, splitting,
 * comparing and preparing text for log lines. The last two tests deal with random numbers, so they
 * check properties of the draws instead of a fixed sequence.
 */
#include "base/util/string_helpers.h"

#include <thread>

#include <gtest/gtest.h>

#include "base/folders.h"

using V = std::vector<std::string>;

TEST(StringHelpersTest, TrimAndSplit) {
    EXPECT_EQ(zeb::gf_trim(" \t \r\n"), "");
    EXPECT_EQ(zeb::gf_trim("  a b\t"), "a b");
    EXPECT_EQ(zeb::gf_trim(""), "");
    EXPECT_EQ(zeb::gf_splitComma("a, b ,,c"), (V{"a", "b", "", "c"}));
    // Empty text gives no parts at all, a leading separator gives an empty first part, and a
    // trailing separator adds nothing.
    EXPECT_EQ(zeb::gf_splitComma(""), V{});
    EXPECT_EQ(zeb::gf_splitComma(",a"), (V{"", "a"}));
    EXPECT_EQ(zeb::gf_splitSemicolon("a;b;"), (V{"a", "b"}));
    EXPECT_EQ(zeb::gf_splitSemicolon(" title ; D-ABCD, D-EFGH ;#"), (V{"title", "D-ABCD, D-EFGH", "#"}));
    // Parts are trimmed before duplicates are dropped, so " a" equals "a", and the result is
    // sorted.
    EXPECT_EQ(zeb::gf_splitCommaSet("b,a,b, a"), (std::list<std::string>{"a", "b"}));
}

TEST(StringHelpersTest, QuotedTextAndCommaLists) {
    EXPECT_EQ(zeb::gf_quotedText("path \"C:\\X\" tail"), "C:\\X");
    EXPECT_EQ(zeb::gf_quotedText("no quotes"), "no quotes");
    // Text without quotes comes back whole, but a single quote without a partner gives an empty
    // result.
    EXPECT_EQ(zeb::gf_quotedText("one \" quote"), "");
    EXPECT_EQ(zeb::gf_quotedText("adjacent \"\" quotes"), "");
    EXPECT_EQ(zeb::gf_quotedText("ends \""), "");
    EXPECT_EQ(zeb::gf_quotedText(""), "");
    struct Case {
        std::string in, out;
    };
    // Blanks around commas go and an empty entry in the middle stays, so "a, ,b" becomes "a,,b",
    // while a trailing comma is dropped.
    const Case cases[] = {{"a,b", "a,b"}, {"a , b", "a,b"}, {"a, ,b", "a,,b"}, {"a, b,", "a,b"}, {"", ""}, {" ", ""}};
    for (const auto& c : cases) {
        std::string text = c.in;
        zeb::gf_normaliseCommaList(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(StringHelpersTest, Comparisons) {
    // Only the second argument is raised to upper case, so the first must already be upper case to
    // match.
    EXPECT_TRUE(zeb::gf_equalsUpper(".XML", ".xml"));
    EXPECT_FALSE(zeb::gf_equalsUpper(".xml", ".XML"));
    EXPECT_TRUE(zeb::gf_equalsUpper("\xC3\xA9", "\xC3\xA9"));  // other bytes compare unchanged
    // The second name must be the first plus exactly one star; the order of the arguments matters.
    EXPECT_TRUE(zeb::gf_isStarredName("AB1", "AB1*"));
    EXPECT_FALSE(zeb::gf_isStarredName("AB1*", "AB1"));
    EXPECT_FALSE(zeb::gf_isStarredName("AB1", "AB2*"));
    EXPECT_FALSE(zeb::gf_isStarredName("AB1", "AB1**"));
}

TEST(StringHelpersTest, LogExcerptKeepsWholeCharacters) {
    EXPECT_EQ(zeb::gf_logExcerpt("abc", 3), "abc");
    EXPECT_EQ(zeb::gf_logExcerpt("abcd", 3), "abc... (4 bytes)");
    // The limit of 3 falls between the two bytes of the last character, so the cut moves back to
    // 2. The number in brackets is the length of the whole text.
    EXPECT_EQ(zeb::gf_logExcerpt("ab\xC3\xA9", 3), "ab... (4 bytes)");  // not half of the e acute
    // Without a limit argument 200 bytes are kept, and the suffix comes on top of them.
    EXPECT_EQ(zeb::gf_logExcerpt(std::string(300, 'x')).size(), 200u + std::string("... (300 bytes)").size());
}

// Names from the disk in log lines: one line each, the log valid UTF-8, valid characters as they are.
TEST(StringHelpersTest, EscapeForLogWritesControlsAndInvalidBytesAsEscapes) {
    struct Case {
        std::string in, out;
    };
    // Backslashes already in the text are not doubled, so paths stay readable but the escaping
    // cannot be reversed. The text with a zero byte needs its length of 18, or the string would
    // end at "nul". Literals are split after some hex escapes because a following letter such as b
    // would be read as another hex digit.
    const Case cases[] = {
        {"C:\\Community\\pkg\\scenery\\AIRPORT.BGL", "C:\\Community\\pkg\\scenery\\AIRPORT.BGL"},
        {"", ""},
        {"two\nlines\r\tx", "two\\nlines\\r\\tx"},
        {std::string("nul\0bell\x07"
                     "esc\x1B del\x7F",
                     18),
         "nul\\x00bell\\x07esc\\x1B del\\x7F"},
        {"Z\xC3\xBCrich \xE2\x9C\x88 \xF0\x9D\x84\x9E",
         "Z\xC3\xBCrich \xE2\x9C\x88 \xF0\x9D\x84\x9E"},  // ü, plane, clef
        {"a\xFF"
         "b",
         "a\\xFFb"},
        {"cut \xC3", "cut \\xC3"},
        {"\xC3(", "\\xC3("},
        {"\x80 stray", "\\x80 stray"},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"past the last \xF4\x90\x80\x80", "past the last \\xF4\\x90\\x80\\x80"},
        {"last \xF4\x8F\xBF\xBF", "last \xF4\x8F\xBF\xBF"},
        {"next line \xC2\x85 nbsp \xC2\xA0", "next line \\u0085 nbsp \xC2\xA0"},  // C1 control, then a letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(zeb::gf_escapeForLog(c.in), c.out) << c.in;
}

TEST(StringHelpersTest, RandomPercentGoesEitherWayByExactlyThePercent) {
    EXPECT_EQ(zeb::gf_randomPercent(100, 0), 100);
    EXPECT_EQ(zeb::gf_randomPercent(100, -5), 100);
    bool up = false, down = false;
    // If both directions are equally likely, 200 draws all going the same way has a chance of 1 in
    // 2^199.
    for (int i = 0; i < 200; ++i) {
        const double v = zeb::gf_randomPercent(100, 10);
        ASSERT_TRUE(v == 90 || v == 110) << v;
        (v > 100 ? up : down) = true;
    }
    EXPECT_TRUE(up && down);
}

TEST(ThreadRngTest, EachThreadHasItsOwnEngine) {
    const std::mt19937* here = &zeb::threadRng();
    EXPECT_EQ(here, &zeb::threadRng());
    const std::mt19937* there = nullptr;
    std::uint32_t firstThere = 0;
    // join() ends the thread before its results are read, so the captured variables need no lock.
    std::thread([&] {
        there = &zeb::threadRng();
        firstThere = zeb::threadRng()();
    }).join();
    EXPECT_NE(here, there);
    // Seeded independently: the other thread's first draw is not this thread's first draw
    // (equal only by a 1 in 2^32 chance).
    EXPECT_NE(zeb::threadRng()(), firstThere);
}
