/*
 * Runs the traffic manager's work for one 10 ms tick and spreads the simulator requests over many
 * ticks. A new aircraft passes through several stages: its hexid waits in spawnList, becomes a
 * creation request in liveCreates, is sent in a later creation pass, and its object is then looked
 * for by the range scan. Removals and creations leave their queues one at a time. The tick count
 * advances even when a step throws, so a failing tick is not repeated.
 */
#include "traffic/ai_tick.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/errors.h"
#include "base/log.h"
#include "base/util/geodesy.h"
#include "feed/rt_link.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_queues.h"
#include "traffic/aircraft_records.h"
#include "traffic/sim_results.h"
#include "traffic/static_parking.h"
#include "traffic/taxi_grid.h"
#include "traffic/traffic_intake.h"

namespace zeb {

std::atomic<std::int32_t> aiTick{0};
UserAcData userAc;

namespace {

// A waiting live aircraft takes the whole pass, so parked aircraft are created and planned only
// while no live creation is queued.
void lf_passCreation() {
    if (!liveCreates.empty()) {
        gf_queueCreateAc(liveCreates.front());
        liveCreates.pop_front();
        return;
    }
    if (!staticCreates.empty()) {
        gf_queueCreateAc(staticCreates.front());
        staticCreates.pop_front();
    }
    if (!staticPlan.empty())
        lf_parkStatic();
}

void lf_requestOneCreation() {
    if (spawnList.empty())
        return;
    const std::uint32_t hexid = spawnList.back();
    // Taken off before the lookup, so an id whose aircraft has gone in the meantime is simply
    // dropped. The newest id is served first.
    spawnList.pop_back();
    const LiveAc* ac = gf_findLiveByHexid(hexid);
    if (!ac)
        return;
    AiCreateRequest request;
    // The record keeps its angles in radians; the request takes degrees.
    request.initPos = {
        ac->lat, ac->lon, ac->altitude, ac->pitch * radToDeg, ac->bank * radToDeg, ac->heading * radToDeg, 0, 0};
    request.callsign = ac->callsign;
    request.liveryTitle = ac->liveryTitle;
    request.hexid = ac->hexid;
    liveCreates.push_back(std::move(request));
}

void lf_requestAircraftInRange() {
    if (simErrorState.load())
        return;
    const std::uint32_t radius = lf_rangeScanMetres();
    const auto asked = gf_simRequest([radius](SimHandle h) {
        return gf_simRequestDataOnSimObjectType(h, REQ_AC_IN_RANGE, DEF_AC_IN_RANGE, radius, SimObjectType::Aircraft);
    });
    if (gf_simRequestFailed(asked)) {
        gf_logHighlighted("SimConnect request ac within range fails");
        gf_simRequestError();
    }
}

}  // namespace

std::uint32_t lf_rangeScanMetres() {
    constexpr double simulatorLimitMetres = 200000;
    constexpr double marginMetres = metresPerNm;  // the aircraft's motion until the scan's answer
    double metres = std::max(0, lateralRangeMetres.load());
    const GeoPos user{userAc.latitude, userAc.longitude};
    // With a lateral range of 50 km and an aircraft awaiting its object 40 nm away, the radius
    // becomes 74080 + 1852 = 75932 m. Records without a finite position cannot give a distance and
    // are passed over.
    for (const LiveAc& ac : liveAcs)
        if (ac.simState == SimState::CreateQueued && std::isfinite(ac.lat) && std::isfinite(ac.lon))
            metres = std::max(metres, gf_distanceNm(user, {ac.lat, ac.lon}) * metresPerNm + marginMetres);
    // The cap comes before the conversion, which keeps the value within the unsigned range.
    return static_cast<std::uint32_t>(std::min(metres, simulatorLimitMetres));
}

void lf_updateAllLiveAc() {
    try {
        // The records are cold when the tick begins: each one's first two lines are asked for a
        // few records ahead, the lines of its motion once the first has come.
        constexpr std::size_t kFieldsAhead = 8;
        constexpr std::size_t kMotionAhead = 4;
        bool anyFlagged = false;
        // The count is taken once, so aircraft added during the pass wait for the next tick; the
        // second loop condition covers a list that shrinks.
        const std::size_t count = liveAcs.size();
        for (std::size_t i = 0; i < std::min(count, kFieldsAhead); ++i)
            liveAcs[i].prefetchTickFields();
        const TaxiGridPass taxiGridPass;
        for (std::size_t i = 0; i < count && i < liveAcs.size(); ++i) {
            if (i + kFieldsAhead < liveAcs.size())
                liveAcs[i + kFieldsAhead].prefetchTickFields();
            if (i + kMotionAhead < liveAcs.size())
                liveAcs[i + kMotionAhead].prefetchMotionFields();
            // The call stands left of the ||: the other way round, the first flagged aircraft
            // would keep all later ones from being updated.
            anyFlagged = liveAcs[i].updateLiveAc() || anyFlagged;
        }
        if (anyFlagged)
            std::erase_if(liveAcs, [](const LiveAc& a) { return a.removeFlag; });
        gf_swapPosBuffers();
    } catch (const std::exception& e) {
        // Caught here so that the rest of the tick still runs; the erasure and the buffer swap are
        // left out this time if an update threw.
        gf_log(fmt::format("{}: {}", "lf_updateAllLiveAc", e.what()));
    }
}

void gf_updateAI() {
    const std::int32_t t = aiTick.load();
    try {
        gf_SimCommands();
        lf_updateAllLiveAc();
        // Tick 110 does one removal, tick 120 a removal and the range scan, tick 150 a removal and
        // a creation pass, and tick 200 all of these and the position request.
        if (t % 10 == 0) {
            if (!removals.empty()) {
                gf_queueRemoveAc(removals.front());
                removals.pop_front();
            }
            if (t % 50 == 0)
                lf_passCreation();
        }
        lf_handleUdpMessages();
        lf_requestOneCreation();
        if (t % 20 == 0)
            lf_requestAircraftInRange();
        if (t % 100 == 0) {
            gf_sendUserPosition();
            userAc = gf_requestUserAcPos();
        }
    } catch (const UserErrorException&) {
        // The count must advance before the rethrow, which skips the store at the end.
        aiTick.store(gf_tickAdd(t, 1));
        throw;
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "gf_updateAI", e.what()));
    }
    aiTick.store(gf_tickAdd(t, 1));
}

bool lf_cancelQueuedStatic(const std::string& callsign) {
    return gf_withdrawQueued(staticCreates, staticAcs, callsign);
}

}  // namespace zeb
