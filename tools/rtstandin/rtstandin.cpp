// rtstandin: plays RealTraffic's part for Dorvantine on this machine.
//
//  - replays a file of traffic lines as UDP datagrams (one line each) at their recorded pace,
//    with each line's time stamp (field 14) moved to now;
//  - sends a weather object with the QNH as a UDP datagram every few seconds;
//  - connects as the TCP client to the program's RealTraffic port, answers "Qs999=version" with
//    a version and an edition level, and records the position ("Qs121=") and simulator time
//    ("Qs123=") lines it receives; after "exit" or a lost link it connects again.
//
// Run `rtstandin --help` for the options. Everything goes to the loopback address by default.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/net/net_socket.h"

using namespace std::chrono_literals;
using zeb::NetAddress;
using zeb::NetSocket;

namespace {

// The settings of one run. lf_parse fills them before a thread starts and nothing changes them
// afterwards, so the threads read them without a lock.
struct Options {
    std::string trafficFile = "data/sample_traffic.txt";
    std::string host = "127.0.0.1";
    uint16_t trafficPort = 49005;
    uint16_t weatherPort = 49004;
    uint16_t tcpPort = 10747;
    bool tcp = true;
    int level = 2;
    std::string version = "9.0.1";
    bool answerVersion = true;
    // Kept as text because the METAR and the string form send it exactly as typed; the other forms
    // convert it when the weather is built.
    std::string qnh = "1013";
    std::string qnhForm = "number";  // number, inhg, string
    // Seconds; zero or less turns the weather off.
    double weatherEvery = 10.0;
    std::string recordFile;  // empty: standard output
    double speed = 1.0;
    bool loop = false;
    double duration = 0.0;  // 0: until interrupted
    bool quiet = false;
};

// Set by a signal or by the end of the duration and never cleared; the waiting loops poll it, so
// each thread ends by itself.
std::atomic<bool> g_stop{false};
// Held for each note and each recorded line, so output from different threads does not mix.
std::mutex g_outMutex;

// The defaults in brackets are typed by hand and must change together with those in Options.
void lf_usage() {
    std::puts(
        "usage: rtstandin [options]\n"
        "  --traffic FILE        traffic lines to replay (data/sample_traffic.txt)\n"
        "  --host IP             address of the PC running the program (127.0.0.1)\n"
        "  --traffic-port N      UDP port of the traffic lines (49005)\n"
        "  --weather-port N      UDP port of the weather objects (49004)\n"
        "  --tcp-port N          the program's RealTraffic TCP port (10747)\n"
        "  --no-tcp              do not connect over TCP\n"
        "  --level N             edition level in the version reply, 2 = professional (2)\n"
        "  --version TEXT        version in the version reply (9.0.1)\n"
        "  --no-version-reply    never answer the version request\n"
        "  --qnh VALUE           QNH in hPa sent with the weather (1013)\n"
        "  --qnh-form FORM       number, inhg (hundredths of inHg) or string (number)\n"
        "  --weather-every S     seconds between weather datagrams, 0 = none (10)\n"
        "  --record FILE         append the received lines to FILE (standard output)\n"
        "  --speed X             replay X times faster than recorded (1)\n"
        "  --loop                start the traffic file again at its end\n"
        "  --duration S          stop after S seconds (0 = when interrupted)\n"
        "  --quiet               print nothing but the received lines");
}

// Goes through the arguments once, so a repeated option keeps its last value. Bad input leaves by
// exception, including those of stoi and stod, and main turns them into a message.
bool lf_parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read the
        // value as an option of its own.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw std::runtime_error("missing value after " + a);
            }
            return argv[++i];
        };
        auto port = [&]() -> uint16_t {
            const int n = std::stoi(next());
            // Checked as an int before narrowing, since 70000 would otherwise wrap silently to
            // port 4464.
            if (n < 1 || n > 65535) {
                throw std::runtime_error(a + " must be a port number from 1 to 65535");
            }
            return static_cast<uint16_t>(n);
        };
        if (a == "--traffic")
            o.trafficFile = next();
        else if (a == "--host")
            o.host = next();
        else if (a == "--traffic-port")
            o.trafficPort = port();
        else if (a == "--weather-port")
            o.weatherPort = port();
        else if (a == "--tcp-port")
            o.tcpPort = port();
        else if (a == "--no-tcp")
            o.tcp = false;
        else if (a == "--level")
            o.level = std::stoi(next());
        else if (a == "--version")
            o.version = next();
        else if (a == "--no-version-reply")
            o.answerVersion = false;
        else if (a == "--qnh")
            o.qnh = next();
        else if (a == "--qnh-form")
            o.qnhForm = next();
        else if (a == "--weather-every")
            o.weatherEvery = std::stod(next());
        else if (a == "--record")
            o.recordFile = next();
        else if (a == "--speed")
            o.speed = std::stod(next());
        else if (a == "--loop")
            o.loop = true;
        else if (a == "--duration")
            o.duration = std::stod(next());
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--help" || a == "-h") {
            lf_usage();
            std::exit(0);
        } else
            throw std::runtime_error("unknown option " + a);
    }
    // The replay divides time offsets by the speed, so zero or a negative value would give no
    // usable schedule.
    if (o.speed <= 0) {
        throw std::runtime_error("--speed must be above 0");
    }
    // lf_weatherText treats any form it does not know as number, so a misspelt form has to be
    // stopped here.
    if (o.qnhForm != "number" && o.qnhForm != "inhg" && o.qnhForm != "string") {
        throw std::runtime_error("--qnh-form must be number, inhg or string");
    }
    return true;
}

