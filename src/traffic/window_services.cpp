/*
 * Answers the window's questions about live aircraft and holds their number to MAX_LIVE. The
 * lookups and the list file go through liveAcs and take only aircraft that are in the simulator,
 * since they report object ids. The limit is kept by counting first and then removing one far
 * aircraft at a time, each removal changing the state that the next search reads.
 */
#include "traffic/window_services.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "base/message_line.h"
#include "base/util/geodesy.h"
#include "base/util/text_files.h"
#include "base/window_status.h"
#include "simlink/user_aircraft.h"
#include "traffic/aircraft_records.h"

namespace zeb {

std::int32_t shownObjectId = 0;

void gf_findCallsignObjectId() {
    const std::string callsign = CALLSIGN_2_OBJECTID.getValue();
    for (const LiveAc& ac : liveAcs) {
        if (ac.callsign == callsign && ac.simState == SimState::InSim) {
            shownObjectId = static_cast<std::int32_t>(ac.objectId);
            gf_setWindowText(&MainWindow::objectIdText, fmt::format("= {}", ac.objectId), WindowRegion::SettingsArea);
            return;
        }
    }
    gf_setWindowText(&MainWindow::objectIdText, "", WindowRegion::SettingsArea);
    gf_showMessage(fmt::format("callsign \"{}\" is unknown", callsign), true);
}

std::string lf_callsignObjectIdLine(const LiveAc& ac) {
    const std::string parked =
        ac.motionState == MotionState::Parked ? fmt::format("Parked at {}", gf_standName(ac.standId)) : "";
    return fmt::format("{} {:9} {} {}: {} {}", ac.onGround ? "Gnd" : "Air", ac.callsign, ac.opr, ac.type, ac.objectId,
                       parked);
}

void gf_writeCallsignObjectIds() {
    std::vector<std::string> lines;
    for (const LiveAc& ac : liveAcs)
        if (ac.simState == SimState::InSim)
            lines.push_back(lf_callsignObjectIdLine(ac));
    // Whole lines are compared, so "Air" lines come before "Gnd" lines, and callsigns are in order
    // within each group.
    std::sort(lines.begin(), lines.end());
    (void)gf_writeLines(lines, callsignObjectIdFile());  // a file that does not open is left alone
}

std::string gf_standName(std::int32_t standNumber) {
    if (standNumber == 0)
        return "sid==0?";
    // The main loop thread, the only one that changes the stand list, reads it without the lock.
    for (const Stand& s : standList)
        if (s.number == static_cast<std::uint32_t>(standNumber))
            return s.id;
    return "unknown";
}

std::size_t lf_maxLiveCount() {
    return static_cast<std::size_t>(std::count_if(liveAcs.begin(), liveAcs.end(), [](const LiveAc& a) {
        return a.simState == SimState::InSim || a.simState == SimState::CreateQueued;
    }));
}

bool lf_removeFarthestLive(double candidateNm) {
    const UserAcData user = gf_userAcCopy();
    const GeoPos userPos{user.latitude, user.longitude};
    // Each new victim must be more than 0.1 nm beyond the best so far. With a candidate at 10 nm
    // and aircraft at 10.05, 12 and 12.05 nm, the first is passed over, 12 becomes the victim and
    // 12.05 does not replace it.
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

// Passes -1 as the candidate distance, so an aircraft right beside the user, at 0 nm, still
// qualifies for removal. With a limit of 2 and 5 aircraft counted, the loop makes up to 3
// removals.
void gf_applyMaxLive() {
    const int maxLive = MAX_LIVE.value;
    if (maxLive == -1)
        return;
    // Negative values other than -1 act as a limit of 0; without the max the cast to size_t would
    // turn them into a huge limit.
    const std::size_t limit = static_cast<std::size_t>(std::max(0, maxLive));
    // Each removal leaves its aircraft Removing, so the next round finds the next farthest; with
    // only queued creations left over the limit there is nothing more to remove.
    for (std::size_t n = lf_maxLiveCount(); n > limit; --n)
        if (lf_removeFarthestLive(-1))
            break;
}

}  // namespace zeb
