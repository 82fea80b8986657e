#include "traffic/traffic_intake.h"

#include <mutex>

#include "feed/traffic_reader.h"

namespace zeb {

void gf_acceptTraffic(bool accept) {
    std::lock_guard lock(trafficQueueMutex);
    acceptTrafficFlag = accept;
}

}  // namespace zeb
