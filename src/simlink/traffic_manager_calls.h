#pragma once
// What the simulator link asks of the traffic manager, which sits above it in the library
// stack. The link declares the calls it needs; the traffic manager fills them in
// (gf_installTrafficManagerCalls, traffic/traffic_manager_calls.h) once at start-up, before the
// link thread starts, and the link thread reads them without a lock. Until then the user
// aircraft stands at no stand.
#include <string>

#include "base/util/geodesy.h"

namespace zeb {

struct SimLinkTrafficCalls {
    // The id of the park airport's stand nearest to pos within 55 m, "" when none or when the
    // user aircraft is not on the ground (gf_findStandNear).
    std::string (*standNear)(const GeoPos& pos);
    // The user aircraft stands still at stand: it becomes the reserved stand of the first
    // park airport when that is the current one (gf_reserveUserStand).
    void (*reserveUserStand)(const std::string& stand);
};

extern SimLinkTrafficCalls simLinkTrafficCalls;

}  // namespace zeb
