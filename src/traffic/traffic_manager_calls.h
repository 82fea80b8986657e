#pragma once
// The traffic manager's side of the calls that the feed and the simulator link make upward
// (feed/traffic_manager_calls.h, simlink/traffic_manager_calls.h).
namespace zeb {

// Fills in both call tables with the traffic manager's own functions. Once at start-up, before
// the feed's and the link's threads start.
void gf_installTrafficManagerCalls();

}  // namespace zeb
