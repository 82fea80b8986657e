#include "feed/udp_reader.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "base/errors.h"
#include "base/log.h"
#include "base/window_status.h"
#include "feed/feed_state.h"
#include "feed/rt_link.h"
#include "feed/rt_server.h"

namespace zeb {

namespace {

void lf_setStatus(std::atomic<FeedStatus>& status, FeedStatus value) {
    status.store(value);
    gf_invalidateRegion(WindowRegion::StatusBand);
}

}  // namespace

void lf_logConnected(std::string_view readerName) {
    gf_logIndented(fmt::format("{} connected", readerName));
}

void lf_logDisconnected(std::string_view readerName) {
    gf_logIndented(fmt::format("{} disconnected", readerName));
}

void UdpReader::createSocket() {
    if (const int rc = gf_netStartup(); rc != 0) {
        throw SysErrorException(30, fmt::format("WSA startup error: {}", rc));
    }
    const NetSocket s = gf_netUdpSocket();
    if (s == INVALID_NET_SOCKET) {
        const int error = gf_netLastError();
        gf_netCleanup();
        throw SysErrorException(31, fmt::format("failed to create the socket with error: {}", gf_wsaErrorText(error)));
    }
    socket.store(s);
}

void UdpReader::bindPort(uint16_t port) {
    address = {rtOnThisPc.load() ? NET_LOOPBACK : NET_ANY, port};
    if (!gf_netBind(socket.load(), address)) {
        throw SysErrorException(
            32, fmt::format("bind to stream socket failed with error: {}", gf_wsaErrorText(gf_netLastError())));
    }
    boundPort_.store(gf_netLocalAddress(socket.load()).port);
}

void UdpReader::receiveLoop() {
    const bool onThisPc = rtOnThisPc.load();
    while (!stopRequested.load()) {
        const NetSocket s = socket.load();
        if (s == INVALID_NET_SOCKET) {
            break;
        }
        const long n = gf_netReceiveDatagram(s, buffer, bufferSize);
        if (n <= 0) {
            continue;  // an error, an empty datagram, or one longer than the buffer
        }
        if (static_cast<std::size_t>(n) >= bufferSize) {
            gf_logLine(fmt::format("buffer overrun: {} bytes", n));
            continue;
        }
        buffer[n] = '\0';
        message = std::string_view(buffer, std::strlen(buffer));
        datagramCount.fetch_add(1);
        if (onThisPc) {
            onMessage();
        } else if (message != lastMessage) {
            // From another PC every datagram may arrive more than once: repeats are counted
            // (they show the feed is alive) but not handed on.
            lastMessage.assign(message);
            onMessage();
        }
    }
    closeSocket();
    onStop();
}

void UdpReader::closeSocket() {
    std::lock_guard lock(socketMutex_);
    const NetSocket s = socket.exchange(INVALID_NET_SOCKET);
    if (s != INVALID_NET_SOCKET) {
        gf_netClose(s);
    }
}

void UdpReader::requestStop() {
    stopRequested.store(true);
    {
        std::lock_guard lock(socketMutex_);
        gf_netShutdown(socket.load());
    }
    // The woken reader closes its socket at once; one that is not receiving (or does not
    // wake) has its socket closed here.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (socket.load() != INVALID_NET_SOCKET && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    closeSocket();
}

void gf_runUdpReader(UdpReader& reader, uint16_t port, bool trafficReader) {
    const std::string_view name = trafficReader ? "Traffic Reader" : "QNH Reader";
    bool started = false;
    try {
        reader.createSocket();
        started = true;
        reader.bindPort(port);
        if (trafficReader) {
            lf_setStatus(trafficStatus, FeedStatus::Receiving);
        }
        lf_setStatus(weatherStatus, FeedStatus::Receiving);
        lf_logConnected(name);
        reader.receiveLoop();
        reader.closeSocket();
        gf_netCleanup();
    } catch (const std::exception& e) {
        // A socket that could not be bound is not left open for the rest of the run.
        reader.closeSocket();
        if (started) {
            gf_netCleanup();
        }
        lf_logDisconnected(name);
        gf_readerStopped(trafficReader, e.what());
    }
}

}  // namespace zeb
