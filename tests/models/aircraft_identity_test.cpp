// The fixed-width texts of an aircraft's identity and the category names.
#include "models/aircraft_identity.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "models/liveries_internal.h"

namespace {

using namespace zeb;

// All six parameters are strings, so two swapped arguments still compile. Fields not named here
// keep their defaults.
AcIdentity ident(std::string opr, std::string type, std::string origin, std::string destination, std::string callsign,
                 std::string registration) {
    AcIdentity a;
    a.opr = std::move(opr);
    a.type = std::move(type);
    a.origin = std::move(origin);
    a.destination = std::move(destination);
    a.callsign = std::move(callsign);
    a.registration = std::move(registration);
    return a;
}

TEST(AircraftIdentityTest, TextsPadToTheirWidthsAndNeverCut) {
    const AcIdentity klm = ident("KLM", "B738", "EHAM", "", "KLM1234", "PH-BXA");
    // The airline is padded to three characters and the type to four, with one blank between them.
    EXPECT_EQ(klm.oprTypeText(), "KLM B738");
    // Each airport is padded to three characters, so EHAM runs over its width and the missing
    // destination leaves three blanks after the arrow.
    EXPECT_EQ(klm.routeText(), "EHAM->   ");
    EXPECT_EQ(klm.csText(), "KLM1234 ");
    EXPECT_EQ(klm.csRegRouteText(), "KLM1234  PH-BXA   EHAM->   ");
    EXPECT_EQ(klm.acText(), "KLM1234  PH-BXA   EHAM->    KLM B738");
    EXPECT_EQ(gf_acText(klm), klm.acText());
    // The registration is padded to eight characters in the route text above, but here it is
    // followed by just one blank.
    EXPECT_EQ(klm.csRegOprTypeText(), "KLM1234  PH-BXA KLM B738");
    EXPECT_EQ(klm.oprTypeRegText(), "KLM B738 PH-BXA");

    const AcIdentity light = ident("", "C172", "", "", "DEABC", "");
    EXPECT_EQ(light.oprTypeText(), "    C172");
    // With both airports missing the arrow turns into blanks as well: 3 + 2 + 3 = 8 characters,
    // which keeps later columns in place.
    EXPECT_EQ(light.routeText(), "        ");
    EXPECT_EQ(light.csRegRouteText(), "DEABC                     ");
    EXPECT_EQ(light.csRegOprTypeText(), "DEABC         C172");  // empty registration: two blanks
    EXPECT_EQ(ident("DLH", "A320NEO", "", "FRA", "", "").oprTypeText(), "DLH A320NEO");
    EXPECT_EQ(ident("", "", "", "FRA", "", "").routeText(), "   ->FRA");
}

TEST(AircraftIdentityTest, UsableCallsignsAndSameAirlineAndType) {
    // One to eight characters are usable. Eight @ signs have a valid length but are still refused.
    for (const auto& [callsign, usable] : std::vector<std::pair<std::string, bool>>{
             {"", false}, {"@@@@@@@@", false}, {"ABCDEFGHI", false}, {"ABCDEFGH", true}, {"K", true}}) {
        AcIdentity a;
        a.callsign = callsign;
        EXPECT_EQ(a.isCsUsable(), usable) << callsign;
    }
    const AcIdentity klm = ident("KLM", "B738", "", "", "", "");
    const LiveryData livery{"KLM", "B738", "title", "", 3, false};
    // Airline and type alone decide, in exact letter case; title, atc id, folder and cargo may
    // differ.
    EXPECT_TRUE(gf_sameAirlineAndType(klm, livery));
    EXPECT_TRUE(gf_sameAirlineAndType(livery, LiveryData{"KLM", "B738", "other", "X", 1, true}));
    EXPECT_FALSE(gf_sameAirlineAndType(ident("klm", "B738", "", "", "", ""), livery));
    EXPECT_FALSE(gf_sameAirlineAndType(klm, LiveryData{"KLM", "B739", "title", "", 0, false}));
    EXPECT_EQ(gf_oprTypeText(LiveryData{"ZZ", "A1", "", "", 0, false}), "ZZ  A1  ");
}

TEST(AircraftIdentityTest, CategoryNames) {
    const char* names[] = {"Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(gf_categoryName(c), names[c]);
    // An index on either side of 0 to 5 throws instead of giving a default name.
    EXPECT_THROW(gf_categoryName(6), std::out_of_range);
    EXPECT_THROW(gf_categoryName(-1), std::out_of_range);
}

TEST(LiveryDataTest, TitlesAreClaimedOnceAndRecordsOrderByAirlineTypeTitle) {
    // The fourth argument sets the cargo flag the other way round from what one might expect: 0
    // gives true, 1 gives false.
    const LiveryData first = gf_makeLiveryData(2, "KLM", "B738", 0, "Same title", "PH-BXA");
    EXPECT_EQ(first, (LiveryData{"KLM", "B738", "Same title", "PH-BXA", 2, true}));
    EXPECT_EQ(first.folderIndex, 2);
    // An empty airline is the sign that the title was already claimed, even though airline and
    // type differ from the first record's.
    EXPECT_TRUE(gf_makeLiveryData(1, "DLH", "A320", 1, "Same title", "").airline.empty());
    EXPECT_FALSE(gf_makeLiveryData(1, "DLH", "A320", 1, "same title", "").cargo);
    // Equality leaves out the folder index, here 1 against 7, which is why the index needs a check
    // of its own above.
    EXPECT_EQ((LiveryData{"A", "B", "C", "", 1, false}), (LiveryData{"A", "B", "C", "", 7, false}));

    // Texts compare byte by byte: B73 comes before B738, "B" before "b", and the UTF-8 bytes of
    // the accented letter after both.
    std::vector<LiveryData> list{{"ZZZ", "A320", "a", "", 0, false}, {"PVT", "ZZZZ", "z", "", 0, false},
                                 {"KLM", "B738", "b", "", 0, false}, {"KLM", "B738", "B", "", 0, false},
                                 {"KLM", "B73", "x", "", 0, false},  {"KLM", "B738", "\xc3\xa9", "", 0, false}};
    std::stable_sort(list.begin(), list.end());
    std::vector<std::string> titles;
    for (const auto& l : list)
        titles.push_back(l.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"x", "B", "b", "\xc3\xa9", "z", "a"}));
}

// Eight workers ask for the same 200 titles, 1600 calls in all, and just 200 may succeed. Looking
// a title up and claiming it must be one step, or two workers could both get it.
TEST(LiveryDataTest, WorkersAtOnceClaimEachTitleOnce) {
    std::atomic<int> made{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&made, w] {
            for (int i = 0; i < 200; ++i)
                if (!gf_makeLiveryData(w, "KLM", "B738", 1, "title " + std::to_string(i), "").airline.empty())
                    ++made;
        });
    // The workers hold a reference to the counter, so they must end before it is read and before
    // it goes out of scope.
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(made.load(), 200);
    EXPECT_EQ(seenTitles.size(), 200u);
}

}  // namespace
