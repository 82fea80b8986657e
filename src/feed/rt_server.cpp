#include "feed/rt_server.h"

#include <cstring>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "base/errors.h"
#include "base/exit_restart.h"
#include "base/log.h"
#include "base/util/clocks.h"

namespace zeb {

RtServer rtServer;

namespace {

constexpr auto waitSlice = std::chrono::milliseconds(100);

bool lf_exitRequested() {
    return exitingFlag.load() || userClosedFlag.load();
}

// Counts one call that uses a socket without holding the server's mutex.
class SocketUse {
  public:
    explicit SocketUse(std::atomic<int>& users) : users_(users) { users_.fetch_add(1); }
    ~SocketUse() { users_.fetch_sub(1); }
    SocketUse(const SocketUse&) = delete;
    SocketUse& operator=(const SocketUse&) = delete;

  private:
    std::atomic<int>& users_;
};

void lf_closeSocket(NetSocket s) {
    if (s != INVALID_NET_SOCKET) {
        gf_netShutdown(s);
        gf_netClose(s);
    }
}

// True when the text read so far is a whole reply: a JSON object whose closing brace has
// arrived (line ends inside it do not end it), or, when it does not start with an object, a text
// holding a line end.
bool lf_replyComplete(const char* text, std::size_t n) {
    int depth = 0;
    bool inString = false, escaped = false, started = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (!started) {
            if (c == '\n') {
                return true;
            }
            if (c == ' ' || c == '\t' || c == '\r') {
                continue;
            }
            if (c != '{') {
                // Not an object: only a line end (or the time-out) ends it.
                for (std::size_t j = i; j < n; ++j) {
                    if (text[j] == '\n')
                        return true;
                }
                return false;
            }
            started = true;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return true;
        }
    }
    return false;
}

}  // namespace

void RtServer::start(const std::string& port) {
    // A listening socket of an earlier run that was not closed would hold the port.
    lf_closeSocket(listeningSocket.exchange(INVALID_NET_SOCKET));
    listeningPort.store(0);
    if (netStarted.exchange(false)) {
        gf_netCleanup();
    }

    if (const int rc = gf_netStartup(); rc != 0) {
        throw SysErrorException(0, fmt::format("WSAStartup failed with error {}", rc));
    }
    netStarted.store(true);
    auto fail = [this](NetSocket s, int code, const std::string& text) {
        lf_closeSocket(s);
        gf_netCleanup();
        netStarted.store(false);
        throw SysErrorException(code, text);
    };
    // Only RealTraffic on this PC is served: the server listens on the loopback address.
    NetAddress address;
    if (const int rc = gf_netResolvePassive("127.0.0.1", port, address); rc != 0) {
        fail(INVALID_NET_SOCKET, 1, fmt::format("getaddrinfo failed with error {}", rc));
    }
    const NetSocket s = gf_netTcpSocket();
    if (s == INVALID_NET_SOCKET) {
        fail(s, 2, "socket failed with error " + gf_wsaErrorText(gf_netLastError()));
    }
    if (!gf_netSetBlocking(s, true)) {
        fail(s, 3, "ioctlsocket failed with error " + gf_wsaErrorText(gf_netLastError()));
    }
    if (!gf_netSetReuseAddress(s, true)) {
        fail(s, 4, "setsockopt(SO_REUSEADDR) failed");
    }
    if (!gf_netBind(s, address)) {
        fail(s, 5, "Bind failed at port " + port + " with error " + gf_wsaErrorText(gf_netLastError()));
    }
    if (!gf_netListen(s)) {
        fail(s, 6, "listen failed with error " + gf_wsaErrorText(gf_netLastError()));
    }
    listeningPort.store(gf_netLocalAddress(s).port);
    listeningSocket.store(s);
}

