#pragma once
// The traffic run: the last step of the start-up thread. Starts the simulator link thread, waits
// for a running flight with a real user position, connects to RealTraffic when it runs on this
// PC, starts the two datagram readers, waits a while for the first traffic and enters the main
// loop on the same thread.
#include <cstdint>

namespace zeb {

// The UDP ports of the two readers (RealTraffic's 49004 and 49005; tests use 0 for free ports).
struct ReaderPorts {
    std::uint16_t weather;
    std::uint16_t traffic;
};
extern ReaderPorts readerPorts;

// The run; catches std::exception itself (shown and logged, the RealTraffic link closed, exit
// with SYSTEM ERROR).
void lf_runTraffic();

// Waits until the simulator runs and the user position is real (true), or an exit was
// requested meanwhile (false).
bool lf_waitForSim();

}  // namespace zeb
