#pragma once
// Feed state that the rest of the program reads: the traffic time and the RealTraffic edition.
#include <atomic>

namespace zeb {

// Epoch seconds of the latest traffic datagram whose time stamp converted; 0 until traffic
// arrives. Written by the traffic reader thread, read anywhere without a lock.
extern std::atomic<double> latestFeedTime;

// The connected RealTraffic is the professional edition: the program's clock then follows the
// traffic time, and the simulator time is sent to RealTraffic.
extern std::atomic<bool> rtProfessional;

}  // namespace zeb
