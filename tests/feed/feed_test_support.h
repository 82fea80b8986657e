#pragma once
// Helpers of the feed's tests: a test folder with Log.txt open, and a small RealTraffic client
// and UDP sender over the program's own socket layer on loopback.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/net_socket.h"
#include "support/logged_folder_test.h"
#include "traffic/traffic_manager_calls.h"

namespace feed_test {

// Every test runs in its own folder with Log.txt open.
// The traffic manager's calls are installed, as the program does at start-up.
class LoggedTest : public dvtn_test::LoggedFolderTest {
  protected:
    LoggedTest() { zeb::gf_installTrafficManagerCalls(); }
    static std::string logText() { return dvtn_test::TestFolder::read("Log.txt"); }
    static bool logHas(const std::string& text) { return logText().find(text) != std::string::npos; }
};

// Waits until the condition holds or the time-out passes; returns the condition.
template <class F>
bool waitFor(F condition, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Another address of this machine than 127.0.0.1: reaches a socket bound to every interface, but
// not one bound to 127.0.0.1 only.
inline constexpr uint32_t otherLocalAddress = 0x7F000002u;  // 127.0.0.2

// RealTraffic's side of the TCP link.
class RtClient {
  public:
    explicit RtClient(uint16_t port, uint32_t ip = zeb::NET_LOOPBACK) {
        s_ = zeb::gf_netTcpSocket();
        connected_ = zeb::gf_netConnect(s_, {ip, port});
    }
    ~RtClient() { close(); }
    bool connected() const { return connected_; }
    void send(const std::string& text) { zeb::gf_netSend(s_, text.data(), text.size()); }
    // The next line (without its "\r\n"); empty after the time-out or at the end of the stream.
    std::string readLine(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto eol = pending_.find("\r\n"); eol != std::string::npos) {
                std::string line = pending_.substr(0, eol);
                pending_.erase(0, eol + 2);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || zeb::gf_netWaitReadable(s_, left) != 1) {
                return {};
            }
            char buf[1024];
            const long n = zeb::gf_netReceive(s_, buf, sizeof buf);
            if (n <= 0) {
                return {};
            }
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }
    // True when nothing more arrives within the time.
    bool quietFor(std::chrono::milliseconds t) { return zeb::gf_netWaitReadable(s_, t) == 0; }
    void close() {
        if (s_ != zeb::INVALID_NET_SOCKET) {
            zeb::gf_netClose(s_);
            s_ = zeb::INVALID_NET_SOCKET;
        }
    }

  private:
    zeb::NetSocket s_ = zeb::INVALID_NET_SOCKET;
    bool connected_ = false;
    std::string pending_;
};

// Sends datagrams to a port on loopback.
class UdpSender {
  public:
    UdpSender() : s_(zeb::gf_netUdpSocket()) {}
    ~UdpSender() { zeb::gf_netClose(s_); }
    void send(uint16_t port, const std::string& text, uint32_t ip = zeb::NET_LOOPBACK) {
        zeb::gf_netSendTo(s_, text.data(), text.size(), {ip, port});
    }

  private:
    zeb::NetSocket s_;
};

}  // namespace feed_test
