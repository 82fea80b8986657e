#include "traffic/window_services.h"

#include <algorithm>

#include "base/config_params.h"
#include "base/util/geodesy.h"
#include "simlink/user_aircraft.h"
#include "traffic/aircraft_records.h"

namespace zeb {

std::size_t lf_maxLiveCount() {
    return static_cast<std::size_t>(std::count_if(liveAcs.begin(), liveAcs.end(), [](const LiveAc& a) {
        return a.simState == SimState::InSim || a.simState == SimState::CreateQueued;
    }));
}

bool lf_removeFarthestLive(double candidateNm) {
    const UserAcData user = gf_userAcCopy();
    const GeoPos userPos{user.latitude, user.longitude};
    double best = candidateNm;
    LiveAc* victim = nullptr;
    for (LiveAc& ac : liveAcs) {
        if (ac.simState != SimState::InSim)
            continue;
        const double d = gf_distanceNm(userPos, ac.pose());
        if (d > best + 0.1) {
            victim = &ac;
            best = d;
        }
    }
    if (!victim)
        return true;
    victim->removeFromSim();
    return false;
}

void gf_applyMaxLive() {
    const int maxLive = MAX_LIVE.value;
    if (maxLive == -1)
        return;
    const std::size_t limit = static_cast<std::size_t>(std::max(0, maxLive));
    // Each removal leaves its aircraft Removing, so the next round finds the next farthest; with
    // only queued creations left over the limit there is nothing more to remove.
    for (std::size_t n = lf_maxLiveCount(); n > limit; --n)
        if (lf_removeFarthestLive(-1))
            break;
}

}  // namespace zeb
