#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the download tests: it binds port 0 (so tests
// running in parallel never collide), answers GET requests from a table of routes and logs
// every path asked for. A route can also stall: it sends its headers and a first part of the
// body, then nothing more until the server stops, as a hung download server does.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dvtn_test {

class HttpTestServer {
  public:
    struct Route {
        int status = 200;
        std::string body;
        bool stall = false;
        std::string location;  // the Location header of a redirect
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // "http://127.0.0.1:PORT/" + prefix; the base address for the download setting.
    std::string url(const std::string& prefix = "") const;
    int port() const { return port_; }

    // Serves body with status 200 (or the given status) for the exact path, e.g. "/downloads/x".
    void serve(const std::string& path, std::string body, int status = 200);
    void stall(const std::string& path, std::string firstPart);
    // Answers the path with a redirect (302 Found) to location, as a moved server does.
    void redirect(const std::string& path, std::string location);
    // Paths requested so far, in order. An unknown path is answered with 404.
    std::vector<std::string> requests() const;
    // The User-Agent header of every request, in order.
    std::vector<std::string> userAgents() const;

  private:
    void acceptLoop();
    void handle(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, Route> routes_;
    std::vector<std::string> requests_;
    std::vector<std::string> userAgents_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace dvtn_test
