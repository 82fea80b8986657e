// The RealTraffic link as the program drives it, against a RealTraffic client on loopback.
#include "feed/rt_link.h"

#include <future>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/exit_restart.h"
#include "base/window_status.h"
#include "feed/feed_state.h"
#include "feed/rt_server.h"
#include "feed/traffic_reader.h"
#include "feed/weather_reader.h"
#include "feed_test_support.h"
#include "traffic/ai_tick.h"

using namespace zeb;
using namespace std::chrono_literals;
using feed_test::RtClient;
using feed_test::waitFor;

namespace {

// Drives the program's global rtServer, with the test acting as RealTraffic through the client.
class RtLinkTest : public feed_test::LoggedTest {
  protected:
    // Without rtOnThisPc the handshake would return at once. Port "0" lets the system choose a
    // free one, which handshake() then asks for, and the short reply time-out keeps the test with
    // a silent client quick.
    RtLinkTest() {
        rtOnThisPc = true;
        rtServer.setReplyTimeout(300ms);
        rtServer.start("0");
    }
    // The server is global and outlives the test, so it is closed here even when an assertion
    // ended the test early.
    ~RtLinkTest() override { rtServer.close(); }

    // Runs the handshake with a client that answers the version request with the reply (no
    // answer when the reply is empty).
    void handshake(const std::string& reply) {
        // The connecting call blocks until a client is there and has answered or timed out, so it
        // needs a thread of its own while this one plays the client.
        auto connect = std::async(std::launch::async, [] { gf_connectRealTraffic(); });
        client = std::make_unique<RtClient>(rtServer.port());
        ASSERT_TRUE(client->connected());
        ASSERT_EQ(client->readLine(), "Qs999=version");
        if (!reply.empty()) {
            client->send(reply);
        }
        // Waits for the handshake to end, so the tests can check its results right after this
        // helper returns.
        connect.get();
    }
    static std::string edition() { return gf_windowText(&MainWindow::rtEditionText); }

    // Kept as a member so that the link stays open after handshake() returns.
    std::unique_ptr<RtClient> client;
};

}  // namespace

TEST_F(RtLinkTest, HandshakeReadsEditionAndVersion) {
    latestFeedTime = 12.0;  // the handshake starts the feed anew
    handshake(R"({"version":"9.0.1","level":2})"
              "\r\n");
    EXPECT_TRUE(rtProfessional.load());
    EXPECT_EQ(edition(), "RT prof edition: 9.0.1");
    EXPECT_TRUE(mainWindow.rtLinkUp.load());
    EXPECT_FALSE(scanNowFlag.load());
    EXPECT_EQ(latestFeedTime.load(), 0.0);
    EXPECT_TRUE(logHas("Waiting for RealTraffic to connect to Dorvantine ..."));
    EXPECT_TRUE(logHas("RealTraffic connected"));
}

// The first reply has no line end, so its closing brace has to end it. A version or level that is
// missing, null or an empty container is not an error: the version is shown as "?" and the edition
// counts as professional.
TEST_F(RtLinkTest, StandardEditionAndMissingValues) {
    handshake(R"({"version":"8.2","level":1})");
    EXPECT_FALSE(rtProfessional.load());
    EXPECT_EQ(edition(), "RT stnd edition: 8.2");

    lf_readRtVersion(R"({"version":null})");
    EXPECT_TRUE(rtProfessional.load());
    EXPECT_EQ(edition(), "RT prof edition: ?");
    lf_readRtVersion(R"({"version":[],"level":{}})");
    EXPECT_EQ(edition(), "RT prof edition: ?");

    // Text that is no JSON, JSON that is no object, and values of the wrong type throw instead of
    // falling back to the defaults.
    EXPECT_THROW(lf_readRtVersion("9.0.1"), nlohmann::json::exception);
    EXPECT_THROW(lf_readRtVersion("[1,2]"), nlohmann::json::exception);
    EXPECT_THROW(lf_readRtVersion(R"({"version":9})"), nlohmann::json::exception);
    EXPECT_THROW(lf_readRtVersion(R"({"level":"two"})"), nlohmann::json::exception);
    EXPECT_THROW(lf_readRtVersion(R"({"level":true})"), nlohmann::json::exception);

    // Levels as numbers of other forms.
    const std::pair<const char*, bool> levels[] = {{"2.0", true},   {"2.5", true}, {"1.99", false},
                                                   {"1e20", false}, {"-2", false}, {"18446744073709551615", false}};
    // Level 2 is professional, a fraction above it does not matter, and 1.99 is not rounded up.
    // The two huge numbers must not count as professional; the last is 2^64 - 1, which would be -1
    // as a signed 64-bit number.
    for (const auto& [level, professional] : levels) {
        // Doubled braces are literal ones for fmt, so "2.5" gives {"version":"9","level":2.5}.
        lf_readRtVersion(fmt::format(R"({{"version":"9","level":{}}})", level));
        EXPECT_EQ(rtProfessional.load(), professional) << level;
    }
}

TEST_F(RtLinkTest, SilentClientGivesNoVersion) {
    // Set beforehand, so that the false below proves that the handshake cleared it.
    rtProfessional = true;
    handshake("");
    EXPECT_FALSE(rtProfessional.load());
    EXPECT_TRUE(logHas("No RealTraffic version received?"));
    EXPECT_TRUE(mainWindow.rtLinkUp.load());
}

