#include "base/util/version.h"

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
