/*
 * Wraps the POSIX socket calls so that callers see one set of socket error numbers instead of
 * errno values. A failing call translates errno at once and stores the number per thread, where
 * gf_netLastError reads it; the caller itself just gets -1 or false. Address resolution differs
 * and returns its error number directly. Transfers, accepts and waits that a signal interrupts are
 * repeated here, so callers do not see an interruption as an error. Addresses are kept in host
 * byte order outside and converted at the system call.
 */
#include "platform/net/net_socket.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zeb {

namespace {

// Success does not reset this, so it means something only right after a call that reported
// failure, and only on the thread that made the call.
thread_local int tl_lastError = 0;
std::atomic<int> g_startCount{0};

// Records the error of the failed call that set errno; returns -1 for the callers' returns.
int lf_fail() {
    // errno must be read before any other library call can overwrite it, so callers come here
    // directly after the failed call.
    tl_lastError = gf_netErrorFromErrno(errno);
    return -1;
}

bool lf_failed() {
    lf_fail();
    return false;
}

sockaddr_in lf_toSockaddr(const NetAddress& a) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(a.ip);
    sa.sin_port = htons(a.port);
    return sa;
}

// The socket error number of each errno value that has one of its own, as a table to read at a
// glance: several errno values may share a number; an errno value not listed is 10000 + errno.
struct ErrnoNumber {
    int errnoValue;
    int number;
};
// EAGAIN also covers EWOULDBLOCK, which has the same value on Linux. EPIPE shares the number of
// ECONNRESET, so sending to a closed connection reads as a reset by the peer.
constexpr ErrnoNumber errnoNumbers[] = {
    {EINTR, 10004},           {EBADF, 10009},         {EACCES, 10013},       {EFAULT, 10014},
    {EINVAL, 10022},          {EMFILE, 10024},        {ENFILE, 10024},       {EAGAIN, 10035},
    {EINPROGRESS, 10036},     {EALREADY, 10037},      {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},     {ENETUNREACH, 10051},
    {ENETRESET, 10052},       {ECONNABORTED, 10053},  {ECONNRESET, 10054},   {EPIPE, 10054},
    {ENOBUFS, 10055},         {ENOMEM, 10055},        {EISCONN, 10056},      {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {ETOOMANYREFS, 10059},  {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},
    {ELOOP, 10062},           {ENAMETOOLONG, 10063},  {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},       {EUSERS, 10068},        {EDQUOT, 10069},       {ESTALE, 10070},
    {EREMOTE, 10071},
};

}  // namespace

int gf_netStartup() {
    g_startCount.fetch_add(1);
    return 0;
}

void gf_netCleanup() {
    // Lowers the count but not below zero, so a surplus cleanup has no effect. A failed exchange
    // reloads n, and the loop then tests the fresh value again; a plain decrement could go
    // negative when two threads race at 1.
    int n = g_startCount.load();
    while (n > 0 && !g_startCount.compare_exchange_weak(n, n - 1)) {
    }
}

int gf_netStartCount() {
    return g_startCount.load();
}

int gf_netLastError() {
    return tl_lastError;
}

int gf_netErrorFromErrno(int e) {
    if (e == 0)
        return 0;
    for (const ErrnoNumber& pair : errnoNumbers) {
        if (pair.errnoValue == e)
            return pair.number;
    }
    // For example ENOENT, which is 2 on Linux and has no row, becomes 10002.
    return 10000 + e;
}

