#include "traffic/ai_tick.h"

#include <mutex>

#include <fmt/format.h>

#include "base/log.h"
#include "feed/rt_link.h"
#include "feed/traffic_reader.h"
#include "simlink/sim_queues.h"

namespace zeb {

std::atomic<std::int32_t> aiTick{0};
UserAcData userAc;

void gf_SimCommands() {
    try {
        std::lock_guard lock(simResultsMutex);
        simResults.clear();
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "gf_SimCommands", e.what()));
        throw;
    }
}

void gf_updateAI() {
    gf_SimCommands();
    const std::int32_t tick = aiTick.fetch_add(1) + 1;
    {
        std::lock_guard lock(trafficQueueMutex);
        trafficQueue.clear();
    }
    if (tick % 100 == 0) {
        userAc = gf_requestUserAcPos();
        gf_sendUserPosition();
    }
}

}  // namespace zeb
