#include "traffic/parked_time_stats.h"

#include "traffic/aircraft_records.h"

namespace zeb {

// No static parked aircraft exist yet in this build.
std::int64_t gf_countStatics(bool) {
    return 0;
}

// Counts the parked live aircraft; their parked times are not kept yet, so the average stays.
std::int64_t gf_countLiveParked(bool) {
    std::int64_t count = 0;
    for (const LiveAc& ac : liveAcs)
        if (ac.motionState == MotionState::Parked && ac.simState == SimState::InSim)
            ++count;
    return count;
}

}  // namespace zeb
