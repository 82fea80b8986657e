/*
 * Runs the gf_net functions on real loopback sockets and checks their results together with the
 * error numbers, which follow the Winsock numbering although the system reports errno values. Two
 * helpers bind to port 0 and pass back the port the system chose, so no test depends on a fixed
 * port being free. Calls that block run in threads of their own, which are joined before their
 * results are read. Sockets are plain handles, so the tests close them by hand, and
 * gf_netLastError is read right after the call that failed.
 */
#include "platform/net/net_socket.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>

using namespace zeb;
using namespace std::chrono_literals;

namespace {

// The port is known only after the bind, hence the query of the local address. EXPECT is used
// because the ASSERT macros cannot stand in a function that returns a value. The caller closes the
// socket.
NetSocket boundUdp(uint16_t& port) {
    NetSocket s = gf_netUdpSocket();
    EXPECT_NE(s, INVALID_NET_SOCKET);
    EXPECT_TRUE(gf_netBind(s, {NET_LOOPBACK, 0}));
    port = gf_netLocalAddress(s).port;
    EXPECT_NE(port, 0);
    return s;
}

// Address reuse has to be set before the bind to have an effect on it.
NetSocket listeningTcp(uint16_t& port) {
    NetSocket s = gf_netTcpSocket();
    EXPECT_NE(s, INVALID_NET_SOCKET);
    EXPECT_TRUE(gf_netSetReuseAddress(s, true));
    EXPECT_TRUE(gf_netBind(s, {NET_LOOPBACK, 0}));
    EXPECT_TRUE(gf_netListen(s));
    port = gf_netLocalAddress(s).port;
    return s;
}

}  // namespace

TEST(NetSocket, DatagramsArriveWholeAndOversizedOnesAreReportedNotCut) {
    uint16_t port = 0;
    NetSocket rx = boundUdp(port);
    NetSocket tx = gf_netUdpSocket();
    const std::string small = "a,b,c";
    // Small enough for one UDP datagram, but larger than the 16384 bytes of the receive buffer, so
    // the send succeeds and only the receive can fail.
    const std::string big(20000, 'x');
    ASSERT_EQ(gf_netSendTo(tx, small.data(), small.size(), {NET_LOOPBACK, port}), 5);
    ASSERT_EQ(gf_netSendTo(tx, big.data(), big.size(), {NET_LOOPBACK, port}), 20000);
    ASSERT_EQ(gf_netSendTo(tx, small.data(), small.size(), {NET_LOOPBACK, port}), 5);

    std::vector<char> buf(16384);
    EXPECT_EQ(gf_netReceiveDatagram(rx, buf.data(), buf.size()), 5);
    EXPECT_EQ(std::string(buf.data(), 5), small);
    EXPECT_EQ(gf_netReceiveDatagram(rx, buf.data(), buf.size()), -1);
    EXPECT_EQ(gf_netLastError(), neterr::MESSAGE_TOO_LONG);
    // The oversized datagram was consumed with its error: the next receive gives the third
    // datagram, not the rest of the second.
    EXPECT_EQ(gf_netReceiveDatagram(rx, buf.data(), buf.size()), 5);
    gf_netClose(tx);
    gf_netClose(rx);
}

TEST(NetSocket, ShutdownWakesBlockedDatagramReceiveAndAccept) {
    uint16_t udpPort = 0, tcpPort = 0;
    NetSocket udp = boundUdp(udpPort);
    NetSocket listening = listeningTcp(tcpPort);
    // A start value above 0, so the check below fails if the thread never stores a result.
    long received = 99;
    NetSocket accepted = 0;
    std::thread a([&] {
        char buf[64];
        received = gf_netReceiveDatagram(udp, buf, sizeof buf);
    });
    std::thread b([&] { accepted = gf_netAccept(listening); });
    // Gives both threads time to block in their calls before the shutdown.
    std::this_thread::sleep_for(50ms);
    // Shutdown and not close: the handles stay valid until both threads have left their calls, so
    // their numbers cannot pass to other sockets meanwhile.
    gf_netShutdown(udp);
    gf_netShutdown(listening);
    a.join();
    b.join();
    EXPECT_LE(received, 0);
    EXPECT_EQ(accepted, INVALID_NET_SOCKET);
    gf_netClose(udp);
    gf_netClose(listening);
}

TEST(NetSocket, StreamRoundTripPeerCloseAndSendAfterClose) {
    uint16_t port = 0;
    NetSocket listening = listeningTcp(port);
    NetSocket client = gf_netTcpSocket();
    ASSERT_TRUE(gf_netConnect(client, {NET_LOOPBACK, port}));
    ASSERT_EQ(gf_netWaitReadable(listening, 2000ms), 1);
    NetSocket server = gf_netAccept(listening);
    ASSERT_NE(server, INVALID_NET_SOCKET);
    EXPECT_TRUE(gf_netSetNoDelay(server, true));

    // An open link without data: the wait times out with 0, and silence must not be taken for a
    // closed peer.
    EXPECT_EQ(gf_netWaitReadable(server, 10ms), 0);
    EXPECT_FALSE(gf_netPeerClosed(server));
    ASSERT_EQ(gf_netSend(client, "hello", 5), 5);
    char buf[16];
    ASSERT_EQ(gf_netWaitReadable(server, 2000ms), 1);
    EXPECT_EQ(gf_netReceive(server, buf, sizeof buf), 5);

    gf_netClose(client);
    // A close makes the socket readable too, without data; gf_netPeerClosed tells this case from
    // waiting data.
    ASSERT_EQ(gf_netWaitReadable(server, 2000ms), 1);
    EXPECT_TRUE(gf_netPeerClosed(server));
    // Sending on a link whose peer has gone fails at the latest on the second try, without a
    // signal ending the process.
    long r1 = gf_netSend(server, "x", 1);
    std::this_thread::sleep_for(20ms);
    // The first send may still be accepted locally; the pause lets the peer's reset arrive, so
    // that this one fails.
    long r2 = gf_netSend(server, "x", 1);
    EXPECT_TRUE(r1 < 0 || r2 < 0);
    // EPIPE and ECONNRESET map to the same number, so it does not matter which of them the system
    // reports.
    EXPECT_EQ(gf_netLastError(), neterr::CONNECTION_RESET);
    gf_netClose(server);
    gf_netClose(listening);
}

