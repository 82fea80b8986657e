#include "traffic/traffic_reset.h"

#include <mutex>

#include "base/folders.h"
#include "base/util/file_helpers.h"
#include "models/livery_failures.h"
#include "models/livery_index.h"
#include "models/livery_scan.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_list.h"

namespace zeb {

std::atomic<int> userMaxLive{-1};

void gf_reserveTrafficTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        liveAcs.reserve(512);
        staticAcs.reserve(256);
    });
    gf_removeFileIfExists(callsignObjectIdFile());
}

void gf_resetTraffic() {
    liveAcs.clear();
    staticAcs.clear();
    arrivalQueue.clear();
    removalDeque.clear();
    hexidTitles.clear();
    {
        std::lock_guard lock(parkAirportsMutex);
        parkAirports.clear();
    }
    unmatchedAc.clear();
}

}  // namespace zeb
