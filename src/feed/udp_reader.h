#pragma once
// The receiving side of RealTraffic's UDP datagrams: the socket, the receive buffer and the
// receive loop, shared by the traffic reader (port 49005) and the weather reader (port 49004).
// Each reader runs on its own detached thread and hands every datagram to its onMessage.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net/net_socket.h"

namespace zeb {

inline constexpr uint16_t trafficUdpPort = 49005;
inline constexpr uint16_t weatherUdpPort = 49004;

class UdpReader {
  public:
    static constexpr std::size_t bufferSize = 16384;

    UdpReader() = default;
    virtual ~UdpReader() = default;
    UdpReader(const UdpReader&) = delete;
    UdpReader& operator=(const UdpReader&) = delete;

    // Starts the socket layer, then creates the UDP socket. Throws SysErrorException 30 or 31.
    void createSocket();
    // Binds the socket to the port: on 127.0.0.1 when RealTraffic runs on this PC, else on every
    // interface. Port 0 picks a free port (see boundPort). Throws SysErrorException 32.
    void bindPort(uint16_t port);
    // Receives datagrams until stopRequested, then closes the socket and calls onStop.
    void receiveLoop();
    // The exit sequence's stop: sets stopRequested and shuts the socket down, which wakes the
    // blocked receive; the reader then takes the socket and closes it. When the reader has not
    // taken it within a short wait, the stopping side takes and closes it itself. Each side
    // takes the socket with one exchange and closes only what it took.
    void requestStop();
    // Takes the socket and closes it when this reader still holds it.
    void closeSocket();

    // The port the socket is bound to; 0 before the bind.
    uint16_t boundPort() const { return boundPort_.load(); }

    std::string_view message;  // the current datagram's text, in buffer
    std::atomic<bool> stopRequested{false};
    std::atomic<std::int32_t> datagramCount{0};  // datagrams that fit the buffer, repeats too
    std::atomic<std::int32_t> countAtCheck{0};   // datagramCount at the last feed status check
    char buffer[bufferSize] = {};
    std::string lastMessage;  // the last datagram handed on, for repeats
    std::atomic<NetSocket> socket{INVALID_NET_SOCKET};
    NetAddress address;

  protected:
    virtual void onMessage() = 0;
    virtual void onStop() = 0;

  private:
    std::atomic<uint16_t> boundPort_{0};
    // Held around the stopping side's shutdown and each side's take-and-close, so that the
    // shutdown never reaches a socket number that was closed meanwhile. Never held while
    // receiving.
    std::mutex socketMutex_;
};

// The body of a reader thread: socket, bind, the statuses and "connected" line, the receive
// loop; an error ends the thread with "{} disconnected" and gf_readerStopped.
void gf_runUdpReader(UdpReader& reader, uint16_t port, bool trafficReader);

void lf_logConnected(std::string_view readerName);
void lf_logDisconnected(std::string_view readerName);

}  // namespace zeb
