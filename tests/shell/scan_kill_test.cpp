// The real program ended at chosen steps of its scans, by a SIGTERM or by a kill that gives it no
// time at all, on a tree of packages in the test's folder. The program stops itself at the step
// (the library of tests/stop_at, loaded with LD_PRELOAD) and the test then sends the signal, so
// every case ends at the same place at every run. The start that follows must find the previous
// scan's files, or the new scan's, complete: never an empty or a half set, and no temporary left.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "bglwriter/bgl_writer.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using dvtn_test::ProgramRun;
using dvtn_test::TestFolder;

// Which files the start after the end holds: the previous scan's or the new one's.
enum class Expect { Previous, New };

struct KillCase {
    const char* name;
    bool airports;       // the add-on airport scan, else the livery scan
    const char* stopAt;  // DVTN_STOP_AT of the ended run
    int signal;          // SIGTERM or SIGKILL
    Expect expect;
    bool scanAgain;  // the ended run left its scan's setting on: the next start scans again
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << c.name;
}

// The code of package i: Q and three letters.
std::string lf_code(int i) {
    return fmt::format("Q{}{}{}", char('A' + i / 676), char('A' + i / 26 % 26), char('A' + i % 26));
}

class ScanKillTest : public dvtn_test::FolderTest, public ::testing::WithParamInterface<KillCase> {
  protected:
    // Packages first..last-1 in the Community folder, each with the scenery of one airport of a
    // publisher the program does not know: the scan generates a park file for each.
    void airportPackages(int first, int last) const {
        for (int i = first; i < last; ++i) {
            std::vector<dvtn_bgl::BglParking> stands(3);
            for (std::size_t n = 0; n < stands.size(); ++n)
                stands[n].number = static_cast<std::uint32_t>(n + 1);
            folder.write(fmt::format("sim/Community/pkg{:04}/scenery/airport.bgl", i),
                         dvtn_bgl::bglAirportFile({{lf_code(i), {}, 0, {dvtn_bgl::bglParkingRecord(stands)}, {}}}));
        }
    }
    static std::set<std::string> expectedFiles(int first, int last) {
        std::set<std::string> names;
        for (int i = first; i < last; ++i)
            names.insert(lf_code(i) + ".xml");
        return names;
    }
    void liveryPackage(const std::string& title) const {
        folder.write(
            "sim/Community/user-aitraffic/SimObjects/Airplanes/A320/aircraft.cfg",
            "[General]\nicao_type_designator=A320\n[fltsim.0]\ntitle=" + title + "\nicao_airline=DLH\natc_id=D-AIZA\n");
    }
    static std::string settings(bool airports, bool liveries) {
        return fmt::format(
            "<parameter name=\"SCAN_AIRPORTS\" value=\"{}\"/>\n"
            "<parameter name=\"SCAN_LIVERIES\" value=\"{}\"/>\n",
            airports, liveries);
    }
    // A start that runs past its scans, then is closed.
    void runPastTheScans(const std::string& parameters, const std::map<std::string, std::string>& environment = {}) {
        ProgramRun run(folder);
        run.scenario("");
        ASSERT_TRUE(run.start(environment, parameters));
        ASSERT_TRUE(ProgramRun::waitForLog("connected", 120s)) << TestFolder::read("Log.txt");
        run.program.terminate();
    }
    // Whether the process has stopped itself.
    static bool stopped(pid_t pid) {
        const std::string stat = TestFolder::read(fmt::format("/proc/{}/stat", pid));
        const std::size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
    }
    static std::map<std::string, std::string> contents(const fs::path& dir) {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
            files[it->path().filename().string()] = TestFolder::read(it->path());
        return files;
    }
    static std::set<std::string> namesOf(const std::map<std::string, std::string>& files) {
        std::set<std::string> names;
        for (const auto& [name, content] : files)
            names.insert(name);
        return names;
    }
    // Files of the folders the program saves into that are no part of a finished save.
    static std::vector<std::string> leftovers() {
        std::vector<std::string> found;
        for (const char* top : {"airports", "output", "."}) {
            std::error_code error;
            for (fs::recursive_directory_iterator it(top, error), end; !error && it != end; it.increment(error)) {
                const std::string name = it->path().filename().string();
                if (name.ends_with(".tmp") || name.ends_with(".new") || name.ends_with(".old") ||
                    name == "addon_scan_swap.txt")
                    found.push_back(it->path().string());
                if (top == std::string(".") && it.depth() == 0 && it->is_directory() && name != "TBLO")
                    it.disable_recursion_pending();
            }
        }
        return found;
    }
    static std::string parameterValue(const std::string& name) {
        const std::string text = TestFolder::read(fs::path("AppData/Roaming/Dorvantine/parameters.xml"));
        const std::string key = "name=\"" + name + "\" value=\"";
        const std::size_t at = text.find(key);
        return at == std::string::npos
                   ? ""
                   : text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
    }
};

