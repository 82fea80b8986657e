#include "traffic/traffic_manager_calls.h"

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
}

}  // namespace zeb