// Resolver codes are a numbering of their own, separate from errno, so they must not be passed to
// gf_netErrorFromErrno.
int gf_netErrorFromResolver(int code) {
    switch (code) {
        case 0:
            return 0;
        case EAI_NONAME:
            return neterr::NAME_NOT_FOUND;
#ifdef EAI_NODATA
        case EAI_NODATA:
            return neterr::NAME_WITHOUT_DATA;
#endif
        case EAI_AGAIN:
            return 11002;
        case EAI_FAIL:
            return 11003;
        case EAI_FAMILY:
            return 10047;
        case EAI_SOCKTYPE:
            return 10044;
        case EAI_SERVICE:
            return 10109;
        case EAI_MEMORY:
            return 8;
        case EAI_BADFLAGS:
            return 10022;
        // Here the resolver's code only says that a system call failed; the cause is in errno,
        // which must still be untouched since getaddrinfo returned.
        case EAI_SYSTEM:
            return gf_netErrorFromErrno(errno);
        default:
            return 11003;
    }
}

// Returns 0 or the error number itself, and leaves gf_netLastError alone. addr is written only on
// success.
int gf_netResolvePassive(const std::string& host, const std::string& port, NetAddress& addr) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // The numeric flags rule out any name lookup, so this cannot wait on a name server; a host
    // name fails with NAME_NOT_FOUND. With AI_PASSIVE, the null host passed for an empty string
    // yields the wildcard address, 0.0.0.0.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0) {
        return gf_netErrorFromResolver(rc);
    }
    // The cast holds because the hints ask for AF_INET only. The first result is taken, and its
    // values are copied out before the list is freed.
    const auto* sa = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    addr.ip = ntohl(sa->sin_addr.s_addr);
    addr.port = ntohs(sa->sin_port);
    freeaddrinfo(list);
    return 0;
}

NetSocket gf_netUdpSocket() {
    // SOCK_CLOEXEC sets the flag atomically at creation, so a program started by another thread at
    // that moment cannot inherit the socket.
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return s < 0 ? lf_fail() : s;
}

NetSocket gf_netTcpSocket() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return s < 0 ? lf_fail() : s;
}

bool gf_netSetBlocking(NetSocket s, bool blocking) {
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0) {
        return lf_failed();
    }
    // Changes the one bit and writes the other status flags back as they were.
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (fcntl(s, F_SETFL, wanted) < 0) {
        return lf_failed();
    }
    return true;
}

// Takes effect at bind time, so it has to be set before gf_netBind.
bool gf_netSetReuseAddress(NetSocket s, bool on) {
    const int v = on ? 1 : 0;
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v) != 0) {
        return lf_failed();
    }
    return true;
}

bool gf_netSetNoDelay(NetSocket s, bool on) {
    const int v = on ? 1 : 0;
    if (setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) != 0) {
        return lf_failed();
    }
    return true;
}

bool gf_netBind(NetSocket s, const NetAddress& addr) {
    const sockaddr_in sa = lf_toSockaddr(addr);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        return lf_failed();
    }
    return true;
}

bool gf_netListen(NetSocket s) {
    if (::listen(s, SOMAXCONN) != 0) {
        return lf_failed();
    }
    return true;
}

// After a bind to port 0 this tells which port the system chose. A failure gives a default
// NetAddress and sets the last error.
NetAddress gf_netLocalAddress(NetSocket s) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        lf_fail();
        return {};
    }
    return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

// Returns 1 when a read would not block, 0 on timeout and -1 on error. A hang-up or socket error
// also counts as 1, leaving the following receive to report it. A negative timeout waits without
// limit.
int gf_netWaitReadable(NetSocket s, std::chrono::milliseconds timeout) {
    pollfd p{s, POLLIN, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc < 0) {
            return lf_fail();
        }
        // poll does not fail for a descriptor that is not open; it succeeds and flags it in
        // revents. Without this test the caller would be told that data is ready.
        if (rc > 0 && (p.revents & POLLNVAL) != 0) {
            tl_lastError = neterr::NOT_SOCKET;
            return -1;
        }
        return rc > 0 ? 1 : 0;
    }
}

NetSocket gf_netAccept(NetSocket listening) {
    for (;;) {
        // The close-on-exec flag is not inherited from the listening socket, so it is requested
        // again for each connection.
        const int s = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0 && errno == EINTR) {
            continue;
        }
        return s < 0 ? lf_fail() : s;
    }
}

