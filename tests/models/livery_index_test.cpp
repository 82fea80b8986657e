// The livery index built from lists of installed liveries: its tables and views, the lines it
// logs about itself, the category switches, and clearing and building it again.
#include "models/livery_index.h"

#include <memory>

#include <gtest/gtest.h>

#include "base/window_status.h"
#include "models/liveries_internal.h"
#include "models/livery_test_support.h"
#include "platform/ui/window.h"

namespace {

using dvtn_test::liv;
using namespace zeb;

using LiveryIndexTest = dvtn_test::LiveryTest;

// Copies the views into owning strings, so a comparison looks at the text and the result no longer
// depends on the index that holds the titles.
std::vector<std::string> texts(const std::vector<TitleView>& views) {
    return {views.begin(), views.end()};
}

// Seven liveries cover the ways a livery can be filed: pax or cargo, a generic one under ZZZ, and
// a four-letter airline key that begins with another airline's code.
TEST_F(LiveryIndexTest, TablesSplitByAirlineTypeAndCargoWithViewsIntoTheIndex) {
    // The two DLH A320 titles go in as b then a. The a then b expected below therefore comes from
    // sorting, not from the input order.
    build({liv("DLH", "A320", "DLH A320 b"), liv("DLH", "A320", "DLH A320 a"), liv("DLH", "A321", "DLH A321 F", true),
           liv("BAW", "A320", "BAW A320"), liv("ZZZ", "A320", "Generic A320"), liv("ZZZ", "C172", "Generic C172"),
           liv("DLHX", "A320", "DLHX A320")});

    EXPECT_EQ(texts(paxAirlineTable.at("DLH").at("A320")), (std::vector<std::string>{"DLH A320 a", "DLH A320 b"}));
    EXPECT_EQ(texts(cargoAirlineTable.at("DLH").at("A321")), (std::vector<std::string>{"DLH A321 F"}));
    // DLH's one A321 is cargo, so the pax side must have no A321 key at all, not an empty list
    // under it.
    EXPECT_FALSE(paxAirlineTable.at("DLH").contains("A321"));
    EXPECT_FALSE(cargoAirlineTable.contains("BAW"));
    // One type over all airlines: by airline, then title.
    EXPECT_EQ(texts(paxModelTable.at("A320")),
              (std::vector<std::string>{"BAW A320", "DLH A320 a", "DLH A320 b", "DLHX A320", "Generic A320"}));
    EXPECT_FALSE(paxModelTable.contains("A321"));
    EXPECT_EQ(cargoModelTable.size(), 1u);

    // Every view points into the entry that owns the title.
    const TitleView view = paxAirlineTable.at("DLH").at("A320")[0];
    // data() compares addresses. A copied title would have equal text and still fail here.
    EXPECT_EQ(view.data(), airlineIndex.at("DLH").at("A320")[0].title.data());
    EXPECT_EQ(lf_findInstalledTitle("DLH A321 F").data(), airlineIndex.at("DLH").at("A321")[0].title.data());
    // The lookup is case-sensitive, and a title that is not installed gives an empty view, not an
    // exception.
    EXPECT_TRUE(lf_findInstalledTitle("dlh a321 f").empty());

    // A cargo livery alone is enough: DLH's A321 is absent from the pax table, yet both queries
    // answer true for it.
    EXPECT_TRUE(gf_airlineHasModel("DLH", "A321"));
    EXPECT_FALSE(gf_airlineHasModel("DLH", "B738"));
    EXPECT_TRUE(gf_modelHasLivery("A321"));
    EXPECT_FALSE(gf_modelHasLivery("B738"));
    // The list comes back in no promised order, so it is sorted before the comparison. Duplicates
    // stay: the four airline keys give four entries, with DLH twice.
    std::vector<std::string> airlines = gf_liveryAirlines();
    std::sort(airlines.begin(), airlines.end());
    EXPECT_EQ(airlines, (std::vector<std::string>{"BAW", "DLH", "DLH", "ZZZ"}));  // DLHX gives DLH

    // The four airlines are BAW, DLH, DLHX and ZZZ. The pax types are A320 and C172, and the cargo
    // type is A321.
    EXPECT_TRUE(logHas("4 airlines, 2 pax aircraft models and 1 cargo aircraft models"));
    EXPECT_TRUE(logHas("0 registration codes"));
    // A generic livery is one of airline ZZZ. Here that is one for the A320 and one for the C172,
    // which the next line lists.
    EXPECT_TRUE(logHas("2 models have a generic livery"));
    EXPECT_TRUE(logHas("  A320,C172"));
    EXPECT_TRUE(liveriesProcessedFlag);
    EXPECT_EQ(mainWindow.liveryCount.load(), 7u);  // the window's "# liveries"
}

TEST_F(LiveryIndexTest, CategoryLinesCountLiveriesAndWriteTwentyTypesALine) {
    std::vector<LiveryData> list;
    // The types run from L000 to L020, one more than fits on a log line, so the list has to wrap.
    for (int i = 0; i < 21; ++i)  // 21 light types
        list.push_back(liv("PVT", fmt::format("L{:03}", i), fmt::format("Light {}", i)));
    // A second livery of L000 makes the number of liveries differ from the number of types: 22
    // against 21.
    list.push_back(liv("ZZZ", "L000", "Generic light"));
    list.push_back(liv("FDX", "B744", "FDX B744", true));  // heavy: cargo only
    list.push_back(liv("AMB", "EC35", "AMB EC35"));        // rotorcraft: one of each
    list.push_back(liv("AMB", "EC35", "AMB EC35 F", true));
    // With the setting already off, HighPerf gives just its category line. A message about
    // switching it off could shift the fixed positions checked below.
    HIGH_PERF_AIRCRAFT.value = false;
    build(list);

    const auto lines = logFrom("Category Light");
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Category Light: 22 pax liveries");
    // L000 appears once although it has two liveries, because this list names types. The twentieth
    // type is L019, and L020 starts the next line.
    EXPECT_EQ(lines[1],
              "  L000,L001,L002,L003,L004,L005,L006,L007,L008,L009,L010,L011,L012,L013,L014,L015,L016,L017,"
              "L018,L019");
    EXPECT_EQ(lines[2], "  L020");
    EXPECT_EQ(lines[3], "Category Buzjets: No livery found");
    EXPECT_EQ(lines[4], "Category Large: No livery found");
    // Once a category has a cargo livery both counts are written, even a pax count of zero. Light
    // has no cargo livery, so its line stops after the pax count.
    EXPECT_EQ(lines[5], "Category Heavy: 0 pax liveries and 1 cargo liverie");
    EXPECT_EQ(lines[6], "  B744");
    EXPECT_EQ(lines[7], "Category HighPerf: No livery found");
    // One pax and one cargo livery of the same type: both are counted, but EC35 is listed once.
    EXPECT_EQ(lines[8], "Category Rotorcraft: 1 pax liverie and 1 cargo liverie");
    EXPECT_EQ(lines[9], "  EC35");
    EXPECT_EQ(lightLiveryModels.size(), 21u);
    EXPECT_EQ(rotorcraftLiveryModels, (std::vector<std::string>{"EC35"}));
    EXPECT_TRUE(buzjetLiveryModels.empty());
    EXPECT_TRUE(logHas("1 model have a generic livery"));
}

// LIGHT_AIRCRAFT starts on and HIGH_PERF_AIRCRAFT off, and neither gets a livery from the build.
// HELICOPTERS does get one, so all three outcomes show in a single build.
TEST_F(LiveryIndexTest, CategoryWithoutLiveriesSwitchesItsSettingOffAndDisablesItsBox) {
    ui::WindowOptions options;
    options.display = ui::DisplayMode::Headless;
    std::unique_ptr<ui::Window> window = ui::Window::create(options);
    ASSERT_TRUE(window);
    // The boxes have to exist before the build, since it is the build that changes their state.
    LIGHT_AIRCRAFT.createCheckBox(*window, 10);
    HIGH_PERF_AIRCRAFT.createCheckBox(*window, 30);
    HELICOPTERS.createCheckBox(*window, 50);
    // Disabled beforehand, so that finding the box enabled at the end shows the build did it.
    HELICOPTERS.enable(false);
    LIGHT_AIRCRAFT.value = true;
    HIGH_PERF_AIRCRAFT.value = false;
    writeParamElements("");

    build({liv("DLH", "A320", "DLH A320"), liv("AMB", "EC35", "AMB EC35")});

    // Switching off has to reach three places that could drift apart: the value in memory, the
    // value in the parameter file and the tick in the window.
    EXPECT_FALSE(LIGHT_AIRCRAFT.value);
    EXPECT_EQ(valueInFile("LIGHT_AIRCRAFT"), "false");
    EXPECT_TRUE(logHas("LIGHT_AIRCRAFT temporary switched off because you do not have light aircraft installed"));
    EXPECT_FALSE(LIGHT_AIRCRAFT.isEnabled());
    EXPECT_FALSE(window->isChecked(LIGHT_AIRCRAFT.controlId)) << "the box still shows the setting on";
    // Already off: only the category line, nothing saved, the box disabled all the same.
    EXPECT_EQ(valueInFile("HIGH_PERF_AIRCRAFT"), "<missing>");
    EXPECT_EQ(count(logText(), "HIGH_PERF_AIRCRAFT temporary"), 0);
    EXPECT_TRUE(logHas("Category HighPerf: No livery found"));
    EXPECT_FALSE(HIGH_PERF_AIRCRAFT.isEnabled());
    // Installed: the box is enabled again.
    EXPECT_TRUE(HELICOPTERS.isEnabled());
    EXPECT_TRUE(logHas("No generic liveries"));
}

// The second build uses another airline, type and registration, so anything left over from the
// first would show.
TEST_F(LiveryIndexTest, ClearEmptiesEveryTableAndANewBuildGivesNewViews) {
    // Reserved before the first build, so the capacity check after clearing covers a build and a
    // clear in between.
    gf_reserveLiveryTables();
    build({liv("DLH", "A320", "DLH A320", false, "D-AIZA"), liv("ZZZ", "C172", "Generic C172")});
    EXPECT_EQ(regcodeMap.at("D-AIZA"), "DLH A320");
    EXPECT_FALSE(lightLiveryModels.empty());

    gf_clearLiveryTables();
    EXPECT_FALSE(liveriesProcessedFlag);
    EXPECT_TRUE(airlineIndex.empty());
    EXPECT_TRUE(paxAirlineTable.empty());
    EXPECT_TRUE(paxModelTable.empty());
    EXPECT_TRUE(regcodeMap.empty());
    EXPECT_TRUE(lightLiveryModels.empty());
    EXPECT_TRUE(lf_findInstalledTitle("DLH A320").empty());
    EXPECT_FALSE(gf_modelHasLivery("A320"));
    EXPECT_GE(specialLiveries.capacity(), 4096u);  // the reservation stays for the process

    build({liv("KLM", "B738", "KLM B738", false, "PH-BXA")});
    EXPECT_EQ(regcodeMap.at("PH-BXA"), "KLM B738");
    // The address check shows that the view belongs to the new entry. A view kept from the first
    // build would point into storage that clearing released.
    EXPECT_EQ(regcodeMap.at("PH-BXA").data(), airlineIndex.at("KLM").at("B738")[0].title.data());
    EXPECT_FALSE(regcodeMap.contains("D-AIZA"));
    EXPECT_EQ(texts(paxModelTable.at("B738")), (std::vector<std::string>{"KLM B738"}));
}

TEST_F(LiveryIndexTest, ManyShortAndLongTitlesKeepValidViews) {
    // Short titles live inside their string objects: the views must be taken after the lists
    // have their final size.
    std::vector<LiveryData> list;
    // The 40 airline codes get 75 liveries each. Every third title is long, every fifth livery is
    // cargo, and each title and registration is unique, so a lookup can match one entry only.
    for (int i = 0; i < 3000; ++i)
        list.push_back(liv(fmt::format("A{:02}", i % 40), i % 2 ? "A320" : "B738",
                           i % 3 ? fmt::format("t{}", i) : fmt::format("a long title that lives on the heap {}", i),
                           i % 5 == 0, fmt::format("R{}", i)));
    build(list);
    std::size_t views = 0;
    for (bool cargo : {false, true})
        for (const auto& [type, list2] : gf_modelTable(cargo))
            for (TitleView v : list2) {
                // Looking the title up again must lead to the same address. A view taken before
                // its short string moved would still point to the old place.
                EXPECT_EQ(lf_findInstalledTitle(std::string(v)).data(), v.data());
                ++views;
            }
    // The pax and cargo tables together hold each livery once: a lost or doubled one would change
    // the sum.
    EXPECT_EQ(views, 3000u);
    EXPECT_EQ(regcodeMap.size(), 3000u);
    EXPECT_EQ(regcodeMap.at("R7"), "t7");
}

}  // namespace
