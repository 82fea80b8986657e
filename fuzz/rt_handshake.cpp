// RealTraffic's reply to the version request as the TCP server reads it: the bytes come over a
// real loopback connection in pieces (the input says where it is cut), and the reply is read
// and taken as the handshake does. Whatever arrives, the reader returns at most its buffer of
// what was sent; a reply that is one JSON object reads the same however it is cut.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/util/clocks.h"
#include "feed/rt_link.h"
#include "feed/rt_server.h"
#include "platform/net/net_socket.h"
#include "support/fuzz_support.h"

using dvtn_fuzz::check;

namespace {

struct Outcome {
    bool parsed = false;
    bool professional = false;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The handshake's reading of a reply.
Outcome lf_take(const std::string& reply) {
    zeb::rtProfessional.store(false);
    try {
        zeb::lf_readRtVersion(reply);
    } catch (const nlohmann::json::exception&) {
        return {};
    }
    return {true, zeb::rtProfessional.load()};
}

// A reply RealTraffic could mean as one object: after blanks (no line end) an object, and nothing
// but blanks and line ends after it.
bool lf_isWholeObject(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos || text[first] != '{' || text.size() > zeb::RtServer::bufferSize)
        return false;
    return nlohmann::json::accept(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zeb::RtServer server;
    static const bool started = [] {
        server.start("0");
        server.setReplyTimeout(std::chrono::milliseconds(2000));
        return true;
    }();
    (void)started;
    const auto pieces = dvtn_fuzz::splitPieces(dvtn_fuzz::asText(data, size));
    std::string sent;
    for (const auto piece : pieces)
        sent += piece;

    zeb::NetSocket client = zeb::gf_netTcpSocket();
    check(zeb::gf_netConnect(client, {zeb::NET_LOOPBACK, server.port()}), "no connection to the server");
    check(server.waitForClient(), "the server accepts no client");
    std::thread writer([&] {
        for (const auto piece : pieces) {
            zeb::gf_netSend(client, piece.data(), piece.size());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        zeb::gf_netShutdown(client);
    });
    const std::string reply = server.receive();
    writer.join();
    zeb::gf_netClose(client);
    // Drops the client for the next input.
    server.close();
    server.start("0");

    check(reply.size() <= zeb::RtServer::bufferSize, "a reply longer than the buffer");
    check(sent.compare(0, reply.size(), reply) == 0, "a reply that is not the start of what was sent");
    const Outcome outcome = lf_take(reply);
    const std::string whole = sent.substr(0, sent.find('\0'));
    if (lf_isWholeObject(whole))
        check(outcome == lf_take(whole), "a reply cut in pieces reads differently from the whole");
    return 0;
}
