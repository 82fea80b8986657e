#pragma once
// The traffic manager's intake of the traffic records that the traffic reader queues.
// (First version: only the switch of the intake.)

namespace zeb {

// Switches the intake on or off: sets acceptTrafficFlag under trafficQueueMutex.
void gf_acceptTraffic(bool accept);

}  // namespace zeb
