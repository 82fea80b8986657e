#pragma once
// The weather reader: RealTraffic's weather datagrams on UDP port 49004, each one JSON object
// whose member "QNH" gives the sea-level pressure, published as qnhHpa for the traffic manager
// and as the QNH the main window shows.
#include <atomic>
#include <cstdint>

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

  protected:
    void onStop() override;
};

// The one weather reader of the process.
extern WeatherReader weatherReader;

// The weather reader's thread body (started detached with WEATHER_PORT).
void gf_weatherReaderThread(uint16_t port);

}  // namespace zeb
