/*
 * Advances one live aircraft per call and clears all of them on request. An aircraft in the
 * simulator first starts a new leg if its front report is due, then moves one step along it, and
 * its pose is sent out; a buffered one takes a separate path. Both functions branch on simState,
 * which removal can change midway.
 */
#include "traffic/live_ac_update.h"

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/window_status.h"
#include "simlink/sim_queues.h"
#include "traffic/ai_tick.h"
#include "traffic/spawning.h"

namespace zeb {

bool LiveAc::updateLiveAc() {
    try {
        if (simState == SimState::InSim) {
            // The front's copy: between two reports the tick leaves the track's queue unread.
            FrontMark front = reports.frontMark();
            if (!front.present) {
                gf_logHighlighted(fmt::format("{} stream empty ? {}, hexid:{}, objectid:{}", "updateLiveAc", acText(),
                                              hexid, objectId));
                removeFromSim();
                return removeFlag;
            }
            // A due tick equal to the current one counts as reached: a front report due at 500
            // starts its leg at tick 500, not 499.
            if (!gf_tickBefore(aiTick.load(), front.dueTick)) {
                nextPosMain();
                vsFps = legVsFpm / 60;
                // Read again because nextPosMain pops the reached report or may empty the track;
                // the old copy would give the wrong stopped state.
                front = reports.frontMark();
                tas = (front.present && front.stopped) ? 0 : legTas;
            }
            // nextPosMain may have removed the aircraft at the end of its track, so the state is
            // tested again before a pose is sent.
            if (simState == SimState::InSim) {
                if (front.present && !front.stopped)
                    integrate();
                if (objectId != 0) {
                    gf_updateAircraft({lat, lon, pitch, bank, heading, altitude, vsFps, tas, objectId});
                } else {
                    gf_logHighlighted(fmt::format("{} objectid=0? hexid: {},cs:{}, reg:{}, aimo:{} sz:{}",
                                                  "updateLiveAc", hexid, callsign, registration, oprTypeText(),
                                                  reports.size()));
                    removeFromSim();
                }
            }
        } else if (simState == SimState::Buffered) {
            updateBufferAc();
        }
    } catch (const std::exception& e) {
        // A throw ends only this aircraft's update for this call; removeFlag is still returned.
        gf_logHighlighted(fmt::format("{}: {} {}, sz:{}", "updateLiveAc", e.what(), acText(), reports.size()));
    }
    return removeFlag;
}

void gf_removeAllLiveAc() {
    std::vector<std::string> queued;
    for (LiveAc& ac : liveAcs) {
        if (ac.simState == SimState::InSim)
            ac.removeFromSim();
        else if (ac.simState == SimState::CreateQueued)
            queued.push_back(ac.callsign);
    }
    for (const std::string& callsign : queued) {
        if (gf_cancelQueuedLiveAc(callsign))
            continue;
        // The withdrawal failed, so every entry still queued under this callsign is marked,
        // duplicates included.
        for (LiveAc& ac : liveAcs)
            if (ac.callsign == callsign && ac.simState == SimState::CreateQueued)
                ac.removeWhenCreated = true;
    }
}

}  // namespace zeb
