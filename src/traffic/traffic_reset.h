#pragma once
// The traffic manager's tables between traffic runs: reserved once, reset by a restart.
#include <atomic>

namespace zeb {

// The user's own MAX_LIVE, restored when a park airport is left (its learned file may set its
// own value, which then is MAX_LIVE's value in force until then). Written on the start-up thread and by the window's
// MAX_LIVE field, read by the main loop.
extern std::atomic<int> userMaxLive;

// Reserves the traffic tables once (live 512, static 256) and deletes Callsign2ObjectId.txt.
void gf_reserveTrafficTables();
// Resets the whole traffic manager state (lists, queues, park airports, the aircraft without a
// livery).
void gf_resetTraffic();

}  // namespace zeb