// Notes go to the error stream, which keeps standard output for the recorded lines alone.
void lf_note(const Options& o, const std::string& text) {
    if (!o.quiet) {
        std::lock_guard lock(g_outMutex);
        std::cerr << "rtstandin: " << text << '\n';
    }
}

double lf_nowEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Sleeps until the time point or the stop; false when stopped.
bool lf_sleepUntil(std::chrono::steady_clock::time_point t) {
    while (!g_stop.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= t) {
            return true;
        }
        // Sleeps in slices of at most 100 ms, so a stop is noticed soon even when the time point
        // is minutes away.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(t - now, 100ms));
    }
    return false;
}

// Accepts only dotted IPv4 text, not host names, and throws for anything else. main calls it once
// before the threads start, so that a bad host is reported there.
NetAddress lf_address(const std::string& host, uint16_t port) {
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) != 1) {
        throw std::runtime_error("not an IPv4 address: " + host);
    }
    // inet_pton stores the address in network byte order, while NetAddress is given it in host
    // order.
    return {ntohl(a.s_addr), port};
}

// The start and end of field n of a comma-separated line (npos when the line is shorter).
std::pair<size_t, size_t> lf_field(const std::string& line, int n) {
    // n counts from zero: in "a,b,c" field 1 starts at 2 and ends at 3, the end being one past the
    // last character.
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = line.find(',', start);
        if (start == std::string::npos) {
            return {std::string::npos, std::string::npos};
        }
        ++start;
    }
    size_t end = line.find(',', start);
    return {start, end == std::string::npos ? line.size() : end};
}

// Loads the whole file first, then sends each line when its offset from the first stamp has
// passed. A missing or empty file is only noted, and the weather and the link carry on without
// traffic.
void lf_replayTraffic(const Options& o) {
    std::ifstream in(o.trafficFile);
    if (!in) {
        lf_note(o, "cannot read " + o.trafficFile + "; no traffic is sent");
        return;
    }
    struct Line {
        double stamp;
        std::string text;
    };
    std::vector<Line> lines;
    for (std::string text; std::getline(in, text);) {
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty()) {
            continue;
        }
        const auto [b, e] = lf_field(text, 14);
        // A negative stamp marks a line whose field 14 is missing or no number; such a line is
        // sent unchanged, right after the one before it.
        double stamp = -1;
        if (b != std::string::npos) {
            try {
                stamp = std::stod(text.substr(b, e - b));
            } catch (const std::exception&) {
            }
        }
        lines.push_back({stamp, std::move(text)});
    }
    if (lines.empty()) {
        lf_note(o, o.trafficFile + " holds no traffic lines");
        return;
    }
    // The first stamped line in file order becomes time zero of the replay, even if a later line
    // has a smaller stamp.
    double first = -1;
    for (const auto& l : lines) {
        if (l.stamp >= 0) {
            first = l.stamp;
            break;
        }
    }
    lf_note(o, fmt::format("replaying {} traffic lines from {} to {}:{}", lines.size(), o.trafficFile, o.host,
                           o.trafficPort));
    NetSocket s = zeb::gf_netUdpSocket();
    const NetAddress to = lf_address(o.host, o.trafficPort);
    long sent = 0;
    do {
        // The steady clock sets the pace and the system clock supplies the stamps, so setting the
        // computer's time does not disturb the pace. Both are taken anew for each pass of --loop.
        const auto startSteady = std::chrono::steady_clock::now();
        const double startEpoch = lf_nowEpoch();
        // Works on a copy, so the loaded lines keep their recorded text for the next pass.
        for (auto line : lines) {
            if (line.stamp >= 0 && first >= 0) {
                // With a first stamp of 100, a line stamped 130 and speed 2, the offset is 15: the
                // line leaves 15 s after the start and carries the start time plus 15. An offset
                // already past is sent without waiting.
                const double offset = (line.stamp - first) / o.speed;
                if (!lf_sleepUntil(startSteady + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                     std::chrono::duration<double>(offset)))) {
                    break;
                }
                const auto [b, e] = lf_field(line.text, 14);
                // A stamp of zero or more means field 14 was found when loading, so b and e are
                // valid positions here.
                line.text.replace(b, e - b, fmt::format("{:.2f}", startEpoch + offset));
            }
            // Lines without a stamp skip the wait above, so the stop needs its own check before
            // sending.
            if (g_stop.load()) {
                break;
            }
            zeb::gf_netSendTo(s, line.text.data(), line.text.size(), to);
            ++sent;
        }
    } while (o.loop && !g_stop.load());
    zeb::gf_netClose(s);
    lf_note(o, fmt::format("{} traffic lines sent", sent));
}

