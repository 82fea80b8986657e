#include "traffic/live_ac_update.h"

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/log.h"
#include "base/window_status.h"
#include "traffic/traffic_reset.h"

namespace zeb {

void gf_removeAllLiveAc() {
    for (LiveAc& ac : liveAcs) {
        if (ac.simState == SimState::InSim)
            ac.removeFromSim();
        else if (ac.simState == SimState::CreateQueued && !gf_cancelQueuedLiveAc(ac.callsign))
            ac.removeFlag = true;
    }
}

bool gf_cancelQueuedLiveAc(const std::string&) {
    return false;
}

void gf_applyMaxLive() {
    const int max = userMaxLive.load();
    if (max < 0)
        return;
    int inSim = 0;
    for (const LiveAc& ac : liveAcs)
        if (ac.simState == SimState::InSim)
            ++inSim;
    for (auto it = liveAcs.rbegin(); it != liveAcs.rend() && inSim > max; ++it) {
        if (it->simState != SimState::InSim)
            continue;
        it->removeFromSim();
        --inSim;
    }
}

void gf_checkUserCollisionGnd() {}

void gf_checkStaticCollision(LiveAc) {}

void gf_removeStaticTwin(const LiveAc& liveAc) {
    if (liveAc.onGround == 0)
        return;
    for (SimAc& s : staticAcs) {
        const bool twin = (!liveAc.callsign.empty() && s.callsign == liveAc.callsign + "*") ||
                          (!liveAc.registration.empty() && s.registration == liveAc.registration);
        if (twin && s.simState == SimState::InSim)
            s.removeFromSim();
    }
}

void lf_searchForCoupledCsAroundThisTime(DaySlot, LiveAc&) {}

void gf_findCallsignObjectId() {
    const std::string callsign = CALLSIGN_2_OBJECTID.getValue();
    for (const LiveAc& ac : liveAcs) {
        if (ac.callsign == callsign && ac.simState == SimState::InSim) {
            gf_setWindowText(&MainWindow::objectIdText, fmt::format("{}", ac.objectId), WindowRegion::SettingsArea);
            return;
        }
    }
    gf_setWindowText(&MainWindow::objectIdText, "?", WindowRegion::SettingsArea);
}

void gf_writeCallsignObjectIds() {
    gf_log(fmt::format("Callsign2ObjectId.txt: {} live aircraft", liveAcs.size()));
}

}  // namespace zeb