TEST_P(ScanKillTest, TheNextStartFindsOneCompleteSet) {
    const KillCase& c = GetParam();
    // The previous scan: a whole run over the old tree.
    airportPackages(0, 60);
    liveryPackage("previous livery");
    runPastTheScans(settings(true, true));
    const auto previousAirports = contents("airports/my_thirdparty");
    const std::string previousLiveries = TestFolder::read("output/LiveriesScanned.xml");
    ASSERT_EQ(namesOf(previousAirports), expectedFiles(0, 60));
    ASSERT_NE(previousLiveries.find("previous livery"), std::string::npos);
    const std::string previousLog = TestFolder::read("Log.txt");

    // The new tree, and the run ended at the step.
    fs::remove_all("sim/Community");
    airportPackages(20, 120);
    liveryPackage("new livery");
    {
        ProgramRun run(folder);
        run.scenario("");
        std::map<std::string, std::string> environment = {{"LD_PRELOAD", DVTN_STOP_AT_LIBRARY},
                                                          {"DVTN_STOP_AT", c.stopAt},
                                                          {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
        ASSERT_TRUE(run.start(environment, settings(c.airports, !c.airports)));
        ASSERT_TRUE(dvtn_test::waitUntil([&] { return stopped(run.program.pid()); }, 120s))
            << "the program never came to " << c.stopAt << "\n"
            << TestFolder::read("Log.txt");
        ASSERT_EQ(::kill(run.program.pid(), c.signal), 0);
        if (c.signal == SIGKILL) {
            EXPECT_EQ(run.program.wait(), -1);
        } else {
            ASSERT_EQ(::kill(run.program.pid(), SIGCONT), 0);
            ASSERT_TRUE(run.program.waitFor(60s)) << TestFolder::read("Log.txt");
            EXPECT_EQ(run.program.wait(), 0) << TestFolder::read("Log.txt");
        }
    }
    const std::string endedLog = TestFolder::read("Log.txt");
    EXPECT_EQ(parameterValue(c.airports ? "SCAN_AIRPORTS" : "SCAN_LIVERIES"), c.scanAgain ? "true" : "false")
        << endedLog;
    if (c.signal == SIGTERM && c.expect == Expect::Previous) {
        EXPECT_NE(endedLog.find(c.airports ? "Airports scan cut short" : "Liveries scan cut short"), std::string::npos)
            << endedLog;
    }

    // The next start, without scanning: what it finds is what the ended run left.
    runPastTheScans(settings(false, false));
    const auto airports = contents("airports/my_thirdparty");
    const std::string liveries = TestFolder::read("output/LiveriesScanned.xml");
    if (!c.airports || c.expect == Expect::Previous)
        EXPECT_EQ(airports, previousAirports);
    else
        EXPECT_EQ(namesOf(airports), expectedFiles(20, 120));
    if (c.airports || c.expect == Expect::Previous)
        EXPECT_EQ(liveries, previousLiveries);
    else
        EXPECT_NE(liveries.find("new livery"), std::string::npos);
    EXPECT_TRUE(fs::exists("output/info/AirportsScanLog.txt"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << TestFolder::read("Log.txt");
}

const KillCase killCases[] = {
    {"SigtermInTheAirportWalk", true, "open:before:1:/pkg0070", SIGTERM, Expect::Previous, true},
    {"KillInTheAirportWalk", true, "open:before:1:/pkg0070", SIGKILL, Expect::Previous, true},
    {"KillBeforeTheSwapJournal", true, "create:before:1:addon_scan_swap.txt*", SIGKILL, Expect::Previous, true},
    {"KillBetweenTheTwoRenames", true, "rename:before:1:my_thirdparty.new", SIGKILL, Expect::New, true},
    {"SigtermBetweenTheTwoRenames", true, "rename:before:1:my_thirdparty.new", SIGTERM, Expect::New, false},
    {"KillBeforeTheOldFilesGo", true, "rename:after:1:my_parvolan.new", SIGKILL, Expect::New, true},
    {"SigtermInTheLiveryWalk", false, "open:before:1:A320", SIGTERM, Expect::Previous, true},
    {"KillDuringTheLiveriesScannedSave", false, "create:after:1:LiveriesScanned.xml*", SIGKILL, Expect::Previous, true},
};

INSTANTIATE_TEST_SUITE_P(KillPoints, ScanKillTest, ::testing::ValuesIn(killCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
