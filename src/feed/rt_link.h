#pragma once
// What the program says to RealTraffic over the TCP link: the handshake at the start of a
// traffic run, the user position every second, the simulator time for the professional edition,
// and what happens when the link is lost. Also the hook through which a UDP reader reports that
// it stopped.
#include <cstdint>
#include <string>
#include <string_view>

namespace zeb {

// The handshake of a traffic run (only when RealTraffic runs on this PC): waits for RealTraffic
// to connect, asks for its version and edition and marks the link up. A reply that is not a
// JSON object of the expected types raises the JSON library's exception.
void gf_connectRealTraffic();
// Reads the handshake reply into rtProfessional and the window's edition text.
void lf_readRtVersion(const std::string& reply);
// Sends the user position ("Qs121=") when RealTraffic runs on this PC, the position is real and
// the client is connected. A failed send takes the live aircraft out of the simulator and
// resets the feed; while the client is gone the call waits for RealTraffic to connect again.
void gf_sendUserPosition();
// Sends the simulator time ("Qs123=", epoch milliseconds) when the client is connected and the
// time is above 0.
void gf_sendSimTime(std::int64_t epochSeconds);
// Called by a UDP reader thread that stopped with an error.
void gf_readerStopped(bool trafficReader, std::string_view text);

// The user position message: pitch, bank, heading (radians), altitude (ft), ground speed (kt),
// latitude and longitude (degrees) in RealTraffic's units and scales, with its "\r\n".
std::string gf_userPositionMessage(double pitch, double bank, double heading, double altitude, double groundSpeed,
                                   double latDeg, double lonDeg);

}  // namespace zeb
