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
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/http_test_server.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using dvtn_test::TestFolder;

// A port no one listens on now, of the given socket type.
int lf_freePort(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

class FaultMatrixTest : public dvtn_test::FolderTest {
  protected:
    void SetUp() override {
        const fs::path source = dvtn_test::sourceDir();
        fs::create_directories("docs");
        fs::create_directories("input");
        fs::copy_file(source / "data/input/airports_msfs.xml", "input/airports_msfs.xml");
        fs::create_directories("sim/Community");
        fs::create_directories("sim/Official");
        // One AI livery, so the start-up's livery scan finds something and goes on.
        folder.write("sim/Community/user-aitraffic/SimObjects/Airplanes/B738/aircraft.cfg",
                     "[General]\nicao_type_designator=B738\n[fltsim.0]\ntitle=Boeing 737-800 KLM\n"
                     "icao_airline=KLM\natc_id=PH-BXA\n");
        fs::create_directories(folder.appData() / "InsideSystems");
        weatherPort = lf_freePort(SOCK_DGRAM);
        trafficPort = lf_freePort(SOCK_DGRAM);
        tcpPort = lf_freePort(SOCK_STREAM);
        server = "file://" + (source / "data/server/").string();
    }
    void rtOnThisPc() const { folder.write(folder.appData() / "InsideSystems/RealTraffic.jar", ""); }
    void scenario(const std::string& extra) const {
        folder.write("sim_scenario.json", "{\"generation\": 2020, \"community\": \"sim/Community\"" + extra +
                                              ", \"user\": {\"lat\": 50.0459, \"lon\": 8.5697, \"onGround\": true}}");
    }
    void start() {
        folder.write(folder.appData() / "Dorvantine/parameters.xml",
                     fmt::format("<?xml version=\"1.0\"?>\n<parameters>\n"
                                 "<parameter name=\"DOWNLOAD_SERVER\" value=\"{}\"/>\n"
                                 "<parameter name=\"MSFS_INSTALL_PATH\" value=\"{}\"/>\n"
                                 "<parameter name=\"PORT_NUMBER\" value=\"{}\"/>\n</parameters>\n",
                                 server, (folder.path() / "sim").string(), tcpPort));
        ASSERT_TRUE(program.start(
            dvtn_test::programPath(), {},
            {{"DVTN_DISPLAY", "headless"}, {"DVTN_READER_PORTS", fmt::format("{},{}", weatherPort, trafficPort)}},
            folder.path() / "stderr.txt"));
    }
    void startStandIn(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {
            "--traffic",      (dvtn_test::sourceDir() / "data/sample_traffic.txt").string(),
            "--loop",         "--quiet",
            "--tcp-port",     std::to_string(tcpPort),
            "--weather-port", std::to_string(weatherPort),
            "--traffic-port", std::to_string(trafficPort)};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(standIn.start(dvtn_test::programPath().parent_path().parent_path() / "tools/rtstandin/rtstandin",
                                  args, {}, folder.path() / "standin.txt"));
    }
    static bool logHas(const std::string& text) { return TestFolder::read("Log.txt").find(text) != std::string::npos; }
    static void waitForLog(const std::string& text, std::chrono::seconds timeout = 30s) {
        ASSERT_TRUE(dvtn_test::waitUntil([&] { return logHas(text); }, timeout)) << "no \"" << text << "\" in\n"
                                                                                 << TestFolder::read("Log.txt");
    }
    // The close request; the program must be gone with code 0 within 5 s, its log ended.
    void closeAndExpectAnEnd(int requests = 1) {
        for (int i = 0; i < requests; ++i)
            ASSERT_EQ(::kill(pidOf(), SIGTERM), 0);
        ASSERT_TRUE(program.waitFor(5s)) << TestFolder::read("Log.txt");
        EXPECT_EQ(program.wait(), 0);
        const std::vector<std::string> lines = dvtn_test::readLines("Log.txt");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().size(), 24u) << lines.back();              // the end time
        EXPECT_EQ(lines.back().substr(20), lines.front().substr(20, 4));  // same year
        EXPECT_TRUE(logHas("Exiting: USER CLOSED SIM"));
    }
    pid_t pidOf() const { return program.pid(); }

    dvtn_test::ChildProcess program;
    dvtn_test::ChildProcess standIn;
    int weatherPort = 0, trafficPort = 0, tcpPort = 0;
    std::string server;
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
    server = http.url("downloads/");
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
