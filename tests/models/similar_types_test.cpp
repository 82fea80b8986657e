// Similar types with installed liveries, per type and per airline, and the random helpers.
#include "models/similar_types.h"

#include <gtest/gtest.h>

#include "feed/traffic_record.h"
#include "models/livery_test_support.h"

namespace {

using dvtn_test::liv;
using namespace zeb;

using SimilarTypesTest = dvtn_test::LiveryTest;

// Asks for the similar types of an identity that has only its airline and type set.
std::vector<std::string> similarOf(const std::string& airline, const std::string& type) {
    AcIdentity a;
    a.opr = airline;
    a.type = type;
    return gf_airlineSimilarModels(a);
}

// The groups overlap on purpose: A320 and B738 each stand in two. A type takes its partners from
// the group that sorts first, and only those with an installed livery count. A320 thus gets A319
// alone: A321 is not installed, and B738 belongs to the later group.
TEST_F(SimilarTypesTest, GroupsExpandToTheirInstalledPartners) {
    similarGroups = {{"A320", "A321", "A319"}, {"B738", "B737"}, {"B738", "A320"}, {"C172"}};
    build({liv("DLH", "A320", "t1"), liv("ZZZ", "A319", "t2"), liv("KLM", "B738", "t3"), liv("KLM", "B737", "t4")});
    EXPECT_EQ(installedSimilarModels.at("A320"), (std::vector<std::string>{"A319"}));
    EXPECT_EQ(installedSimilarModels.at("A321"), (std::vector<std::string>{"A320", "A319"}));
    EXPECT_EQ(installedSimilarModels.at("A319"), (std::vector<std::string>{"A320"}));
    EXPECT_EQ(installedSimilarModels.at("B738"), (std::vector<std::string>{"A320"}));  // "B738,A320" sorts first
    EXPECT_FALSE(installedSimilarModels.contains("C172"));
    // Five fits one entry each for A320, A321, A319, B738 and B737; C172 is alone in its group.
    EXPECT_TRUE(logHas("5 similar model definitions"));

    // A321 has the partners A320 and A319, but the A319 livery belongs to ZZZ, so only A320
    // remains for DLH.
    EXPECT_EQ(similarOf("DLH", "A321"), (std::vector<std::string>{"A320"}));
    EXPECT_EQ(similarOf("DLH", "A319"), (std::vector<std::string>{"A320"}));
    EXPECT_EQ(similarOf("DLH", "B738"), (std::vector<std::string>{"A320"}));
    EXPECT_TRUE(similarOf("DLH", "A320").empty());  // it has liveries of its own
    EXPECT_TRUE(similarOf("KLM", "B738").empty());
    EXPECT_TRUE(similarOf("XYZ", "A321").empty());

    // A rebuild after a clear keeps the maps and adds only new keys.
    gf_clearLiveryTables();
    // Neither A320 nor A319 is installed any more, yet the entry of A321 must still name both.
    build({liv("DLH", "B737", "t5")});
    EXPECT_EQ(installedSimilarModels.at("A321"), (std::vector<std::string>{"A320", "A319"}));
}

// Only one rotorcraft and one light type are installed, so even a random choice within a category
// has a single possible result. A known type whose category has nothing installed gets an empty
// list, not the light fallback of an unknown type.
TEST_F(SimilarTypesTest, TypesWithoutSimilarTypesFallBackToTheirCategory) {
    rotorcraftModels.insert("R22");
    build({liv("AMB", "EC35", "t1"), liv("PVT", "C172", "t2")});
    EXPECT_EQ(gf_similarInstalledModels("H135"), (std::vector<std::string>{"EC35"}));  // its group
    EXPECT_EQ(gf_similarInstalledModels("R22"), (std::vector<std::string>{"EC35"}));   // random rotorcraft
    EXPECT_EQ(gf_similarInstalledModels("XX99"), (std::vector<std::string>{"C172"}));  // unknown: light
    EXPECT_TRUE(gf_similarInstalledModels("C25A").empty());                            // no buzjet installed
    EXPECT_TRUE(gf_similarInstalledModels("B77W").empty());                            // heavy
}

TEST_F(SimilarTypesTest, RandomHelpersFollowTheSetting) {
    std::vector<std::string> list{"A", "B", "C", "D", "E", "F"};
    RANDOM.value = false;
    // Repeated because a single random draw could give 0, or leave the order unchanged, by chance.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(gf_randomIndex(6), 0u);
        gf_shuffle(list);
    }
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    RANDOM.value = true;
    // Sizes 0 and 1 leave nothing to choose and must give 0 with RANDOM on as well.
    EXPECT_EQ(gf_randomIndex(0), 0u);
    EXPECT_EQ(gf_randomIndex(1), 0u);
    std::set<std::size_t> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(gf_randomIndex(3));
    // Checks both bounds: 0 to 2 all occur and 3 never does. With even odds, 200 draws miss one of
    // the three with a chance of about 6e-36.
    EXPECT_EQ(seen, (std::set<std::size_t>{0, 1, 2}));
    std::set<std::vector<std::string>> orders;
    for (int i = 0; i < 20; ++i) {
        gf_shuffle(list);
        orders.insert(list);
    }
    // Six elements have 720 orders, so two different ones in 20 shuffles is a very mild demand.
    EXPECT_GT(orders.size(), 1u);
}

}  // namespace
