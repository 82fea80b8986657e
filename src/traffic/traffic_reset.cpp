/*
 * Reserves the traffic tables once and empties them again when traffic restarts. Both functions
 * also delete the callsign list file, whose object ids would otherwise outlive the aircraft they
 * name. The lists shared under a mutex are touched only with that mutex held, one mutex at a time.
 */
#include "traffic/traffic_reset.h"

#include <mutex>

#include "airportdata/stand_list.h"
#include "base/folders.h"
#include "base/util/file_helpers.h"
#include "base/window_status.h"
#include "feed/traffic_reader.h"
#include "models/livery_failures.h"
#include "models/livery_index.h"
#include "models/livery_scan.h"
#include "simlink/sim_queues.h"
#include "traffic/aircraft_records.h"
#include "traffic/live_ac_update.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/stand_services.h"
#include "traffic/static_parking.h"
#include "traffic/window_services.h"

namespace zeb {

std::atomic<int> userMaxLive{-1};

void gf_reserveTrafficTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        liveAcs.reserve(512);
        staticAcs.reserve(256);
        spawnList.reserve(64);
        postCreationList.reserve(128);
        ghostList.reserve(64);
        {
            // The inner block releases this lock before simResultsMutex is taken, so the two are
            // never held together here.
            std::lock_guard lock(standListMutex);
            standList.reserve(512);
        }
        std::lock_guard lock(simResultsMutex);
        simResults.reserve(256);
    });
    // Outside the call_once, so the file goes on each call, not just the first.
    gf_removeFileIfExists(callsignObjectIdFile());
}

void gf_resetTraffic() {
    {
        std::lock_guard lock(simResultsMutex);
        simResults.clear();
    }
    postCreationList.clear();
    ghostList.clear();
    staticPlan.clear();
    liveryCache.clear();
    spawnList.clear();
    removals.clear();
    liveCreates.clear();
    staticCreates.clear();
    staticRemovals.clear();
    staticAcs.clear();
    {
        std::lock_guard lock(trafficQueueMutex);
        trafficQueue.clear();
    }
    gf_removeFileIfExists(callsignObjectIdFile());
    staticParkingBusy.exchange(false);
    gf_invalidateRegion(WindowRegion::SettingsArea);
    learnedSlots.clear();
    arrivalQueue.clear();
    shownObjectId = 0;
    liveAcs.clear();
    {
        std::lock_guard lock(standListMutex);
        standList.clear();
        // Raised under the same lock as the clearing, so whoever holds the lock never sees the
        // emptied list with its old version.
        ++standListVersion;
    }
    {
        std::lock_guard lock(parkAirportsMutex);
        parkAirports.clear();
    }
    unmatchedAc.clear();
}

}  // namespace zeb
