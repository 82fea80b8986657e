#pragma once
// Feed state that the rest of the program reads: where RealTraffic runs, the two feed statuses
// (which the main window paints) and the reader error and scan-now flags. The traffic time and
// the RealTraffic edition sit with the program's clock, which follows them (base/util/clocks.h).
#include <atomic>

#include "base/util/clocks.h"

namespace zeb {

// RealTraffic runs on this PC (its RealTraffic.jar exists under %APPDATA%\InsideSystems); set
// once at start-up. Then the readers listen on 127.0.0.1 only and the program serves RealTraffic
// over its TCP link.
extern std::atomic<bool> rtOnThisPc;

// Set by a UDP reader thread that stopped with an error; the traffic run and the 30-second timer
// step turn it into an exit with SYSTEM ERROR. Cleared by a restart.
extern std::atomic<bool> readerErrorFlag;

// Set when the process starts and by a restart; cleared when the RealTraffic handshake of a
// traffic run completes. While set, ticking a scan setting in the window scans at once.
extern std::atomic<bool> scanNowFlag;

// The status of each feed as the main window shows it (while the RealTraffic link is up).
enum class FeedStatus : int { Receiving = 1, Stalled = 2, Stopped = 3 };
// Stopped until a reader has bound its socket.
extern std::atomic<FeedStatus> trafficStatus;
extern std::atomic<FeedStatus> weatherStatus;

}  // namespace zeb
