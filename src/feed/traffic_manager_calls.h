#pragma once
// What the feed asks of the traffic manager, which sits above it in the library stack. The feed
// declares the calls it needs; the traffic manager fills them in (gf_installTrafficManagerCalls,
// traffic/traffic_manager_calls.h) once at start-up, before any feed thread starts, and the
// feed's threads read them without a lock. Until then the feed sees no traffic manager: tick 0,
// no park airport loaded, the user aircraft at 0,0 and no live aircraft to remove.
#include <cstdint>

#include "simlink/user_aircraft.h"

namespace zeb {

struct FeedTrafficCalls {
    // The traffic manager's tick count (aiTick): the due tick of a queued record counts from it.
    std::int32_t (*aiTick)();
    // The park airport's park file has been read (parkAirportLoaded).
    bool (*parkAirportLoaded)();
    // The traffic manager's copy of the user aircraft (userAc), sent to RealTraffic.
    UserAcData (*userAc)();
    // Takes every live aircraft out of the simulator (a lost RealTraffic link).
    void (*removeAllLiveAc)();
};

extern FeedTrafficCalls feedTrafficCalls;

}  // namespace zeb