bool gf_netConnect(NetSocket s, const NetAddress& addr) {
    const sockaddr_in sa = lf_toSockaddr(addr);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
        return true;
    }
    // On a non-blocking socket a connect under way ends here too: false, with 10036 as the last
    // error.
    if (errno != EINTR) {
        return lf_failed();
    }
    // An interrupted connect goes on in the background and must not be started again: wait
    // until the socket is writable, then take the connect's own result.
    pollfd p{s, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, -1);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return lf_failed();
    }
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) != 0) {
        return lf_failed();
    }
    if (error != 0) {
        // SO_ERROR delivers an errno value as data, so it is put into errno for lf_failed to
        // translate.
        errno = error;
        return lf_failed();
    }
    return true;
}

// On a stream, 0 means that the peer has finished sending, provided len is not 0.
long gf_netReceive(NetSocket s, char* buf, std::size_t len) {
    for (;;) {
        const ssize_t n = ::recv(s, buf, len, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 ? lf_fail() : static_cast<long>(n);
    }
}

long gf_netReceiveDatagram(NetSocket s, char* buf, std::size_t len) {
    for (;;) {
        // MSG_TRUNC makes the receive return the datagram's real length, so that a datagram
        // longer than the buffer is seen as such instead of silently cut.
        const ssize_t n = ::recv(s, buf, len, MSG_TRUNC);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return lf_fail();
        }
        // A 1500-byte datagram read into a 1024-byte buffer returns 1500 and is reported as too
        // long. A result of 0 is an empty datagram, not an end of connection.
        if (static_cast<std::size_t>(n) > len) {
            tl_lastError = neterr::MESSAGE_TOO_LONG;
            return -1;
        }
        return static_cast<long>(n);
    }
}

long gf_netSend(NetSocket s, const char* data, std::size_t len) {
    for (;;) {
        // MSG_NOSIGNAL turns the SIGPIPE of a broken connection, which by default ends the
        // process, into an ordinary EPIPE error. The count returned can be below len, and the
        // caller has to send the rest.
        const ssize_t n = ::send(s, data, len, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 ? lf_fail() : static_cast<long>(n);
    }
}

long gf_netSendTo(NetSocket s, const char* data, std::size_t len, const NetAddress& to) {
    const sockaddr_in sa = lf_toSockaddr(to);
    for (;;) {
        const ssize_t n = ::sendto(s, data, len, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 ? lf_fail() : static_cast<long>(n);
    }
}

// Checks without waiting and without consuming data. A peer that has shut down its sending side
// counts as closed even if its last bytes are still unread. If poll itself fails the answer is
// false, and the last error is not changed.
bool gf_netPeerClosed(NetSocket s) {
    pollfd p{s, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) {
        return false;
    }
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return true;
    }
    if ((p.revents & POLLRDHUP) != 0) {
        return true;
    }
    if ((p.revents & POLLIN) != 0) {
        char c;
        // Readable with nothing to read means end of stream. MSG_PEEK leaves a waiting byte for
        // the real receive, and MSG_DONTWAIT keeps a blocking socket from stalling here.
        return ::recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    return false;
}

// Ends traffic both ways and wakes a thread blocked in a receive on this socket, but the
// descriptor stays allocated until gf_netClose.
void gf_netShutdown(NetSocket s) {
    if (s != INVALID_NET_SOCKET) {
        ::shutdown(s, SHUT_RDWR);
    }
}

bool gf_netClose(NetSocket s) {
    if (s == INVALID_NET_SOCKET) {
        return false;
    }
    // Unlike the other calls this is not repeated after EINTR: Linux has already released the
    // descriptor by then, and a second close could hit a new one with the same number.
    if (::close(s) != 0) {
        return lf_failed();
    }
    return true;
}

}  // namespace zeb
