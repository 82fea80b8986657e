#include "base/util/version.h"

#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using zeb::Version;

TEST(VersionTest, ParsesTextAndJsonForms) {
    struct Case {
        std::string text;
        Version expected;
    };
    const Case cases[] = {
        {"10.9.8", {10, 9, 8}},
        {"007.08.9", {7, 8, 9}},
        {"10-9-8", {10, 9, 8}},
        {R"({"major": 2, "minor": 5, "patch": 1})", {2, 5, 1}},
        {R"({"major": 2})", {2, 0, 0}},
        {R"({"major": 2, "minor": "5", "patch": 1})", {2, 0, 0}},
        {R"({"major": 2.9, "minor": true, "patch": -3.5})", {2, 1, -3}},
        {R"({"major": 2, "minor": 99999999999, "patch": 1})", {2, 0, 0}},
        {"", {}},
        {"abc", {}},
        {"10.9", {}},
        {"10.9.8 ", {}},
        {"10.9.8\r", {}},
        {"v10.9.8", {}},
        {"[1,2,3]", {}},
        {"1.99999999999.3", {1, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Version(c.text), c.expected) << c.text;
    EXPECT_EQ(Version("10.9.8").text(), "10.9.8");
    EXPECT_EQ(zeb::programVersion(), Version(10, 9, 8));
}

TEST(VersionTest, OrdersFieldByFieldAsUnsignedNumbers) {
    EXPECT_LT(Version(10, 9, 8), Version(10, 10, 0));
    EXPECT_LT(Version(10, 9, 8), Version(11, 0, 0));
    EXPECT_LT(Version(10, 9, 8), Version(10, 9, 9));
    EXPECT_EQ(Version(10, 9, 8), Version(10, 9, 8));
    EXPECT_FALSE(Version(10, 9, 8) < Version(10, 9, 8));
    EXPECT_LT(Version(1, 0, 0), Version(-1, 0, 0));  // -1 compares as the largest unsigned value
    EXPECT_LT(Version(), Version(0, 0, 1));
}

namespace {
// What the text form gave when it was read with the standard library's ECMAScript expression
// (kept here only as the reference for short texts; nullopt where the text form does not match).
std::optional<Version> lf_referenceTextForm(const std::string& text) {
    static const std::regex pattern(R"((\d+).(\d+).(\d+))", std::regex::ECMAScript);
    std::smatch m;
    if (!std::regex_match(text, m, pattern))
        return std::nullopt;
    Version v;
    try {
        v.major = std::stoi(m[1].str());
        v.minor = std::stoi(m[2].str());
        v.patch = std::stoi(m[3].str());
    } catch (const std::exception&) {
    }
    return v;
}
}  // namespace

TEST(VersionTest, TextFormMatchesAsTheExpressionDidOnEveryShortText) {
    // Every text of up to six characters over digits, separators, a letter and line ends.
    const std::string alphabet = "10.-a\n\r";
    int compared = 0;
    for (std::size_t length = 1; length <= 6; ++length) {
        std::vector<std::size_t> at(length, 0);
        for (;;) {
            std::string text;
            for (std::size_t i : at)
                text += alphabet[i];
            if (const auto expected = lf_referenceTextForm(text)) {
                EXPECT_EQ(Version(text), *expected) << testing::PrintToString(text);
                ++compared;
            } else {
                EXPECT_EQ(Version(text), Version()) << testing::PrintToString(text);  // no JSON either
            }
            std::size_t k = 0;
            while (k < length && ++at[k] == alphabet.size())
                at[k++] = 0;
            if (k == length)
                break;
        }
    }
    EXPECT_GT(compared, 1000);
    // Groups take as many digits as they can from the left, as the expression's did.
    EXPECT_EQ(Version("12345"), Version(1, 3, 5));
    EXPECT_EQ(Version("1\xC3\xA9"
                      "2\xC3\xA9"
                      "3"),
              Version());  // a separator is one byte
    EXPECT_EQ(Version("1\xA9"
                      "2\xA9"
                      "3"),
              Version(1, 2, 3));
}

TEST(VersionTest, HugeTextsNeitherCrashNorStall) {
    EXPECT_EQ(Version(std::string(30000, '7')), Version());       // numbers past int
    EXPECT_EQ(Version(std::string(1600, '7') + "x"), Version());  // no match, no JSON
    EXPECT_EQ(Version("1.2." + std::string(100000, '0') + "3"), Version(1, 2, 3));
}