TEST(NetSocket, PortInUseAndErrorNumbers) {
    uint16_t port = 0;
    NetSocket first = listeningTcp(port);
    NetSocket second = gf_netTcpSocket();
    // Address reuse on both sockets does not let the second one take a port that has a listener.
    gf_netSetReuseAddress(second, true);
    EXPECT_FALSE(gf_netBind(second, {NET_LOOPBACK, port}));
    EXPECT_EQ(gf_netLastError(), neterr::ADDRESS_IN_USE);
    gf_netClose(second);
    gf_netClose(first);

    EXPECT_FALSE(gf_netClose(INVALID_NET_SOCKET));
    EXPECT_EQ(gf_netReceive(987654, nullptr, 0), -1);
    EXPECT_EQ(gf_netLastError(), neterr::BAD_FILE);

    const std::pair<int, int> table[] = {{EINTR, 10004},      {EAGAIN, 10035}, {ECONNREFUSED, 10061},
                                         {ECONNRESET, 10054}, {EPIPE, 10054},  {ETIMEDOUT, 10060}};
    for (auto [e, code] : table) {
        EXPECT_EQ(gf_netErrorFromErrno(e), code) << e;
    }

    NetAddress a;
    EXPECT_EQ(gf_netResolvePassive("127.0.0.1", "10747", a), 0);
    EXPECT_EQ(a.ip, NET_LOOPBACK);
    EXPECT_EQ(a.port, 10747);
    EXPECT_EQ(gf_netResolvePassive("", "abc", a), neterr::NAME_NOT_FOUND);

    EXPECT_EQ(gf_netStartup(), 0);
    EXPECT_EQ(gf_netStartCount(), 1);
    gf_netCleanup();
    // One cleanup more than there were starts: the count must stop at 0 and not become negative.
    gf_netCleanup();
    EXPECT_EQ(gf_netStartCount(), 0);
}

// An unknown number keeps its value in front of the general text. 10099 is a gap inside the table,
// 11005 lies just past its end.
TEST(NetSocket, ErrorTexts) {
    const std::pair<int, const char*> cases[] = {
        {10004, "10004 Interrupted system call"},  // the first of the table
        {10048, "10048 Address already in use"},  {10061, "10061 Connection refused"},
        {10099, "10099 Unknown errror code"},     {11004, "11004 No host data of that type was found"},  // the last
        {11005, "11005 Unknown errror code"},     {0, "0 Unknown errror code"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(gf_wsaErrorText(code), text);
}

TEST(NetSocket, ConnectInterruptedByASignalStillConnects) {
    // A handler without SA_RESTART: the signal interrupts the blocked connect.
    struct sigaction quiet {};
    struct sigaction old {};
    // The handler has nothing to do but must exist, since the default action of SIGUSR1 ends the
    // process.
    quiet.sa_handler = [](int) {};
    sigemptyset(&quiet.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &quiet, &old), 0);

    // A listener whose queue holds one connection: the second connect waits until the first is
    // accepted.
    NetSocket listening = gf_netTcpSocket();
    ASSERT_TRUE(gf_netBind(listening, {NET_LOOPBACK, 0}));
    // Calls the system directly to set the queue length; with 0, Linux still holds one finished
    // connection.
    ASSERT_EQ(::listen(listening, 0), 0);
    const NetAddress addr{NET_LOOPBACK, gf_netLocalAddress(listening).port};
    NetSocket first = gf_netTcpSocket();
    ASSERT_TRUE(gf_netConnect(first, addr));

    NetSocket second = gf_netTcpSocket();
    std::atomic<bool> done{false};
    bool connected = false;
    std::thread connector([&] {
        connected = gf_netConnect(second, addr);
        done = true;
    });
    std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(done.load());  // still waiting for room in the queue
    // Aimed at the connecting thread, as a signal to the whole process could be handled by another
    // thread and leave the connect undisturbed.
    pthread_kill(connector.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(100ms);
    std::vector<NetSocket> accepted;
    // Accepting the first connection makes room for the second. The wait is limited, so a connect
    // that was given up ends the loop instead of blocking in accept.
    while (accepted.size() < 2 && gf_netWaitReadable(listening, 3s) == 1) {
        accepted.push_back(gf_netAccept(listening));
    }
    // The join also makes the plain bool safe to read here.
    connector.join();
    EXPECT_TRUE(connected);
    EXPECT_EQ(accepted.size(), 2u);
    for (NetSocket s : accepted) {
        gf_netClose(s);
    }
    for (NetSocket s : {first, second, listening}) {
        gf_netClose(s);
    }
    // Puts the former handler back for later tests, once no thread can receive the signal any
    // more.
    sigaction(SIGUSR1, &old, nullptr);
}
