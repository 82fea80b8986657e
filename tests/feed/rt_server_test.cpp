#include "feed/rt_server.h"

#include <future>
#include <thread>

#include "base/errors.h"
#include "base/exit_restart.h"
#include "feed_test_support.h"

using namespace zeb;
using namespace std::chrono_literals;
using feed_test::RtClient;
using feed_test::waitFor;

namespace {

class RtServerTest : public feed_test::LoggedTest {
  protected:
    RtServer server;
    ~RtServerTest() override { server.close(); }

    // Starts the server on a free port and connects one client to it.
    std::unique_ptr<RtClient> connectClient() {
        auto accepted = std::async(std::launch::async, [&] { return server.waitForClient(); });
        auto client = std::make_unique<RtClient>(server.port());
        EXPECT_TRUE(client->connected());
        EXPECT_TRUE(accepted.get());
        return client;
    }
};

}  // namespace

TEST_F(RtServerTest, PortHeldByAnotherProgramFailsWithBindError) {
    NetSocket other = gf_netTcpSocket();
    ASSERT_TRUE(gf_netBind(other, {NET_LOOPBACK, 0}));
    ASSERT_TRUE(gf_netListen(other));
    const std::string port = std::to_string(gf_netLocalAddress(other).port);
    try {
        server.start(port);
        FAIL() << "start succeeded";
    } catch (const SysErrorException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "sys error 5: Bind failed at port " + port + " with error 10048 Address already in use");
    }
    EXPECT_EQ(gf_netStartCount(), 0);  // the failed start cleaned up after itself
    gf_netClose(other);

    try {
        server.start("not a port");
        FAIL() << "start succeeded";
    } catch (const SysErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "sys error 1: getaddrinfo failed with error 11001");
    }
}

TEST_F(RtServerTest, KeepsOneClientAtATime) {
    server.start("0");
    ASSERT_NE(server.port(), 0);
    // Only RealTraffic on this PC is served: the server is not reachable on other addresses.
    EXPECT_FALSE(RtClient(server.port(), feed_test::otherLocalAddress).connected());
    RtClient probe(server.port());
    EXPECT_TRUE(probe.connected());
    probe.close();
    ASSERT_TRUE(server.waitForClient());  // accepts the probe's (already closed) connection
    EXPECT_TRUE(server.isConnected());

    // While a client is connected no second one is accepted.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(server.waitForClient());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);  // no wait at all
    EXPECT_TRUE(server.isConnected());
}

TEST_F(RtServerTest, ReplyInPiecesIsReadWholeAndASilentClientTimesOut) {
    server.start("0");
    auto client = connectClient();
    std::thread writer([&] {
        client->send(R"({"version": "9.0)");
        std::this_thread::sleep_for(30ms);
        client->send(R"(.1", "level": 2})");
    });
    EXPECT_EQ(server.receive(), R"({"version": "9.0.1", "level": 2})");
    writer.join();

    client->send("not json\r\n");
    EXPECT_EQ(server.receive(), "not json\r\n");

    server.setReplyTimeout(150ms);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(server.receive(), "");
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 140ms);
}

TEST_F(RtServerTest, AReplyWithLineBreaksInPiecesIsReadToItsClosingBrace) {
    server.start("0");
    auto client = connectClient();
    const std::string reply = "{\n  \"version\": \"9.0.1\",\n  \"level\": 2\n}";
    std::thread writer([&] {
        client->send(reply.substr(0, 3));  // "{\n " : the line feed is inside the object
        std::this_thread::sleep_for(30ms);
        client->send(reply.substr(3, 22));
        std::this_thread::sleep_for(30ms);
        client->send(reply.substr(25) + "\r\n");
    });
    EXPECT_EQ(server.receive(), reply + "\r\n");
    writer.join();

    // Before an object begins, a line end still ends the reply.
    client->send("\r\n");
    EXPECT_EQ(server.receive(), "\r\n");
}

TEST_F(RtServerTest, LostClientIsDroppedAndTheNextOneAccepted) {
    server.start("0");
    auto client = connectClient();
    EXPECT_TRUE(server.sendDataPacket("Qs123=1\r\n"));
    EXPECT_EQ(client->readLine(), "Qs123=1");
    client->close();  // RealTraffic quits

    ASSERT_TRUE(waitFor([&] { return !server.sendDataPacket("Qs123=2\r\n"); }));
    EXPECT_FALSE(server.isConnected());
    EXPECT_TRUE(logHas("sendDataPacket to RealTraffic failed: 10054 Connection reset by peer"));
    EXPECT_TRUE(logHas("RealTraffic client socket closed"));

    // The next wait blocks until RealTraffic connects again.
    auto accepted = std::async(std::launch::async, [&] { return server.waitForClient(); });
    EXPECT_EQ(accepted.wait_for(200ms), std::future_status::timeout);
    RtClient again(server.port());
    EXPECT_TRUE(accepted.get());
    EXPECT_TRUE(server.sendDataPacket("Qs123=3\r\n"));
    EXPECT_EQ(again.readLine(), "Qs123=3");
}

TEST_F(RtServerTest, CloseSaysExitToAConnectedClientOnly) {
    server.start("0");
    auto client = connectClient();
    server.close();
    EXPECT_EQ(client->readLine(), "exit");
    EXPECT_EQ(client->readLine(200ms), "");  // then the link ends
    EXPECT_FALSE(server.isConnected());
    EXPECT_EQ(gf_netStartCount(), 0);

    // A new traffic run starts the server again and accepts a new client; closing it
    // without a client sends nothing and does not hang.
    server.start("0");
    auto next = connectClient();
    next->close();
    ASSERT_TRUE(waitFor([&] { return !server.sendDataPacket("x\r\n"); }));
    server.close();
    server.close();
    EXPECT_EQ(gf_netStartCount(), 0);

    // A run that ended without closing the server does not keep the next one from its port.
    server.start("0");
    const std::string port = std::to_string(server.port());
    server.start(port);
    EXPECT_EQ(server.port(), std::stoi(port));
    EXPECT_EQ(gf_netStartCount(), 1);
}

TEST_F(RtServerTest, WaitForClientEndsOnExitRequestAndOnClose) {
    server.start("0");
    auto waiting = std::async(std::launch::async, [&] { return server.waitForClient(); });
    EXPECT_EQ(waiting.wait_for(150ms), std::future_status::timeout);
    exitingFlag.store(true);
    ASSERT_EQ(waiting.wait_for(1s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    exitingFlag.store(false);

    auto waiting2 = std::async(std::launch::async, [&] { return server.waitForClient(); });
    EXPECT_EQ(waiting2.wait_for(150ms), std::future_status::timeout);
    server.close();  // the exit sequence closes the server while the main loop waits
    ASSERT_EQ(waiting2.wait_for(1s), std::future_status::ready);
    EXPECT_FALSE(waiting2.get());
}

TEST_F(RtServerTest, CloseDuringAWaitForTheReplyEndsBoth) {
    server.start("0");
    auto client = connectClient();
    server.setReplyTimeout(5s);
    auto reply = std::async(std::launch::async, [&] { return server.receive(); });
    EXPECT_EQ(reply.wait_for(100ms), std::future_status::timeout);
    const auto t0 = std::chrono::steady_clock::now();
    server.close();  // the exit sequence, while the handshake waits for RealTraffic's reply
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1500ms);
    ASSERT_EQ(reply.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(reply.get(), "");
    EXPECT_EQ(client->readLine(), "exit");
}
