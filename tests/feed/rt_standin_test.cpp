// The RealTraffic stand-in (tools/rtstandin) against the program's readers and TCP server.
#include <chrono>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/window_status.h"
#include "feed/feed_state.h"
#include "feed/rt_link.h"
#include "feed/rt_server.h"
#include "feed/traffic_reader.h"
#include "feed/weather_reader.h"
#include "feed_test_support.h"
#include "support/child_process.h"

using namespace zeb;
using namespace std::chrono_literals;
using feed_test::waitFor;

namespace {

// Goes up from the test program's folder to its parent and from there into the tools folder, so
// both programs have to sit in the same build tree.
std::filesystem::path lf_standInPath() {
    return dvtn_test::programPath().parent_path().parent_path() / "tools" / "rtstandin" / "rtstandin";
}

// Makes one traffic report in which id, callsign and time stamp vary, the stamp with two decimals.
// The position is fixed and lies about one nautical mile from the reference position set in the
// test below.
std::string lf_line(int hexid, const std::string& callsign, double stamp) {
    return fmt::format(
        "RTTFC,{},50.05,8.57,5000,-800,1,249.0,220.0,{},A320,D-AIZB,EDDM,EDDF,{:.2f},X,3c6444,"
        "X_adsb_icao,5150,5000,240,200,0.35,5.0,246,249.5,250,10,A3,0,1013.2",
        hexid, callsign, stamp);
}

using StandInTest = feed_test::LoggedTest;

}  // namespace

TEST_F(StandInTest, StandInFeedsTheReadersAndAnswersTheHandshake) {
    ASSERT_TRUE(std::filesystem::exists(lf_standInPath())) << lf_standInPath();
    rtOnThisPc = true;
    lateralRangeNm = 40.0;
    trafficReader.referencePos.store({50.0333, 8.5706});
    acceptTrafficFlag = true;
    std::thread weather([] { gf_weatherReaderThread(0); });
    std::thread traffic([] { gf_trafficReaderThread(0); });
    // Both ports stay 0 until the reader threads have bound their sockets.
    ASSERT_TRUE(waitFor([] { return weatherReader.boundPort() != 0 && trafficReader.boundPort() != 0; }));
    rtServer.start("0");

    // Three reports recorded a second apart, long ago.
    std::ofstream("traffic.txt") << lf_line(20001, "DLH1", 1600000000.0) << "\n"
                                 << lf_line(20002, "DLH2", 1600000001.0) << "\n"
                                 << lf_line(20003, "DLH3", 1600000002.0) << "\n";
    // The stream that wrote traffic.txt was a temporary and closed at the end of its statement, so
    // the file is complete before the process starts.
    dvtn_test::ChildProcess standIn;
    ASSERT_TRUE(standIn.start(lf_standInPath(), {"--traffic",       "traffic.txt",
                                                 "--traffic-port",  std::to_string(trafficReader.boundPort()),
                                                 "--weather-port",  std::to_string(weatherReader.boundPort()),
                                                 "--tcp-port",      std::to_string(rtServer.port()),
                                                 "--speed",         "10",
                                                 "--weather-every", "0.2",
                                                 "--level",         "1",
                                                 "--version",       "7.7",
                                                 "--qnh",           "1009",
                                                 "--qnh-form",      "inhg",
                                                 "--record",        "received.txt",
                                                 "--quiet"}));

    gf_connectRealTraffic();
    EXPECT_FALSE(rtProfessional.load());
    EXPECT_EQ(gf_windowText(&MainWindow::rtEditionText), "RT stnd edition: 7.7");
    EXPECT_TRUE(mainWindow.rtLinkUp.load());

    ASSERT_TRUE(waitFor([] {
        // The reader thread fills the queue, so each look at it needs the lock, and the lock is
        // released between two polls.
        std::lock_guard lock(trafficQueueMutex);
        return trafficQueue.size() == 3;
    }));
    {
        std::lock_guard lock(trafficQueueMutex);
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        EXPECT_NEAR(trafficQueue[0].timeStamp, now, 10.0);                               // moved to now
        // The first and last report were recorded 2 seconds apart, which is 0.2 at speed 10. The
        // tolerance covers two stamps rounded to two decimals, each up to 0.005 off.
        EXPECT_NEAR(trafficQueue[2].timeStamp - trafficQueue[0].timeStamp, 0.2, 0.011);  // at ten times the pace
        EXPECT_EQ(trafficQueue[2].callsign, "DLH3");
    }
    // The pressure is sent in inches of mercury, about 29.80, so the reader has to convert it back
    // to reach 1009.
    ASSERT_TRUE(waitFor([] { return qnhHpa.load() == 1009; }));

    gf_sendSimTime(1704110400);
    // Closing the server sends "exit" to the connected client, the second entry awaited in the
    // record. It has to follow the simulator time, which needs the link.
    rtServer.close();
    // Polls the file because another process writes it in its own time.
    ASSERT_TRUE(waitFor([] {
        const std::string rec = dvtn_test::TestFolder::read("received.txt");
        return rec.find("Qs123=1704110400000") != std::string::npos && rec.find(" exit") != std::string::npos;
    }));
    standIn.terminate();
    // Both readers are asked to stop before either is joined, as a join waits until its thread has
    // ended.
    weatherReader.requestStop();
    trafficReader.requestStop();
    weather.join();
    traffic.join();
}

TEST_F(StandInTest, BadOptionsEndWithAMessage) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--host", "nowhere"}, "not an IPv4 address: nowhere"},
        {{"--qnh", "high"}, "--qnh must be a number: high"},
        {{"--tcp-port", "70000"}, "--tcp-port must be a port number from 1 to 65535"},
        {{"--speed", "0"}, "--speed must be above 0"},
    };
    for (const auto& [args, text] : cases) {
        dvtn_test::ChildProcess standIn;
        std::vector<std::string> all = args;
        // The common options keep TCP out of the test, and the duration is there to bound the run
        // if a bad option were accepted.
        all.insert(all.end(), {"--no-tcp", "--traffic", "none.txt", "--duration", "5"});
        ASSERT_TRUE(standIn.start(lf_standInPath(), all, {}, "stderr.txt"));
        EXPECT_EQ(standIn.wait(), 2) << text;  // not a crash of one of its threads
        // The exit code alone does not tell which option was refused, so the message is compared
        // as well.
        EXPECT_NE(dvtn_test::TestFolder::read("stderr.txt").find(text), std::string::npos) << text;
    }
}
