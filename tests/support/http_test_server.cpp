/*
 * Answers HTTP requests on a loopback socket from a table of canned routes, with one thread that
 * accepts and one more for each connection. Each connection carries one request: its header is
 * read, path and User-Agent are logged, the route is copied, and the answer is sent before the
 * socket closes. The mutex guards the routes, the logs and the stop flag, so a test can add routes
 * or read logs while requests are running. Destruction raises the flag, wakes stalled answers and
 * joins the threads.
 */
#include "support/http_test_server.h"

#include <chrono>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dvtn_test {

namespace {

// send may take only part of the data, so the loop continues from what was accepted. MSG_NOSIGNAL
// turns a client that hung up into an error return; without it SIGPIPE would end the whole test
// process.
void sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

std::string reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

HttpTestServer::HttpTestServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("test server: socket");
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("test server: bind/listen");
    }
    // With port 0 the kernel chose the port at bind; getsockname reads it back for url().
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the loop uses the listening socket at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // The acceptor goes first: it appends to workers_, so the loop below may walk the vector only
    // after it has ended. The listening socket stays open until nothing polls it.
    acceptor_.join();
    for (auto& w : workers_)
        w.join();
    ::close(listenFd_);
}

std::string HttpTestServer::url(const std::string& prefix) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + prefix;
}

void HttpTestServer::serve(const std::string& path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{status, std::move(body), false, {}};
}

void HttpTestServer::stall(const std::string& path, std::string firstPart) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{200, std::move(firstPart), true, {}};
}

void HttpTestServer::redirect(const std::string& path, std::string location) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{302, "moved", false, std::move(location)};
}

std::vector<std::string> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> HttpTestServer::userAgents() const {
    std::lock_guard lock(mutex_);
    return userAgents_;
}

void HttpTestServer::acceptLoop() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms timeout bounds how long a stop goes unnoticed while no client connects.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Only the acceptor touches workers_ until the destructor joins it.
        workers_.emplace_back([this, fd] {
            handle(fd);
            ::close(fd);
        });
    }
}

void HttpTestServer::handle(int fd) {
    std::string request;
    char buffer[2048];
    // A blank line ends the header. A client silent for 2 s, or one that closes early, gets no
    // answer.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /path HTTP/1.1"
    const auto first = request.find(' ');
    // When no space was found, first + 1 wraps to 0 and this search fails too, so the check below
    // covers both.
    const auto second = request.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return;
    const std::string path = request.substr(first + 1, second - first - 1);

    std::string userAgent;
    if (const auto at = request.find("\r\nUser-Agent: "); at != std::string::npos) {
        // 14 is the length of the searched text, line break and trailing space included. The match
        // is case-sensitive; without the header an empty string is logged, which keeps both logs
        // the same length.
        const auto start = at + 14;
        userAgent = request.substr(start, request.find("\r\n", start) - start);
    }
    Route route{404, "not found", false, {}};
    {
        // Logging comes before the answer, so a client holding its response finds its path in
        // requests(). The route is copied so that sending needs no lock.
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
        userAgents_.push_back(userAgent);
        if (auto it = routes_.find(path); it != routes_.end())
            route = it->second;
    }
    // A stalled route promises more than it sends: a 10-byte first part announces 100010 bytes, so
    // the client keeps waiting.
    const std::size_t announced = route.body.size() + (route.stall ? 100000 : 0);
    sendAll(fd, "HTTP/1.0 " + std::to_string(route.status) + " " + reason(route.status) +
                    "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(announced) +
                    (route.location.empty() ? "" : "\r\nLocation: " + route.location) +
                    "\r\nConnection: close\r\n\r\n" + route.body);
    if (route.stall) {
        std::unique_lock lock(mutex_);
        // The wait releases the mutex, so other requests go on while this connection stays open.
        stopped_.wait(lock, [this] { return stopping_; });
    }
}

}  // namespace dvtn_test