// Builds the weather object as JSON text. In the number and inhg forms it throws when the QNH is
// no number, which main uses as its check of that option.
std::string lf_weatherText(const Options& o) {
    nlohmann::json w;
    w["ICAO"] = "EDDF";
    if (o.qnhForm == "string") {
        w["QNH"] = o.qnh;
    } else if (o.qnhForm == "inhg") {
        // Converts hPa to hundredths of inHg, rounded to the nearest: 1013 / 0.33865307 is about
        // 2991.26 and is sent as 2991.
        w["QNH"] = static_cast<long>(std::lround(std::stod(o.qnh) / 0.33865307));
    } else {
        // A whole value goes out as a JSON integer, because a double would be written as 1013.0;
        // 1013.5 stays a fraction.
        w["QNH"] = std::stod(o.qnh) == std::floor(std::stod(o.qnh)) ? nlohmann::json(std::stol(o.qnh))
                                                                    : nlohmann::json(std::stod(o.qnh));
    }
    w["METAR"] = "EDDF 211150Z 25008KT 9999 FEW030 08/03 Q" + o.qnh;
    return w.dump();
}

void lf_sendWeather(const Options& o) {
    if (o.weatherEvery <= 0) {
        return;
    }
    NetSocket s = zeb::gf_netUdpSocket();
    const NetAddress to = lf_address(o.host, o.weatherPort);
    const std::string text = lf_weatherText(o);
    lf_note(o, fmt::format("weather to {}:{} every {} s: {}", o.host, o.weatherPort, o.weatherEvery, text));
    // Starting at the present moment makes the first datagram go out at once rather than after a
    // full interval.
    auto next = std::chrono::steady_clock::now();
    while (lf_sleepUntil(next)) {
        zeb::gf_netSendTo(s, text.data(), text.size(), to);
        // Adds to the planned time and not to the present one, so a late send does not push back
        // those after it.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(o.weatherEvery));
    }
    zeb::gf_netClose(s);
}

// Writes the arrival time in seconds with three decimals, a space and the line. The file is opened
// for appending and closed again for each line, so earlier records stay and each new one is on
// disk promptly.
void lf_record(const Options& o, const std::string& line) {
    const std::string text = fmt::format("{:.3f} {}", lf_nowEpoch(), line);
    std::lock_guard lock(g_outMutex);
    if (o.recordFile.empty()) {
        std::cout << text << std::endl;
    } else {
        std::ofstream(o.recordFile, std::ios::app) << text << '\n';
    }
}

