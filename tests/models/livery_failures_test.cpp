// Titles the simulator refused, aircraft without a livery, and the matching reports in Log.txt.
#include "models/livery_failures.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "models/ac_profile.h"
#include "models/livery_matcher.h"
#include "models/livery_test_support.h"

namespace {

using dvtn_test::liv;
using namespace zeb;

using LiveryFailuresTest = dvtn_test::LiveryTest;

// Builds an aircraft as it stands when the simulator refuses its livery. The callsign is made from
// the airline, so that each log line can be told apart by it.
AcProfile refused(const std::string& opr, const std::string& type, TitleView title) {
    AcProfile a;
    a.opr = opr;
    a.type = type;
    a.callsign = "CS" + opr;
    a.liveryTitle = title;
    return a;
}

TEST_F(LiveryFailuresTest, TwentiethRefusalRaisesError81AndEveryLaterOneToo) {
    build({liv("DLH", "A320", "DLH A320"), liv("KLM", "B738", "KLM B738")});
    // The same title is refused each time, so the limit counts refusals and not different titles.
    for (int i = 1; i <= 19; ++i)
        EXPECT_NO_THROW(refused("DLH", "A320", lf_findInstalledTitle("DLH A320")).liveryNotCreated()) << i;
    EXPECT_TRUE(logHas("CSDLH \"DLH A320\" could not be created by your Sim!"));
    EXPECT_FALSE(logHas("===> Error 81, there are too many liveries that could not be created by MSFS!"));
    // Caught by hand because the text shown to the user is checked as well as the type.
    try {
        refused("KLM", "B738", lf_findInstalledTitle("KLM B738")).liveryNotCreated();
        FAIL() << "no error 81";
    } catch (const UserErrorException& e) {
        EXPECT_STREQ(e.what(), "81: there are too many liveries that could not be created by MSFS!, see Log.txt");
    }
    const auto lines = logFrom("===> Error 81");
    // Stops the test here if the line after the error is missing, as the next check reads it by
    // index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(*(logFrom("CSKLM \"KLM B738\"").begin() + 1), "");  // the empty line before the error line
    EXPECT_THROW(refused("KLM", "B738", lf_findInstalledTitle("KLM B738")).liveryNotCreated(), UserErrorException);
    // Nineteen refusals of one title and two of the other: the refusal that throws is recorded
    // too.
    EXPECT_EQ(failedTitles.size(), 21u);
}

TEST_F(LiveryFailuresTest, RefusedTitleOutlivesAClearAndRebuildOfTheIndex) {
    build({liv("DLH", "A320", "DLH A320 short")});
    refused("DLH", "A320", lf_findInstalledTitle("DLH A320 short")).liveryNotCreated();
    // Clearing the index must not forget refusals, or a rebuild would offer the refused title
    // again.
    gf_clearLiveryTables();
    EXPECT_TRUE(gf_isFailedTitle("DLH A320 short"));
    build({liv("DLH", "A320", "DLH A320 short"), liv("DLH", "A320", "DLH A320 other")});
    AcProfile a = refused("DLH", "A320", {});
    a.category = catLarge;
    // Both titles fit airline and type, so the refused one has to be passed over for the other.
    gf_matchLivery(a);
    EXPECT_EQ(a.liveryTitle, "DLH A320 other");
}

TEST_F(LiveryFailuresTest, SummaryCountsStepsAndListsRefusedModels) {
    build({liv("DLH", "A320", "DLH A320"), liv("KLM", "B738", "KLM B738")});
    // The summary and the refusals are written even with this switch off, unlike the unmatched
    // report in the next test.
    LOG.value = false;
    AcProfile live = refused("KLM", "B738", {});
    live.registration = "";
    // Without a registration the match is made at step 2, which gives the single count in the
    // summary.
    gf_matchLivery(live);
    refused("KLM", "B738", live.liveryTitle).liveryNotCreated();
    refused("DLH", "A320", lf_findInstalledTitle("DLH A320")).liveryNotCreated();
    // Refused twice but listed once. The list is sorted, so A320 comes before B738 although the
    // B738 was refused first.
    refused("DLH", "A320", lf_findInstalledTitle("DLH A320")).liveryNotCreated();
    gf_logMatchingSummary();
    EXPECT_EQ(logFrom("*** live traffic livery matching summary ***"),
              (std::vector<std::string>{
                  std::string(31, '*') + " live traffic livery matching summary " + std::string(31, '*'),
                  "Matches at step: ", "  1: 0", "  2: 1", "  3: 0", "  4: 0", "  5: 0", "  6: 0", "",
                  "Could not be created by MSFS:", "  A320 DLH", "  B738 KLM", std::string(100, '*'), ""}));
    // The title has 38 characters with its blanks, and 31 stars on each side bring it to the 100
    // of the closing line.
    EXPECT_EQ(logFrom("live traffic livery matching summary").front().size(), 100u);
    EXPECT_EQ(gf_failedModelLines(), (std::vector<std::string>{"  A320 DLH", "  B738 KLM"}));
}

TEST_F(LiveryFailuresTest, SummaryWithoutRefusalsAndTheUnmatchedReport) {
    gf_logMatchingSummary();
    EXPECT_FALSE(logHas("Could not be created by MSFS:"));
    // With no refusals the closing line follows the last step directly, without the heading or the
    // empty line before it.
    EXPECT_EQ(logFrom("  6: 0"), (std::vector<std::string>{"  6: 0", std::string(100, '*'), ""}));

    // Inserted in reverse order to show that the report comes out sorted.
    unmatchedAc.insert("KLM B738 PH-BXA");
    unmatchedAc.insert("DLH A320 D-AIZA");
    LOG.value = false;
    gf_logUnmatchedAc();
    EXPECT_FALSE(logHas("No match found for: "));
    LOG.value = true;
    gf_logUnmatchedAc();
    EXPECT_EQ(logFrom("No match found for: "),
              (std::vector<std::string>{"No match found for: ", "DLH A320 D-AIZA", "KLM B738 PH-BXA", ""}));
    // Writing the report does not empty the set.
    EXPECT_EQ(unmatchedAc.size(), 2u);
}

}  // namespace
