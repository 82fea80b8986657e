#pragma once
// The TCP server through which RealTraffic, running on this PC, talks to the program: it is
// the only client. The program asks for RealTraffic's version over it and sends the user
// position every second and the simulator time. Every message is ASCII text ending in "\r\n",
// sent with one send call. The server listens on the loopback address only.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/net/net_socket.h"

namespace zeb {

class RtServer {
  public:
    static constexpr std::size_t bufferSize = 8192;

    // Starts the server on the port (the PORT_NUMBER text; "0" picks a free port). Throws
    // SysErrorException 0 to 6 when a step fails. A listening socket left from an earlier run
    // is closed first.
    void start(const std::string& port);

    // Accepts the RealTraffic client. Returns false at once when a client is connected, and
    // false when the wait ends because the program exits or the server was closed. Waits in
    // short slices so that an exit request ends the wait.
    bool waitForClient();

    // The reply to a request: reads until a complete JSON object (line ends inside it do not
    // end it) or, for a reply that is no object, a line end has arrived,
    // the buffer (8192 bytes) is full, the peer closed the link, the time-out passed or the
    // program exits. Returns the text up to the first NUL; empty when nothing came or on an
    // error (logged "receive: {}"). Holds no lock while it waits.
    std::string receive();

    // Sends one message. On an error (also when the peer has closed the link) logs the
    // failure, drops the client and returns false.
    bool sendDataPacket(const std::string& text);

    // Ends the link: "exit\r\n" to a connected client, then both sockets are closed.
    void close();

    bool isConnected() const { return connected.load(); }
    // The port the server listens on (0 when not listening).
    uint16_t port() const { return listeningPort.load(); }
    // How long receive waits for a reply.
    void setReplyTimeout(std::chrono::milliseconds t) { replyTimeout.store(t); }

  private:
    bool sendLocked(const std::string& text);  // with rtServerMutex held
    void dropClientLocked();

    std::mutex rtServerMutex;  // guards clientSocket and the change of connected
    NetSocket clientSocket = INVALID_NET_SOCKET;
    std::atomic<NetSocket> listeningSocket{INVALID_NET_SOCKET};
    std::atomic<bool> connected{false};
    std::atomic<uint16_t> listeningPort{0};
    std::atomic<bool> netStarted{false};
    std::atomic<std::chrono::milliseconds> replyTimeout{std::chrono::milliseconds(5000)};
    // Calls that use a socket outside rtServerMutex (the client wait and the reply receive);
    // close shuts the sockets down, which ends those calls, and closes them once none is left.
    std::atomic<int> socketUsers{0};
    char buffer[bufferSize + 1] = {};
};

// The one server of the process.
extern RtServer rtServer;

}  // namespace zeb
