// The roll onto a stand and the arrival there.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "models/aircraft_identity.h"
#include "traffic/ai_tick.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_services.h"

namespace zeb {

namespace {

constexpr double kAtStandNm = 0.0010799136069114472;  // 2 m
constexpr std::int32_t kMinRollTicks = 100;
constexpr std::int32_t kMaxRollTicks = 360000;  // an hour: a roll onto a stand never takes longer
constexpr std::int32_t kStopTicks = 50;

}  // namespace

// Queues the roll as two reports behind the front one: the first reaches pos in the time the
// distance takes at pushbackSpeed, the second stands still there kStopTicks later. At least one
// report must be queued; enterStand cuts the queue to exactly one beforehand, so the new ones
// follow it directly.
void LiveAc::appendStandPoint(GeoPos pos, double standHeadingRad) {
    PosReport& front = reports.front();
    front.groundSpeed = pushbackSpeed;
    const double d = gf_distanceNm(gf_reportPos(front), pos);
    // A type without a pushback speed rolls in at the shortest time.
    const double ticks = pushbackSpeed > 0 ? std::round(d * 360000 / pushbackSpeed) : 0;
    // Ticks are hundredths of a second: 0.01 nm at 3 knots gives 0.01 * 360000 / 3 = 1200 ticks,
    // or 12 s. A distance of 0 is raised to 100 ticks, so the roll is due after the front report.
    const auto n = static_cast<std::int32_t>(std::clamp(ticks, double{kMinRollTicks}, double{kMaxRollTicks}));
    PosReport roll;
    roll.lat = pos.lat;
    roll.lon = pos.lon;
    roll.roll = bank;
    roll.altitude = altitude;
    roll.groundSpeed = pushbackSpeed;
    roll.tas = pushbackSpeed;
    roll.track = standHeadingRad * radToDeg;
    roll.airborne = false;
    roll.stopped = pos.lat == front.lat && pos.lon == front.lon;
    roll.dueTick = gf_tickAdd(front.dueTick, n);
    PosReport stop = roll;
    stop.groundSpeed = 0;
    stop.tas = 0;
    stop.stopped = true;
    stop.dueTick = gf_tickAdd(front.dueTick, n + kStopTicks);
    reports.push_back(roll);
    reports.push_back(stop);
    targetHeading = standHeadingRad;
    if (holdCount > 0) {
        holdCount = 0;
        dueLeadLimit = 3000;
        dueLagLimit = departed ? 5000 : 3000;
    }
}

// Another aircraft may have taken the stand during the roll, so the occupied flag is tested before
// this one sets it. An aircraft more than 2 m from standPos goes back to taxiing without marking
// the stand.
void LiveAc::arriveAtStand() {
    if (const Stand* held = gf_standByNumber(standId); held && held->liveOccupied) {
        holdCount = 1;
        removeFromSim();
        // Set after the removal, so the stand stays marked for its present holder whatever
        // removeFromSim does to the flag.
        if (Stand* s = gf_standByNumber(standId))
            s->liveOccupied = true;
        return;
    }
    if (gf_distanceNm(pose(), standPos) > kAtStandNm) {
        setMotionState(MotionState::Taxi);
        return;
    }
    setMotionState(MotionState::Parked);
    if (Stand* s = gf_standByNumber(standId))
        s->liveOccupied = true;
    parkSlot = daySlotClock();
    if (towed && LOG.value)
        gf_log(fmt::format("          towed aircraft {} parks", gf_acText(*this)));
    if (!reports.empty())
        reports.front().stopped = true;
    parkedSince = parkedClock();
    standDist = 0;
    standChecks = 0;
    markStandCargo();
    setParkedSystems();
    if (LOG.value)
        gf_log(fmt::format("{:8}: {:8} arrived at stand", gf_standName(standId), callsign));
    arrivalQueue.push_back(hexid);
    // standCargo is the copy taken when the stand was chosen, and markStandCargo changes only the
    // Stand. A cargo aircraft that has just turned the stand into a cargo stand therefore adds no
    // option here.
    if (!opr.empty() && cargo == standCargo && lf_addRealParkPosOption(standId, *this, false, parkSlot, false))
        lf_isLearnDue(parkSlot, hexid, true);
    lf_checkMaxPark(0);
}

}  // namespace zeb
