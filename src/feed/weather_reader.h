#pragma once
// The weather reader: RealTraffic's weather datagrams on UDP port 49004, each one JSON object
// whose member "QNH" gives the sea-level pressure, published as qnhHpa for the traffic manager
// and as the QNH the main window shows. A datagram that cannot be used is logged with at most its
// first 200 bytes and its length, and at most one such line a minute.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "feed/udp_reader.h"

namespace zeb {

// The QNH in hPa for the altitudes of airborne aircraft; 1013 until a weather datagram says
// otherwise.
extern std::atomic<int> qnhHpa;

class WeatherReader : public UdpReader {
  public:
    // Takes the QNH from the datagram in message; logs what it cannot use and never lets an
    // exception out.
    void onMessage() override;

    std::atomic<int> lastQnh{1013};  // the last value published
    // The time of the log limit below; a test may set its own. Reader thread only.
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };

  protected:
    void onStop() override;

  private:
    // Logs a line about a datagram that cannot be used, at most one a minute; the next line
    // logged tells how many were left out. Reader thread only.
    void logUnusable(const std::string& line);

    std::optional<std::chrono::steady_clock::time_point> lastUnusableLog_;
    int unusableNotLogged_ = 0;
};

// The one weather reader of the process.
extern WeatherReader weatherReader;

// The weather reader's thread body (started detached with weatherUdpPort).
void gf_weatherReaderThread(uint16_t port);

}  // namespace zeb