bool RtServer::waitForClient() {
    if (connected.load()) {
        return false;
    }
    SocketUse use(socketUsers);
    NetSocket accepted = INVALID_NET_SOCKET;
    while (accepted == INVALID_NET_SOCKET) {
        if (lf_exitRequested()) {
            return false;
        }
        const NetSocket ls = listeningSocket.load();
        if (ls == INVALID_NET_SOCKET) {
            return false;
        }
        const int ready = gf_netWaitReadable(ls, waitSlice);
        if (ready < 0) {
            return false;
        }
        if (ready == 0) {
            continue;
        }
        accepted = gf_netAccept(ls);
        if (accepted == INVALID_NET_SOCKET) {
            // Also the end of a wait whose listening socket was closed meanwhile.
            return false;
        }
    }
    if (!gf_netSetNoDelay(accepted, true)) {
        const std::string why =
            fmt::format("{} setsockopt failed with error {}", gf_utcClock(), gf_wsaErrorText(gf_netLastError()));
        gf_log(fmt::format("waitForClient interrupted: {}", why));
        lf_closeSocket(accepted);
        return false;
    }
    std::lock_guard lock(rtServerMutex);
    if (listeningSocket.load() == INVALID_NET_SOCKET) {
        // The server was closed while the client was being accepted.
        lf_closeSocket(accepted);
        return false;
    }
    clientSocket = accepted;
    connected.store(true);
    return true;
}

std::string RtServer::receive() {
    SocketUse use(socketUsers);
    NetSocket s;
    {
        std::lock_guard lock(rtServerMutex);
        s = clientSocket;
    }
    if (s == INVALID_NET_SOCKET) {
        return {};
    }
    // The buffer is used by this one caller (the thread that makes the handshake).
    const auto deadline = std::chrono::steady_clock::now() + replyTimeout.load();
    std::size_t n = 0;
    while (n < bufferSize && !lf_exitRequested()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        const int ready = gf_netWaitReadable(s, std::min(left, waitSlice));
        if (ready == 0) {
            continue;
        }
        const long got = ready < 0 ? -1 : gf_netReceive(s, buffer + n, bufferSize - n);
        if (got < 0) {
            gf_log(fmt::format("receive: {}", gf_wsaErrorText(gf_netLastError())));
            return {};
        }
        if (got == 0) {
            break;  // the peer closed the link
        }
        n += static_cast<std::size_t>(got);
        if (lf_replyComplete(buffer, n)) {
            break;
        }
    }
    buffer[n] = '\0';
    return std::string(buffer, std::strlen(buffer));
}

void RtServer::dropClientLocked() {
    connected.store(false);
    lf_closeSocket(std::exchange(clientSocket, INVALID_NET_SOCKET));
    gf_log("RealTraffic client socket closed");
}

bool RtServer::sendLocked(const std::string& text) {
    // A peer that has closed its end is found before the send: the first send to such a link
    // would otherwise still succeed and the loss would show only one message later.
    const bool gone = clientSocket != INVALID_NET_SOCKET && gf_netPeerClosed(clientSocket);
    const long sent = gone ? -1 : gf_netSend(clientSocket, text.data(), text.size());
    if (sent >= 0) {
        return true;
    }
    const int error = gone ? neterr::CONNECTION_RESET : gf_netLastError();
    gf_log(fmt::format("sendDataPacket to RealTraffic failed: {}", gf_wsaErrorText(error)));
    dropClientLocked();
    return false;
}

bool RtServer::sendDataPacket(const std::string& text) {
    std::lock_guard lock(rtServerMutex);
    return sendLocked(text);
}

void RtServer::close() {
    // The listening socket first: a client accepted from now on is not kept.
    const NetSocket listening = listeningSocket.exchange(INVALID_NET_SOCKET);
    listeningPort.store(0);
    NetSocket client;
    {
        std::lock_guard lock(rtServerMutex);
        if (connected.load()) {
            sendLocked("exit\r\n");
        }
        client = std::exchange(clientSocket, INVALID_NET_SOCKET);
        connected.store(false);
    }
    // Wake a waiting accept or receive, and close the sockets once they have let go of them.
    gf_netShutdown(client);
    gf_netShutdown(listening);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (socketUsers.load() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gf_netClose(client);
    gf_netClose(listening);
    if (netStarted.exchange(false)) {
        gf_netCleanup();
    }
}

}  // namespace zeb