// One connection: answers the version request and records the other lines until the program
// says "exit", the link breaks or the stand-in stops.
void lf_serveLink(const Options& o, NetSocket s) {
    // TCP keeps no line borders, so the unfinished end of a read waits here: "Qs121=1" followed by
    // "2\nex" gives the line "Qs121=12" and leaves "ex" for the next read.
    std::string pending;
    char buf[4096];
    while (!g_stop.load()) {
        // The 200 ms limit brings the loop back to its stop check while the program sends nothing.
        const int ready = zeb::gf_netWaitReadable(s, 200ms);
        if (ready == 0) {
            continue;
        }
        // A failed wait is treated like a failed read or a closed connection: all end this link,
        // and lf_runLink then connects again.
        const long n = ready < 0 ? -1 : zeb::gf_netReceive(s, buf, sizeof buf);
        if (n <= 0) {
            lf_note(o, "the program closed the link");
            return;
        }
        pending.append(buf, static_cast<size_t>(n));
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line == "Qs999=version") {
                lf_note(o, "version request");
                if (o.answerVersion) {
                    // The reply is one line of JSON, by default {"level":2,"version":"9.0.1"},
                    // ended by a carriage return and a line feed.
                    const std::string reply =
                        nlohmann::json{{"version", o.version}, {"level", o.level}}.dump() + "\r\n";
                    zeb::gf_netSend(s, reply.data(), reply.size());
                }
                continue;
            }
            lf_record(o, line);
            // Tested after recording, so "exit" itself appears in the record; whatever followed it
            // in the buffer is dropped.
            if (line == "exit") {
                return;
            }
        }
    }
}

// Keeps one connection at a time until the stop, with a new socket for each attempt. The caller of
// lf_serveLink owns the socket, so it is closed here on both paths.
void lf_runLink(const Options& o) {
    const NetAddress to = lf_address(o.host, o.tcpPort);
    // Limits the waiting note to one per outage instead of one every half second; a successful
    // connection resets it.
    bool told = false;
    while (!g_stop.load()) {
        NetSocket s = zeb::gf_netTcpSocket();
        if (zeb::gf_netConnect(s, to)) {
            lf_note(o, fmt::format("connected to {}:{}", o.host, o.tcpPort));
            told = false;
            lf_serveLink(o, s);
            zeb::gf_netClose(s);
            // Gives the program a second before the next attempt, so a link that ends at once does
            // not lead to a rapid run of connections.
            lf_sleepUntil(std::chrono::steady_clock::now() + 1s);
            continue;
        }
        zeb::gf_netClose(s);
        if (!told) {
            lf_note(o, fmt::format("waiting for the program at {}:{} ...", o.host, o.tcpPort));
            told = true;
        }
        lf_sleepUntil(std::chrono::steady_clock::now() + 500ms);
    }
}

// Only sets the atomic flag, as locking or printing is not allowed in a signal handler; the
// polling loops do the rest.
void lf_onSignal(int) {
    g_stop.store(true);
}

}  // namespace

// Returns 2 for unusable options, 1 for a failure while running and 0 after a normal stop. The
// replay runs on this thread, while weather, link and duration each have their own.
int main(int argc, char** argv) {
    Options o;
    try {
        lf_parse(argc, argv, o);
        // What the threads use is checked here, where a bad value can still end with a message.
        lf_address(o.host, 0);
        try {
            // Called only for its exceptions. In a thread the same exception would have no handler
            // and would end the whole process.
            lf_weatherText(o);
        } catch (const std::logic_error&) {
            throw std::runtime_error("--qnh must be a number: " + o.qnh);
        }
    } catch (const std::exception& e) {
        std::cerr << "rtstandin: " << e.what() << " (see --help)\n";
        return 2;
    }
    std::signal(SIGINT, lf_onSignal);
    std::signal(SIGTERM, lf_onSignal);
    try {
        zeb::gf_netStartup();
        // The threads hold o by reference, so it must outlive them; main joins them before it
        // returns normally.
        std::thread weather([&] { lf_sendWeather(o); });
        std::thread link;
        if (o.tcp) {
            link = std::thread([&] { lf_runLink(o); });
        }
        std::thread stopper;
        if (o.duration > 0) {
            // The duration runs from here and includes the replay. An interrupt ends this sleep
            // early too, so the join below does not wait for the rest.
            stopper = std::thread([&] {
                lf_sleepUntil(std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(o.duration)));
                g_stop.store(true);
            });
        }
        lf_replayTraffic(o);
        // The weather and the link go on after the file has ended, until the duration is over
        // or the stand-in is interrupted.
        while (!g_stop.load()) {
            std::this_thread::sleep_for(100ms);
        }
        // Joined before the network cleanup, since the threads use and close their sockets until
        // they end. The link and stopper threads may not have been started, hence the joinable
        // checks.
        weather.join();
        if (link.joinable())
            link.join();
        if (stopper.joinable())
            stopper.join();
        zeb::gf_netCleanup();
    } catch (const std::exception& e) {
        std::cerr << "rtstandin: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
