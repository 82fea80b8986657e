#include "traffic/window_services.h"

#include "base/util/geodesy.h"
#include "simlink/user_aircraft.h"
#include "traffic/aircraft_records.h"

namespace zeb {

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

}  // namespace zeb
