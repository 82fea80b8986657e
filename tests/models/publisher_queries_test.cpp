#include "models/publisher_queries.h"

#include <gtest/gtest.h>

#include "models/model_database.h"
#include "support/logged_folder_test.h"

using namespace zeb;

namespace {

using PublisherQueriesTest = dvtn_test::LoggedFolderTest;

TEST(PublisherQueries, NameMatchesIgnoreCaseAndSurviveBadPatterns) {
    EXPECT_TRUE(gf_publisherNameMatches("Scenery by my pub", "My Pub"));
    EXPECT_FALSE(gf_publisherNameMatches("Scenery by mypub", "My Pub"));
    EXPECT_TRUE(gf_publisherNameMatches("abc-x1-def", "X."));     // the name is a pattern
    EXPECT_FALSE(gf_publisherNameMatches("A(B scenery", "A(B"));  // invalid pattern: false, no exception
}

TEST(PublisherQueries, PublisherOfTakesTheFirstMatchingGroup) {
    publisherGroups = {{"MyPub", "My Pub"}, {"Other", "A(B"}, {"Zeta"}};
    EXPECT_EQ(gf_publisherOf("Scenery by my pub"), "MyPub");
    EXPECT_EQ(gf_publisherOf("package A(B airports"), "Other");  // by containment only
    EXPECT_EQ(gf_publisherOf("zeta-eham"), "Zeta");
    EXPECT_EQ(gf_publisherOf("nobody"), "unknown");
    publisherGroups = {{""}};  // an empty name is in every text
    EXPECT_EQ(gf_publisherOf("anything"), "");
    publisherGroups.clear();
}

TEST_F(PublisherQueriesTest, AirportEntryGivesTheStandCount) {
    int count = 42;
    const gf_matchArptEntry match("Northwind", "EDDF", count);
    EXPECT_FALSE(match("EHAM180"));
    EXPECT_EQ(count, 42);
    EXPECT_TRUE(match("EDDF007"));
    EXPECT_EQ(count, 7);
    // No number after the code: logged, the count stays, and the entry still counts.
    count = 42;
    EXPECT_TRUE(match("EDDF"));
    EXPECT_TRUE(match("EDDFX12"));
    EXPECT_TRUE(match("EDDF99999999999"));
    EXPECT_EQ(count, 42);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "===> Northwind EDDF EDDF stoi");
    EXPECT_EQ(lines[1], "===> Northwind EDDF EDDFX12 stoi");
}

}  // namespace
