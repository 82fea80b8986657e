// Livery matching of live and static aircraft through all six steps and the four depths, with
// RANDOM off and on, special liveries avoided and refused titles never given again.
#include "models/livery_matcher.h"

#include <set>

#include <gtest/gtest.h>

#include "models/ac_profile.h"
#include "models/livery_failures.h"
#include "models/livery_test_support.h"
#include "models/regcodes.h"

namespace {

using dvtn_test::liv;
using namespace zeb;

// Each test starts from the same thirteen liveries, and the expected titles depend on exactly this
// set. Adding a livery here can change which step matches in several tests.
class LiveryMatcherTest : public dvtn_test::LiveryTest {
  protected:
    void SetUp() override {
        LiveryTest::SetUp();
        rotorcraftModels.insert("R22");  // a rotorcraft type without similar types
        // Pairs two types of different categories. Live matching must skip such a pair, while
        // static matching may use it.
        similarGroups.push_back({"F16", "A320"});
        // The tests look this registration up as DABCD, without the hyphen, and expect the
        // database airline DLH.
        dbaseRegcodes["D-ABCD"] = {"DLH", "A320", "MAR", false};
        // KLM has two B738 liveries, of which B carries a registration, and a pax and a cargo
        // B744. The B744 has no generic livery and the B77W has nothing else, so falling through
        // to a later step can be told apart from finding nothing.
        build({liv("KLM", "B738", "KLM B738 A"), liv("KLM", "B738", "KLM B738 B", false, "PH-BXB"),
               liv("KLM", "B744", "KLM B744 P"), liv("KLM", "B744", "KLM B744 F", true), liv("DLH", "A320", "DLH A320"),
               liv("ZZZ", "A321", "Generic A321"), liv("ZZZ", "B738", "Generic B738"),
               liv("ZZZ", "C172", "Generic C172"), liv("AER", "C172", "AER C172"), liv("ZZZ", "B77W", "Generic B77W"),
               liv("NJE", "C25A", "NJE C25A"), liv("AMB", "EC35", "AMB EC35"), liv("FSL", "A320", "FSLTL_A320 FSL")});
    }
    // The category is derived from the type, so it is set after the type. The fixed callsign
    // appears in the expected log lines.
    static AcProfile aircraft(std::string opr, std::string type, std::string registration = "", bool cargo = false) {
        AcProfile a;
        a.opr = std::move(opr);
        a.type = std::move(type);
        a.registration = std::move(registration);
        a.callsign = "CS123";
        a.cargo = cargo;
        a.category = gf_modelCategory(a.type);
        return a;
    }
    // Works on its own copy and returns an owning string, so results can be collected in a set
    // while the caller's aircraft stays untouched.
    static std::string match(AcProfile a) {
        gf_matchLivery(a);
        return std::string(a.liveryTitle);
    }
    // The title has to be installed, spelled exactly, or an empty view is entered. What is stored
    // is the index's own view, not the argument, and the list and the set are filled together so
    // that they agree.
    static void makeSpecial(TitleView title) {
        specialLiveries.push_back(lf_findInstalledTitle(title));
        specialTitleSet.insert(lf_findInstalledTitle(title));
    }
};

struct MatchCase {
    const char* what;
    AcProfile aircraft;
    int depth;
    const char* title;
    int step;  // the counter raised, 0 for none
};

TEST_F(LiveryMatcherTest, LiveAircraftThroughEveryStepAndDepth) {
    // The depth limits how far the steps go. XYZ with a C172 gets the generic livery at depth 3,
    // but BAW with an A321 needs depth 4 for it. PVT with a C172 gets it at depth 2 already. XYZ
    // with an R22 has no similar type, so it receives the one installed rotorcraft, the EC35.
    const std::vector<MatchCase> cases = {
        {"registration, any depth", aircraft("XYZ", "A320", "PHBXB"), 1, "KLM B738 B", 1},
        {"depth 1: registration only", aircraft("KLM", "B738", "PH-ZZZ"), 1, "", 0},
        {"airline and type", aircraft("KLM", "B738"), 2, "KLM B738 A", 2},
        {"cargo first", aircraft("KLM", "B744", "", true), 2, "KLM B744 F", 2},
        {"cargo takes a passenger livery of its airline", aircraft("DLH", "A320", "", true), 2, "DLH A320", 2},
        {"database airline of the registration", aircraft("XYZ", "A320", "DABCD"), 2, "DLH A320", 2},
        {"empty operator: no airline steps", aircraft("", "A320", "DABCD"), 4, "", 0},
        {"similar type of the airline", aircraft("DLH", "A321"), 3, "DLH A320", 3},
        {"similar type not at depth 2", aircraft("DLH", "A321"), 2, "", 0},
        {"similar type of another category skipped", aircraft("DLH", "F16"), 4, "", 0},
        {"private: generic first at depth 2", aircraft("PVT", "C172"), 2, "Generic C172", 4},
        {"generic at depth 4", aircraft("BAW", "A321"), 4, "Generic A321", 4},
        {"large: no generic at depth 3", aircraft("BAW", "A321"), 3, "", 0},
        {"heavy: generic only at depth 4", aircraft("XYZ", "B77W"), 4, "Generic B77W", 4},
        {"heavy without generic: nothing at depth 4", aircraft("XYZ", "B744"), 4, "", 0},
        {"light: generic at depth 3", aircraft("XYZ", "C172"), 3, "Generic C172", 4},
        {"buzjet: any airline's livery", aircraft("XYZ", "C25A"), 4, "NJE C25A", 5},
        {"buzjet cargo: no passenger livery at step 5", aircraft("XYZ", "C25A", "", true), 4, "", 0},
        {"light: a similar installed type", aircraft("XYZ", "PA28"), 4, "AER C172", 6},
        {"rotorcraft: a random installed rotorcraft", aircraft("XYZ", "R22"), 3, "AMB EC35", 6},
        {"private without generic: its database airline", aircraft("PVT", "A320", "DABCD"), 2, "DLH A320", 2},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        MATCHING_DEPTH.value = c.depth;
        // The counters run on from row to row, so each row is compared with its own snapshot.
        const auto before = matchStepCounts;
        // The row is const and matching writes into the aircraft, hence the copy.
        AcProfile a = c.aircraft;
        gf_matchLivery(a);
        EXPECT_EQ(a.liveryTitle, c.title);
        auto expected = before;
        // Steps count from 1 and the array from 0: a match at step 4 raises element 3.
        if (c.step > 0)
            ++expected[static_cast<std::size_t>(c.step) - 1];
        // Comparing all counters also shows that no other step was counted, and that a row without
        // a match leaves them as they were.
        EXPECT_EQ(matchStepCounts, expected);
    }
    // The line shows the registration as the aircraft gave it, PHBXB, although the livery is
    // registered as PH-BXB. The number between the equals signs is the step.
    EXPECT_TRUE(logHas("          CS123    PHBXB             XYZ A320 =1= KLM B738 B"));
}

TEST_F(LiveryMatcherTest, MatchLineAndFsltlFlag) {
    AcProfile a = aircraft("FSL", "A320");
    // Each aircraft starts with the opposite of the expected flag, so the test shows that a match
    // both sets and clears it according to the title.
    a.fsltl = false;
    gf_matchLivery(a);
    EXPECT_EQ(a.liveryTitle, "FSLTL_A320 FSL");
    EXPECT_TRUE(a.fsltl);
    EXPECT_TRUE(logHas("          CS123                      FSL A320 =2= FSLTL_A320 FSL"));
    AcProfile b = aircraft("KLM", "B738");
    b.fsltl = true;
    gf_matchLivery(b);
    EXPECT_FALSE(b.fsltl);

    // No earlier aircraft in this test was DLH, so a DLH line in the log could only come from the
    // match made with LOG off.
    LOG.value = false;
    AcProfile c = aircraft("DLH", "A320");
    gf_matchLivery(c);
    EXPECT_FALSE(logHas("          CS123                      DLH A320 =2= DLH A320"));
}

TEST_F(LiveryMatcherTest, SpecialLiveriesAreAvoidedWithRandomOffAndOn) {
    // With RANDOM off, KLM B738 A is the title normally given, so marking this one special forces
    // a different choice.
    makeSpecial("KLM B738 A");
    EXPECT_EQ(match(aircraft("KLM", "B738")), "KLM B738 B");
    EXPECT_EQ(match(aircraft("KLM", "B738", "PH-BXB")), "KLM B738 B");  // a registration may take it
    RANDOM.value = true;
    // If A were still in the draw with an even chance, fifty draws would practically be certain to
    // show it.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(match(aircraft("KLM", "B738")), "KLM B738 B");
    // Every candidate special: the next step.
    makeSpecial("KLM B738 B");
    // With both KLM liveries special, the airline's own type yields nothing and the search goes on
    // to the generic B738 instead of giving a special livery.
    EXPECT_EQ(match(aircraft("KLM", "B738")), "Generic B738");
    RANDOM.value = false;
    EXPECT_EQ(match(aircraft("KLM", "B738")), "Generic B738");
}

TEST_F(LiveryMatcherTest, RandomOnDrawsAmongTheCandidates) {
    RANDOM.value = true;
    std::set<std::string> seen;
    // Two hundred draws make it all but certain that both titles turn up, and comparing the whole
    // set rules out any third one.
    for (int i = 0; i < 200; ++i)
        seen.insert(match(aircraft("KLM", "B738")));
    EXPECT_EQ(seen, (std::set<std::string>{"KLM B738 A", "KLM B738 B"}));
    seen.clear();
    for (int i = 0; i < 200; ++i)
        seen.insert(match(aircraft("XYZ", "A320")));  // any airline's A320: not a light type
    // No generic A320 is installed, and the A320 liveries of DLH and FSL must not be lent to XYZ,
    // whether RANDOM is on or off.
    EXPECT_EQ(seen, (std::set<std::string>{""}));
    seen.clear();
    for (int i = 0; i < 300; ++i)
        seen.insert(match(aircraft("XYZ", "PA28")));
    // The PA28 draws from all C172 liveries, the generic one included. With RANDOM off the same
    // aircraft gets AER C172.
    EXPECT_EQ(seen, (std::set<std::string>{"AER C172", "Generic C172"}));
}

TEST_F(LiveryMatcherTest, RefusedTitleIsNeverGivenAgain) {
    failedTitles.push_back("KLM B738 A");
    const auto before = matchStepCounts;
    // KLM B738 A is still the one chosen, and its refusal ends the match with no title. Neither
    // KLM B738 B nor the generic livery steps in.
    EXPECT_EQ(match(aircraft("KLM", "B738")), "");
    EXPECT_EQ(matchStepCounts, before);
    AcProfile s = aircraft("KLM", "B738");
    EXPECT_FALSE(gf_matchStaticLivery(s, "A12", false));
    EXPECT_TRUE(s.liveryTitle.empty());
}

// One snapshot taken at the start covers every static match below, successful or not, and is
// compared at the very end.
TEST_F(LiveryMatcherTest, StaticAircraftTakeTheStandsCargoFlagAndAreNotCounted) {
    const auto before = matchStepCounts;

    // The aircraft's flag and the stand's flag disagree in both directions here. The stand's flag
    // picks the livery and is then written into the aircraft.
    AcProfile a = aircraft("KLM", "B744");
    EXPECT_TRUE(gf_matchStaticLivery(a, "C1", true));
    EXPECT_EQ(a.liveryTitle, "KLM B744 F");
    EXPECT_TRUE(a.cargo);
    AcProfile b = aircraft("KLM", "B744", "", true);
    EXPECT_TRUE(gf_matchStaticLivery(b, "P1", false));
    EXPECT_EQ(b.liveryTitle, "KLM B744 P");
    EXPECT_FALSE(b.cargo);
    // A registration match keeps the aircraft's own cargo flag.
    AcProfile c = aircraft("XYZ", "B738", "PH-BXB", true);
    EXPECT_TRUE(gf_matchStaticLivery(c, "P1", false));
    EXPECT_EQ(c.liveryTitle, "KLM B738 B");
    EXPECT_TRUE(c.cargo);
    // Similar types of any category.
    AcProfile d = aircraft("DLH", "F16");
    EXPECT_TRUE(gf_matchStaticLivery(d, "P1", false));
    EXPECT_EQ(d.liveryTitle, "DLH A320");
    // The step is logged as for live aircraft, although the counters do not move.
    EXPECT_TRUE(logHas("          CS123                      DLH F16  =3= DLH A320"));
    // Already titled: kept.
    EXPECT_TRUE(gf_matchStaticLivery(d, "P1", false));
    // Instead of a step number the line carries an s, because the title was already there and no
    // search was made.
    EXPECT_TRUE(logHas("          CS123                      DLH F16  =s= DLH A320"));
    // Nothing fits.
    AcProfile e = aircraft("XYZ", "B744", "N123");
    // XYZ has no livery of its own and there is no generic B744, so the call returns false and
    // logs a line that begins with the stand.
    EXPECT_FALSE(gf_matchStaticLivery(e, "P1", false));
    EXPECT_TRUE(logHas("P1      : CS123    N123 XYZ B744 no livery match ..."));
    // Depth 1: the registration only.
    MATCHING_DEPTH.value = 1;
    // The same aircraft gets a KLM livery at depth 2, so the failure here is due to the depth
    // alone.
    AcProfile f = aircraft("KLM", "B738");
    EXPECT_FALSE(gf_matchStaticLivery(f, "P1", false));
    EXPECT_EQ(matchStepCounts, before);
}

}  // namespace
