// The livery scan over the sample simulator packages of tools/simpackages (the demo's folder),
// with the sample download server's database: automatic scans in every package order with and
// without prioritizing, the variants of the generated files, a manual scan of the whole Community
// folder, and every stored title created in the embedded simulator.
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/folders.h"
#include "livery_scan_test_support.h"
#include "models/cfg_titles.h"
#include "models/livery_scan.h"
#include "models/model_database.h"
#include "platform/sim/embedded_sim.h"
#include "support/child_process.h"
#include "support/test_folder.h"

namespace dvtn_test {
namespace {

using namespace zeb;
namespace fs = std::filesystem;

class SamplePackagesTest : public LiveryScanTest {
  protected:
    void SetUp() override {
        LiveryScanTest::SetUp();
        DOWNLOAD_SERVER.value = "file://" + (sourceDir() / "data" / "server").string() + "/";
        ASSERT_TRUE(gf_readDbase());
        ChildProcess generator;
        ASSERT_TRUE(generator.start("python3", {(sourceDir() / "tools/simpackages/make_packages.py").string(),
                                                (folder.path() / "sim").string()}));
        ASSERT_EQ(generator.wait(), 0);
        fs::create_directories(outputInfoFolder());
        MSFS_2020.value = true;
        MSFS_INSTALL_PATH.setValue((folder.path() / "sim").string());
        LIG_AUTOMATIC.value = true;
        LIG_PRIORITIZE.value = false;
        AI_PACKAGE_ORDER.value = 1;
        for (StringParameter* f : libraryFolders)
            f->setValue("");
    }
    fs::path community() const { return folder.path() / "sim" / "Community"; }
    // Scans as a start-up does (the index of the process built already) and returns the stored
    // liveries by title.
    std::map<std::string, LiveryData> scan() const {
        SCAN_LIVERIES.value = true;
        liveriesProcessedFlag = true;
        gf_scanLiveries();
        lf_readLiveriesScanned();
        std::map<std::string, LiveryData> stored;
        for (LiveryData& l : scannedLiveries)
            stored.emplace(l.title, std::move(l));
        scannedLiveries.clear();
        return stored;
    }
    // The package searches in the order the log names their finds, in the last scan.
    std::vector<std::string> finders() const {
        std::vector<std::string> found;
        for (const std::string& line : readLines(folder.path() / "Log.txt")) {
            if (line.find("liveries scan automatic starts") != std::string::npos)
                found.clear();
            if (line.starts_with("Automatic "))
                found.push_back(line.substr(10, line.find(" scan") - 10));
        }
        return found;
    }
};

// The package a sample title "AI <type> <airline> <package> <n>" comes from.
std::string lf_package(const std::string& title) {
    std::size_t at = 0;
    for (int word = 0; word < 3 && at != std::string::npos; ++word)
        at = title.find(' ', at + 1);
    return at == std::string::npos ? std::string() : title.substr(at + 1, title.find(' ', at + 1) - at - 1);
}

TEST_F(SamplePackagesTest, AutomaticScansInEveryPackageOrder) {
    // AI_PACKAGE_ORDER -> the packages in scan order; prioritized, the DLH A320 liveries come from
    // the first of them only (they stand in all four).
    const std::map<int, std::vector<std::string>> orders = {{1, {"VAV", "FSLTL", "JF"}}, {2, {"VAV", "JF", "FSLTL"}},
                                                            {3, {"FSLTL", "VAV", "JF"}}, {4, {"FSLTL", "JF", "VAV"}},
                                                            {5, {"JF", "VAV", "FSLTL"}}, {6, {"JF", "FSLTL", "VAV"}}};
    std::optional<std::size_t> everything;
    for (const bool prioritize : {false, true}) {
        for (const auto& [order, packages] : orders) {
            SCOPED_TRACE(::testing::Message() << "AI_PACKAGE_ORDER " << order << " LIG_PRIORITIZE " << prioritize);
            AI_PACKAGE_ORDER.value = order;
            LIG_PRIORITIZE.value = prioritize;
            const std::map<std::string, LiveryData> stored = scan();
            std::vector<std::string> expected = packages;
            expected.push_back("user-aitraffic");
            EXPECT_EQ(finders(), expected);
            EXPECT_FALSE(SCAN_LIVERIES.value);
            std::set<std::string> from;
            for (const auto& [title, l] : stored)
                if (l.airline == "DLH" && l.type == "A320" && title.starts_with("AI A320 DLH "))
                    from.insert(lf_package(title));
            const std::set<std::string> all = {"VAV", "FSLTL", "JF", "USER"};
            EXPECT_EQ(from, prioritize ? std::set<std::string>{packages[0]} : all);
            if (!prioritize) {
                // Without prioritizing every order stores the same liveries.
                if (!everything)
                    everything = stored.size();
                EXPECT_EQ(stored.size(), *everything);
            } else {
                EXPECT_LT(stored.size(), *everything);
            }
        }
    }
}

TEST_F(SamplePackagesTest, VariantsOfTheGeneratedFiles) {
    const std::map<std::string, LiveryData> stored = scan();
    struct Case {
        std::string title;
        std::optional<LiveryData> livery;  // nullopt: not stored
    };
    const auto liv = [](std::string airline, std::string type, std::string atcId = "", bool cargo = false) {
        return std::optional<LiveryData>(LiveryData{airline, type, "", atcId, 0, cargo});
    };
    const Case cases[] = {
        // The registration-code titles; the one without codes is left out.
        {"AI Boeing 737-800 KLM PH-BXA", liv("KLM", "B738", "PH-BXA")},
        {"AI Boeing 737-800 KLM", liv("KLM", "B738")},                    // a code list: no code
        {"AI Boeing 787-9 KLM 100 years", liv("KLM", "B789", "PH-BHA")},  // "PH-BHA ; old"
        {"AI Airbus A380 Lufthansa", liv("DLH", "A388")},                 // too short
        {"AI Boeing 777-300ER Emirates", liv("UAE", "B77W")},             // a wild card
        {"AI Airbus A319 test livery", std::nullopt},
        // The type as files write it.
        {"AI A20N DLH FSLTL 0", liv("DLH", "A20N")},         // bare
        {"AI A321 DLH FSLTL 0", liv("DLH", "A321")},         // lower case
        {"AI B748 DLH FSLTL 0", liv("DLH", "B748")},         // over four characters
        {"AI A20N TAP JF 1", liv("TAP", "A20N")},            // base_container, quoted
        {"AI B748 DLH JF 0", liv("DLH", "B748")},            // base_container, bare
        {"AI B77L FDX JF 0", liv("FDX", "B77L", "", true)},  // "B77F": the database's fix
        {"AI broken container", std::nullopt},               // base_container ".."
        // Encodings and line ends.
        {"AI A320 DLH VAV 0", liv("DLH", "A320")},              // UTF-8 with byte-order mark
        {"AI A320 DLH FSLTL 0", liv("DLH", "A320")},            // LF
        {"AI B77L FDX FSLTL 0", liv("FDX", "B77L", "", true)},  // UTF-16 LE, CARGO
        {"AI B752 DHK FSLTL 0", liv("DHK", "B752", "", true)},  // UTF-16 BE, RAMP_CARGO
        {"AI B763 UAL FSLTL 0", liv("UAL", "B763")},            // CARGO with a GATE type
        {"AI A333 DAL FSLTL 0", std::nullopt},                  // UTF-16 without byte-order mark
        // Private light aircraft.
        {"Cessna 172 N5SP", liv("PVT", "C172", "N5SP")},  // the registration from the title
        {"Cessna 172 Skyhawk D-EABC", liv("PVT", "C172", "D-EABC")},
        {"Cessna 172 club ; repainted", liv("PVT", "C172", "D-EXYZ")},
        // Airline codes; the X suffix livery is corrected from its registration's record.
        {"AI A320 DLH X suffix", liv("DLH", "A20N", "D-AINA")},
        {"AI A320 BAW C suffix", liv("BAW", "A320")},
        {"AI A320 house colours", std::nullopt},  // ZZZZ: no airline, unknown registration
        {"AI A320 no airline", std::nullopt},
        {"AI A320 retro", std::nullopt},
        {"AI A320 unknown airline", std::nullopt},
        {"AI A320 Condor", std::nullopt},
        {"AI A320 DLH two titles", std::nullopt},
        // Damaged files and pruned branches.
        {"AI bad numbers 0", std::nullopt},
        {"AI A320 after long line", liv("DLH", "A320")},
        {"AI pruned vehicle", std::nullopt},
        {"AI scenery tug", std::nullopt},
        {"AI A320 DLH _CVT_VAV 0", std::nullopt},
        {"A320 VLG 1", std::nullopt},  // IVAO_MTL is no package of the automatic scan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto it = stored.find(c.title);
        ASSERT_EQ(it != stored.end(), c.livery.has_value());
        if (c.livery) {
            LiveryData expected = *c.livery;
            expected.title = c.title;
            EXPECT_EQ(it->second, expected);
        }
    }
    EXPECT_TRUE(stored.contains(std::string(100000, 'A')));  // the title of the 100 KB line
    // The reports name the faults of the files.
    const auto report = [](const fs::path& file) {
        std::string text;
        for (const std::string& line : readLines(file))
            text += line + "\n";
        return text;
    };
    const std::string airlines = report(outputErrorsFolder() / "InvalidAirlineCodes.txt");
    for (const char* code : {"QQQ ", "CFG ", "ZZZ "})
        EXPECT_NE(airlines.find(code), std::string::npos) << code;
    const std::string cfgs = report(outputErrorsFolder() / "InvalidAircraftCfgFiles.txt");
    EXPECT_NE(cfgs.find("BAD_NUMBERS/aircraft.cfg contains non-consecutive [fltsim.x] numbers at .x=3"),
              std::string::npos);
    EXPECT_NE(
        report(outputErrorsFolder() / "Fixes.txt")
            .find(
                "Model fix: B77F found in " +
                (community() / "justflight-aircraft-traffic-fleet/SimObjects/Airplanes/JF_B77F/aircraft.cfg").string() +
                " changed into B77L"),
        std::string::npos);
    EXPECT_NE(cfgs.find("icao_type_designator= is missing in [General] section of " +
                        (community() / "fsltl-traffic-base/SimObjects/Airplanes/AI_A333/aircraft.cfg").string()),
              std::string::npos);
    const std::string sections = report(outputErrorsFolder() / "IncompleFltsimSections.txt");
    for (const char* what : {"misses title", "has more than one title key", "title \"AI A320 DLH X suffix\" already"})
        EXPECT_NE(sections.find(what), std::string::npos) << what;
    EXPECT_NE(report(outputInfoFolder() / "AircraftCfgWithNoFltsimSection.txt").find("NO_FLTSIM/aircraft.cfg"),
              std::string::npos);
    EXPECT_NE(report(outputInfoFolder() / "AirlineModelConversions.txt").find("model A320 => A20N"), std::string::npos);
    EXPECT_TRUE(logHas("1 don't use title read"));
    EXPECT_FALSE(logFrom("exception in lf_searchLiveriesinFile").empty());
}

TEST_F(SamplePackagesTest, EveryStoredTitleCanBeCreatedInTheSimulator) {
    // A manual scan of the whole Community folder: IVAO titles too, scenery and converted
    // packages pruned.
    LIG_AUTOMATIC.value = false;
    lfolder0.setValue(community().string());
    const std::map<std::string, LiveryData> stored = scan();
    for (const char* ivao : {"A320 VLG 1", "A320BAW 2", "Airbus KLM special", "B738W RYR 1"})
        EXPECT_TRUE(stored.contains(ivao)) << ivao;
    for (const char* gone :
         {"A320 DLH missing texture", "B738 KLM no W", "AI pruned vehicle", "AI scenery tug", "AI A320 DLH _CVT_VAV 0"})
        EXPECT_FALSE(stored.contains(gone)) << gone;

    // The simulator knows the titles of the same folder, read as the program installs it.
    gf_setSimTitleReader(gf_addCfgTitles);
    EmbeddedSimConfig config;
    config.knownTitles = gf_scanSimTitles(community());
    gf_setSimTitleReader({});
    EmbeddedSim sim;
    sim.configure(config);
    SimHandle handle = 0;
    ASSERT_EQ(sim.open(handle, "Tester", 0), SIM_OK);
    std::uint32_t request = 0;
    for (const auto& [title, l] : stored) {
        SimInitPosition position{};
        position.latitude = 50;
        position.longitude = 8 + request * 0.001;
        position.onGround = true;
        ASSERT_EQ(
            sim.aiCreateNonAtcAircraft(handle, title.c_str(), fmt::format("T{}", request).c_str(), position, ++request),
            SIM_OK);
    }
    sim.advance(2000);
    std::set<std::string> created;
    for (const EmbeddedObject& o : sim.aiObjects())
        created.insert(o.title);
    std::set<std::string> titles;
    for (const auto& [title, l] : stored)
        titles.insert(title);
    EXPECT_EQ(created, titles);
    EXPECT_GT(titles.size(), 80u);
}

}  // namespace
}  // namespace dvtn_test
