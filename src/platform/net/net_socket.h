#pragma once
// The program's socket layer: a thin set of calls over the operating system's sockets, in the
// shape the feed uses them (blocking IPv4 UDP and TCP). Errors are reported as the classic
// socket error numbers (10004 ... 11004, as the feed's messages show them), so the texts do not
// depend on the operating system underneath.
//
// On this platform closing a socket does not wake a thread that is blocked on it: use
// gf_netShutdown first, then gf_netClose. Sends never raise a signal when the peer has gone.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zeb {

using NetSocket = int;
inline constexpr NetSocket INVALID_NET_SOCKET = -1;

// Error numbers used by the layer (the classic socket error codes).
namespace neterr {
inline constexpr int INTERRUPTED = 10004;
inline constexpr int BAD_FILE = 10009;
inline constexpr int INVALID_ARGUMENT = 10022;
inline constexpr int WOULD_BLOCK = 10035;
inline constexpr int NOT_SOCKET = 10038;
inline constexpr int MESSAGE_TOO_LONG = 10040;
inline constexpr int ADDRESS_IN_USE = 10048;
inline constexpr int CONNECTION_RESET = 10054;
inline constexpr int NOT_CONNECTED = 10057;
inline constexpr int TIMED_OUT = 10060;
inline constexpr int CONNECTION_REFUSED = 10061;
inline constexpr int NOT_INITIALISED = 10093;
inline constexpr int NAME_NOT_FOUND = 11001;
inline constexpr int NAME_WITHOUT_DATA = 11004;
}  // namespace neterr

// A socket error number with its description: "10061 Connection refused"; unknown numbers give
// the number and "Unknown errror code".
std::string gf_wsaErrorText(int code);

// Starts the socket layer for one user (counted, like the platform's start-up call); returns 0
// on success or the error number. Each successful start is matched by one gf_netCleanup.
int gf_netStartup();
void gf_netCleanup();
// How many starts are not yet cleaned up (for tests of the pairing).
int gf_netStartCount();

// The error number of the calling thread's last failed call of this layer.
int gf_netLastError();
// The error number for an operating-system errno value (exposed for tests).
int gf_netErrorFromErrno(int e);
// The error number for a name-resolution result code (exposed for tests).
int gf_netErrorFromResolver(int code);

// An IPv4 address and port, both in host byte order.
struct NetAddress {
    uint32_t ip = 0;    // 0 = any address
    uint16_t port = 0;  // 0 = any port when binding
};
inline constexpr uint32_t NET_LOOPBACK = 0x7F000001u;  // 127.0.0.1
inline constexpr uint32_t NET_ANY = 0u;

// Resolves a numeric host text (empty = any address) and a port text for a passive (listening)
// IPv4 socket. Returns 0 and sets addr, or the resolver's error number.
int gf_netResolvePassive(const std::string& host, const std::string& port, NetAddress& addr);

NetSocket gf_netUdpSocket();
NetSocket gf_netTcpSocket();
// Puts the socket into blocking (true) or non-blocking mode.
bool gf_netSetBlocking(NetSocket s, bool blocking);
bool gf_netSetReuseAddress(NetSocket s, bool on);
bool gf_netSetNoDelay(NetSocket s, bool on);
bool gf_netBind(NetSocket s, const NetAddress& addr);
bool gf_netListen(NetSocket s);
// The local address a socket is bound to (port 0 when it cannot be read).
NetAddress gf_netLocalAddress(NetSocket s);

// Waits until the socket has something to read (data, a connection to accept, or the end of
// the stream) or the time-out passes. 1 = readable, 0 = time-out, -1 = error.
int gf_netWaitReadable(NetSocket s, std::chrono::milliseconds timeout);

NetSocket gf_netAccept(NetSocket listening);
// Connects a stream socket; a connect interrupted by a signal is waited for, not given up.
bool gf_netConnect(NetSocket s, const NetAddress& addr);

// Receives one stream chunk into buf. Returns the number of bytes, 0 at the end of the stream,
// or -1 on an error.
long gf_netReceive(NetSocket s, char* buf, std::size_t len);
// Receives one datagram into buf. Returns its length (0 also after gf_netShutdown) or -1 on an
// error. A datagram longer than len is dropped and reported as the error MESSAGE_TOO_LONG (the
// receive does not silently cut it).
long gf_netReceiveDatagram(NetSocket s, char* buf, std::size_t len);
// Sends the bytes with one call (no signal when the peer has gone). Returns the number of bytes
// sent or -1 on an error.
long gf_netSend(NetSocket s, const char* data, std::size_t len);
long gf_netSendTo(NetSocket s, const char* data, std::size_t len, const NetAddress& to);
// True when the peer of a stream socket has closed its end (checked without blocking and
// without taking any data).
bool gf_netPeerClosed(NetSocket s);

// Ends reading and writing on the socket, which wakes a thread blocked on it.
void gf_netShutdown(NetSocket s);
bool gf_netClose(NetSocket s);

}  // namespace zeb
