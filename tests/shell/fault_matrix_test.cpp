// The real program, closed (SIGTERM, the close button's counterpart) at a chosen point of a run
// that went wrong: every case must end with exit code 0 within 5 s of the request, with Log.txt
// closed by its end time. A hang check, not a speed goal.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "support/child_process.h"
#include "support/http_test_server.h"
#include "support/program_run.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using dvtn_test::TestFolder;

class FaultMatrixTest : public dvtn_test::FolderTest {
  protected:
    void scenario(const std::string& extra) const { run.scenario(extra); }
    void rtOnThisPc() const { run.rtOnThisPc(); }
    void start() { ASSERT_TRUE(run.start()); }
    void startStandIn(const std::vector<std::string>& extra = {}) { ASSERT_TRUE(run.startStandIn(extra)); }
    static bool logHas(const std::string& text) { return dvtn_test::ProgramRun::logHas(text); }
    static void waitForLog(const std::string& text) {
        ASSERT_TRUE(dvtn_test::ProgramRun::waitForLog(text)) << "no \"" << text << "\" in\n"
                                                             << TestFolder::read("Log.txt");
    }
    // The close request; the program must be gone with code 0 within 5 s, its log ended.
    void closeAndExpectAnEnd(int requests = 1) {
        for (int i = 0; i < requests; ++i)
            ASSERT_EQ(::kill(run.program.pid(), SIGTERM), 0);
        ASSERT_TRUE(run.program.waitFor(5s)) << TestFolder::read("Log.txt");
        EXPECT_EQ(run.program.wait(), 0);
        const std::vector<std::string> lines = dvtn_test::readLines("Log.txt");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().size(), 24u) << lines.back();              // the end time
        EXPECT_EQ(lines.back().substr(20), lines.front().substr(20, 4));  // same year
        EXPECT_TRUE(logHas("Exiting: USER CLOSED SIM"));
    }

    dvtn_test::ProgramRun run{folder};
    dvtn_test::ChildProcess& standIn = run.standIn;
};

TEST_F(FaultMatrixTest, NoFlightRunning) {
    scenario(", \"flightRunning\": false");
    start();
    waitForLog("connected");
    closeAndExpectAnEnd();
}

TEST_F(FaultMatrixTest, SimulatorSilentMidRun) {
    rtOnThisPc();
    scenario("");
    startStandIn();
    start();
    waitForLog("Main loop running");
    scenario(", \"silent\": true");  // the next read of the scenario silences the simulator
    std::this_thread::sleep_for(2500ms);
    closeAndExpectAnEnd();
}

TEST_F(FaultMatrixTest, RealTrafficNeverConnects) {
    rtOnThisPc();
    scenario("");
    start();
    waitForLog("Waiting for RealTraffic to connect");
    closeAndExpectAnEnd();
}

TEST_F(FaultMatrixTest, RealTrafficGoneMidRun) {
    rtOnThisPc();
    scenario("");
    startStandIn();
    start();
    waitForLog("Main loop running");
    standIn.terminate();
    waitForLog("RealTraffic gone?");
    closeAndExpectAnEnd();
}

TEST_F(FaultMatrixTest, RealTrafficGivesNoVersionReply) {
    rtOnThisPc();
    scenario("");
    startStandIn({"--no-version-reply"});
    start();
    waitForLog("Waiting for RealTraffic to connect");
    std::this_thread::sleep_for(1500ms);  // connected, the version request unanswered
    closeAndExpectAnEnd();
}

TEST_F(FaultMatrixTest, DownloadServerStalled) {
    dvtn_test::HttpTestServer http;
    http.stall("/downloads/release/version.json", "{\"major\":");
    run.server = http.url("downloads/");
    scenario("");
    start();
    ASSERT_TRUE(dvtn_test::waitUntil([&] { return !http.requests().empty(); }, 30s));
    closeAndExpectAnEnd();
    EXPECT_FALSE(logHas("Error")) << TestFolder::read("Log.txt");  // an aborted download is no error
}

TEST_F(FaultMatrixTest, ACloseDuringARestartCountdown) {
    rtOnThisPc();
    scenario("");
    startStandIn();
    start();
    waitForLog("Main loop running");
    // The user aircraft jumps more than 10 NM: a restart after 45 s.
    folder.write("sim_scenario.json",
                 "{\"generation\": 2020, \"community\": \"sim/Community\", "
                 "\"user\": {\"lat\": 51.5, \"lon\": 8.5697, \"onGround\": true}}");
    waitForLog("Restarting after 45 seconds");
    closeAndExpectAnEnd();
    EXPECT_TRUE(logHas("Exiting: RESTART"));
}

TEST_F(FaultMatrixTest, TwoRequestsAtOnce) {
    rtOnThisPc();
    scenario("");
    startStandIn();
    start();
    waitForLog("Main loop running");
    closeAndExpectAnEnd(2);
}

}  // namespace
