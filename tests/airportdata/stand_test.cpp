/*
 * Checks how half-hour lists are read and written, how callsigns are split, when two park options
 * count as the same, and how stands find their neighbours. Two helpers build the input: slots()
 * makes a half-hour set, and standsAt() a row of stands numbered from 1, so the expected neighbour
 * lists hold those numbers and not vector indexes. The last test builds random stands and holds
 * the neighbour search to a plain comparison of all pairs.
 */
#include "airportdata/stand.h"

#include <random>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "support/logged_folder_test.h"

using namespace zeb;

namespace {

HalfHours slots(std::initializer_list<int> list) {
    HalfHours set;
    for (int k : list)
        set.set(static_cast<std::size_t>(k));
    return set;
}

class HalfHourTextTest : public dvtn_test::LoggedFolderTest {};

TEST_F(HalfHourTextTest, ParsesAsFarAsTheFirstBadItem) {
    struct Case {
        const char* text;
        // Holds what was read before the first bad item: "3,x,5" gives {3}, and the 5 after the
        // bad item is not picked up. A comma at the end is no bad item, so "3,4," logs nothing.
        HalfHours expected;
        bool logged;
    } cases[] = {
        {"", {}, false},
        {"14,15,16", slots({14, 15, 16}), false},
        {"0,47", slots({0, 47}), false},
        {"3,4,", slots({3, 4}), false},
        {" 5", slots({5}), false},
        {"7x", slots({7}), false},
        {"48", {}, true},
        {"-1", {}, true},
        {"3,x,5", slots({3}), true},
        {"3,,5", slots({3}), true},
        {"99999999999", {}, true},
        // Past plain numbers the careful reading takes over where it stopped.
        {"1,2,48", slots({1, 2}), true},
        {"0047,3", slots({3, 47}), false},
        {"5 ,6", slots({5, 6}), false},
        {"12,+7,x", slots({7, 12}), true},
    };
    for (const Case& c : cases) {
        // The log grows from case to case, so each case compares the growth and not the total. One
        // reading adds at most one line, as it stops at the first bad item.
        const auto before = logLines().size();
        EXPECT_EQ(lf_hours2bitset(c.text), c.expected) << c.text;
        EXPECT_EQ(logLines().size() - before, c.logged ? 1u : 0u) << c.text;
    }
    const auto lines = logLines();
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the line open.
    EXPECT_EQ(lines.at(0).rfind("===> exception bitset::set", 0), 0u) << lines.at(0);
    EXPECT_EQ(lines.at(2), "===> exception stoi in lf_hours2bitset");
    EXPECT_EQ(lf_bitset2hours({}), "");
    EXPECT_EQ(lf_bitset2hours(slots({0})), "0");
    EXPECT_EQ(lf_bitset2hours(slots({14, 15, 40})), "14,15,40");
}

// The second callsign is filled only when the text has exactly one colon: "KLM12:KLM13" gives
// both, while "A:B:C" keeps "A" and leaves the second empty. With nothing before the colon the
// first stays empty and the second is still read.
TEST(OptIdentityTest, CallsignsAndTheDatabaseFallback) {
    struct Case {
        const char* cs;
        const char* cs1;
        const char* cs2;
    } cases[] = {{"KLM12:KLM13", "KLM12", "KLM13"}, {"A:B:C", "A", ""},     {":KLM13", "", "KLM13"},
                 {"KLM12:", "KLM12", ""},           {"KLM12", "KLM12", ""}, {"", "", ""}};
    for (const Case& c : cases) {
        pugi::xml_document doc;
        auto opt = doc.append_child("opt");
        opt.append_attribute("cs") = c.cs;
        opt.append_attribute("airl") = "KLM";
        opt.append_attribute("type") = "B738";
        const OptIdentity id = lf_readOptIdentity(opt);
        EXPECT_EQ(id.callsign1, c.cs1) << c.cs;
        EXPECT_EQ(id.callsign2, c.cs2) << c.cs;
        EXPECT_EQ(id.airline, "KLM");
        EXPECT_EQ(id.type, "B738");
    }
}

// Options match when they share at least one half hour and the identity fields agree. {10, 11} and
// {11, 12} share 11, so they match although serial and fromFile differ; {12} shares nothing with
// {10, 11}.
TEST(ParkPosOptionTest, SameNeedsOverlapAndEqualIdentity) {
    ParkPosOption a{"KLM", "B738", "PH-BXA", "KLM1", "", slots({10, 11}), 1, 3, 1, 1};
    ParkPosOption b = a;
    b.serial = 7;
    b.fromFile = 0;
    b.halfHours = slots({11, 12});
    EXPECT_TRUE(ParkPosOption::isSame(a, b));
    b.halfHours = slots({12});
    EXPECT_FALSE(ParkPosOption::isSame(a, b));
    // Starting again from a full copy means each of the last two checks differs from a in a single
    // field, so that field alone must break the match.
    b = a;
    b.real = 0;
    EXPECT_FALSE(ParkPosOption::isSame(a, b));
    b = a;
    b.day = 4;
    EXPECT_FALSE(ParkPosOption::isSame(a, b));
}

// The box that counts as no position is not symmetric around zero: a first coordinate of 0.0009 is
// inside, while 0.001 and -0.0001 are already outside.
TEST(StandTest, PositionBoxAndRadiusInNm) {
    EXPECT_FALSE(lf_hasPosition({0, 0}));
    EXPECT_FALSE(lf_hasPosition({0.0009, 0.05}));
    EXPECT_FALSE(lf_hasPosition({0.0005, 0.01}));
    EXPECT_TRUE(lf_hasPosition({-0.0001, 0}));
    EXPECT_TRUE(lf_hasPosition({0.001, 0}));
    // The radius goes in as metres and is kept in nautical miles, so metresPerNm comes out as 1.
    // The number stays 0 until the code that builds the list sets it.
    const Stand s("A1", {}, {50, 8, 1.5}, metresPerNm, true, false, false);
    EXPECT_DOUBLE_EQ(s.radius, 1.0);
    EXPECT_EQ(s.number, 0u);
    EXPECT_GE(s.neighbours.capacity(), 8u);
}

// Stands of 20 m radius along a meridian, `metres` apart from the first.
std::vector<Stand> standsAt(std::initializer_list<double> metres) {
    std::vector<Stand> stands;
    for (double m : metres) {
        // One minute of latitude is taken as one nautical mile, so metres / metresPerNm / 60 gives
        // degrees: 36 m is about 0.000324 degrees.
        stands.emplace_back("S" + std::to_string(stands.size() + 1), std::vector<ParkPosOption>{},
                            StandPose{50.0 + m / metresPerNm / 60.0, 8.0, 0}, 20, false, false, false);
        stands.back().number = static_cast<std::uint32_t>(stands.size());
    }
    return stands;
}

// Two radii of 20 m sum to 40 m. At 36 m apart, 1.1 * 36 = 39.6 is below that and the stands are
// neighbours; at 37 m, 40.7 is above it and they are not.
TEST(NeighbourTest, OverlapByOnePointOneTimesTheDistance) {
    auto near = standsAt({0, 36});
    lf_findNeighbourStands(near);
    EXPECT_EQ(near[0].neighbours, std::vector<std::uint32_t>{2});
    EXPECT_EQ(near[1].neighbours, std::vector<std::uint32_t>{1});
    auto far = standsAt({0, 37});
    lf_findNeighbourStands(far);
    EXPECT_TRUE(far[0].neighbours.empty());
    // A new stand reserves room for at least eight neighbours, so this checks that a stand left
    // without any gives that memory back.
    EXPECT_EQ(far[0].neighbours.capacity(), 0u);
    // Same centre; list order kept whatever the latitude order.
    auto many = standsAt({30, 0, 0, 500, 15});
    lf_findNeighbourStands(many);
    // Stand 1 lies 30 m from stands 2 and 3, and 1.1 * 30 = 33 is below 40. Stand 4, at 500 m, is
    // out of reach of the others. The numbers must come out ascending.
    EXPECT_EQ(many[0].neighbours, (std::vector<std::uint32_t>{2, 3, 5}));
    EXPECT_EQ(many[1].neighbours, (std::vector<std::uint32_t>{1, 3, 5}));
    EXPECT_EQ(many[4].neighbours, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(many[3].neighbours.empty());
}

TEST(NeighbourTest, SweepGivesThePairwiseLists) {
    // Random stands of random sizes around three places, one across the date line and one near
    // the pole, against the plain pairwise rule.
    std::mt19937 rng(7);
    // Latitude offsets are a quarter of these, at most 0.001 degrees, so the group at 89.99 never
    // passes the pole.
    std::uniform_real_distribution<double> offset(-0.004, 0.004), metres(5, 60);
    std::vector<Stand> stands;
    for (const GeoPos centre : {GeoPos{50, 8.5}, GeoPos{-16.7, 179.999}, GeoPos{89.99, 10}}) {
        for (int i = 0; i < 150; ++i) {
            double lon = centre.lon + offset(rng);
            // Brings longitudes past the date line back into range: 180.002 becomes -179.998.
            // Stands a few metres apart then have longitudes of opposite sign and must still find
            // each other.
            lon = lon > 180 ? lon - 360 : lon;
            stands.emplace_back("S", std::vector<ParkPosOption>{}, StandPose{centre.lat + offset(rng) / 4, lon, 0},
                                metres(rng), false, false, false);
            stands.back().number = static_cast<std::uint32_t>(stands.size());
        }
    }
    lf_findNeighbourStands(stands);
    std::size_t pairs = 0;
    for (const Stand& a : stands) {
        std::vector<std::uint32_t> expected;
        for (const Stand& b : stands) {
            // The comparison is strict, and the inner loop runs in number order, so the expected
            // list is ascending like the one it is compared with.
            if (b.number != a.number && a.radius + b.radius > 1.1 * gf_distanceNm(a.pos(), b.pos()))
                expected.push_back(b.number);
        }
        EXPECT_EQ(a.neighbours, expected) << a.number;
        pairs += expected.size();
    }
    // Guards against a test that passes because the lists are all empty. An overlap is counted
    // from both of its stands.
    EXPECT_GT(pairs, 300u);
}

}  // namespace
