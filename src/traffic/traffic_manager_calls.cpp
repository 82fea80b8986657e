/*
 * Fills the two call tables through which the feed and the simulator link reach the traffic state.
 * The lambdas read that state when they are called, not when they are installed, so a caller gets
 * the values of that moment; the other entries point straight at the traffic manager's functions.
 */
#include "traffic/traffic_manager_calls.h"

#include <mutex>

#include "base/auto_range.h"
#include "feed/traffic_manager_calls.h"
#include "simlink/traffic_manager_calls.h"
#include "traffic/ai_tick.h"
#include "traffic/live_ac_update.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/stand_search.h"

namespace zeb {

void gf_installTrafficManagerCalls() {
    feedTrafficCalls.aiTick = [] { return aiTick.load(); };
    feedTrafficCalls.parkAirportLoaded = [] { return parkAirportLoaded.load(); };
    feedTrafficCalls.userAc = [] { return userAc; };
    feedTrafficCalls.removeAllLiveAc = gf_removeAllLiveAc;
    simLinkTrafficCalls.standNear = gf_findStandNear;
    simLinkTrafficCalls.reserveUserStand = gf_reserveUserStand;
    autoRangeSituation = [] {
        AutoRangeSituation now;
        const UserAcData user = userAc;
        now.onGround = userOnGround.load();
        now.altitudeFt = user.altitude;
        now.user = {user.latitude, user.longitude};
        // Guards the park airport list only. With an empty list now.parkAirport keeps its default
        // value.
        std::lock_guard lock(parkAirportsMutex);
        if (!parkAirports.empty())
            now.parkAirport = parkAirports.front().pos;
        return now;
    };
}

}  // namespace zeb