TEST_F(RtLinkTest, SimulatorTimeAndReaderStop) {
    handshake(R"({"version":"9.0.1","level":2})");
    // A time of 0 sends nothing: the first line the client reads belongs to the second call, with
    // its seconds turned into milliseconds.
    gf_sendSimTime(0);
    gf_sendSimTime(1704110400);
    EXPECT_EQ(client->readLine(), "Qs123=1704110400000");

    gf_readerStopped(true, "sys error 32: x");
    EXPECT_TRUE(logHas("The TrafficReader  has stopped with an error: sys error 32: x"));
    EXPECT_TRUE(readerErrorFlag.load());
}

TEST_F(RtLinkTest, NoHandshakeWithoutRealTrafficOnThisPc) {
    rtOnThisPc = false;
    gf_connectRealTraffic();  // returns at once
    EXPECT_FALSE(mainWindow.rtLinkUp.load());
    EXPECT_FALSE(logHas("Waiting for RealTraffic"));
}

// Pitch and bank are scaled by 100000, altitude and speed by 1000, and the position goes from
// degrees to radians: 52.3 becomes 0.912807. Altitude is rounded to a whole number, 12.3456 giving
// 12346, while a speed of 200 appears as 2e+05. A tiny negative pitch has to give 0 and not -0.
TEST(RtLinkMessage, UserPositionFields) {
    EXPECT_EQ(gf_userPositionMessage(0.05, -0.1, 1.5, 35000, 450.5, 52.3, 4.76),
              "Qs121=5000;-10000;1.500000;35000000;450500;0.912807;0.083078\r\n");
    EXPECT_EQ(gf_userPositionMessage(0, 0, 0, 0, 200, -33.9, 151.2),
              "Qs121=0;0;0.000000;0;2e+05;-0.591667;2.638938\r\n");
    EXPECT_EQ(gf_userPositionMessage(-0.000004, 0, 6.2, 12.3456, 0, 1, 1),
              "Qs121=0;0;6.200000;12346;0;0.017453;0.017453\r\n");
}

TEST_F(RtLinkTest, ExitWhileWaitingForRealTrafficEndsTheHandshake) {
    auto connect = std::async(std::launch::async, [] { gf_connectRealTraffic(); });
    // The time-out shows that the call is really waiting before the exit flag is set.
    EXPECT_EQ(connect.wait_for(150ms), std::future_status::timeout);
    exitingFlag = true;
    ASSERT_EQ(connect.wait_for(2s), std::future_status::ready);
    connect.get();
    EXPECT_FALSE(mainWindow.rtLinkUp.load());
    EXPECT_FALSE(logHas("RealTraffic connected"));
}

TEST_F(RtLinkTest, UserPositionOnlyWhenReal) {
    handshake(R"({"version":"9.0.1","level":2})");
    userAc = {};
    userAc.latitude = 0.0005;
    userAc.longitude = 0.01;
    gf_sendUserPosition();  // the zero box: nothing
    userAc.latitude = 52.3;
    userAc.longitude = 4.76;
    userAc.pitch = 0.05;
    userAc.bank = -0.1;
    userAc.heading = 1.5;
    userAc.altitude = 35000;
    userAc.groundSpeed = 450.5;
    gf_sendUserPosition();
    // This is the first line to arrive since the handshake, which proves that the position near
    // 0/0 was not sent.
    EXPECT_EQ(client->readLine(), "Qs121=5000;-10000;1.500000;35000000;450500;0.912807;0.083078");

    rtOnThisPc = false;
    gf_sendUserPosition();
    EXPECT_TRUE(client->quietFor(50ms));
}

TEST_F(RtLinkTest, LostLinkAndReconnectWithoutASecondHandshake) {
    handshake(R"({"version":"9.0.1","level":2})");
    userAc = {};
    userAc.latitude = 50.03;
    userAc.longitude = 8.57;
    userAc.groundSpeed = 200;
    client->close();  // RealTraffic quits
    // Any value other than 0 will do, so that the reset below can be seen.
    latestFeedTime = 99.0;

    // This call meets the closed link: its send fails, the client is dropped and the link is
    // marked as down, without waiting for a new client yet.
    gf_sendUserPosition();
    EXPECT_TRUE(logHas("sendDataPacket to RealTraffic failed: 10054 Connection reset by peer"));
    EXPECT_TRUE(logHas("RealTraffic gone? Wait for RealTraffic to re-connect ..."));
    EXPECT_FALSE(mainWindow.rtLinkUp.load());
    EXPECT_EQ(latestFeedTime.load(), 0.0);  // the feed starts again
    EXPECT_TRUE(rtProfessional.load());     // the edition stays

    // The next attempt waits until RealTraffic is back, then goes on without asking again.
    auto next = std::async(std::launch::async, [] { gf_sendUserPosition(); });
    // Still blocked after 150 ms, so the call is waiting for a client and has not given up.
    EXPECT_EQ(next.wait_for(150ms), std::future_status::timeout);
    RtClient again(rtServer.port());
    next.get();
    EXPECT_TRUE(mainWindow.rtLinkUp.load());
    EXPECT_TRUE(logHas("RealTraffic re-connected"));
    gf_sendUserPosition();
    // The first line the new client gets is a position and not the version request, so there was
    // no second handshake.
    EXPECT_EQ(again.readLine(), "Qs121=0;0;0.000000;0;2e+05;0.873188;0.149575");
    EXPECT_TRUE(rtProfessional.load());

    // While an exit is under way a lost client is not waited for.
    again.close();
    // This failing send drops the client, so that the call after the exit reason is set finds no
    // client and would otherwise wait.
    gf_sendUserPosition();
    EXPECT_FALSE(rtServer.isConnected());
    exitReason = ExitReason::Restart;
    const auto t0 = std::chrono::steady_clock::now();
    gf_sendUserPosition();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);  // returns without waiting
}
