/*
 * Sends the requests for the user aircraft's data and keeps what the replies bring. A position
 * reply is stored under userAcMutex first and then drives the teleport check, the stand text in
 * the window, the simulator time and the object id. The once-a-second ground reply is judged
 * against that stored position, so it counts only after a real position has come in. Other threads
 * read locked copies or atomics; prevUserPos and lastUserStand have no lock and belong to the link
 * thread.
 */
#include "simlink/user_aircraft.h"

#include <fmt/format.h>

#include "base/exit_restart.h"
#include "base/log.h"
#include "base/util/clocks.h"
#include "base/util/geodesy.h"
#include "base/window_status.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_link_internal.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_vocabulary.h"
#include "simlink/traffic_manager_calls.h"
#include "simlink/user_aircraft_ident.h"

namespace zeb {

UserAcData userAcData;
std::mutex userAcMutex;
std::atomic<bool> userOnGround{false};
std::atomic<bool> userOnGroundValid{false};
std::atomic<bool> oneSecondTick{false};
std::atomic<std::int64_t> simTimeEpoch{0};
std::atomic<std::uint32_t> userObjectId{2};
std::string lastUserStand;

namespace {

// The position of the previous position reply; link thread only.
GeoPos prevUserPos;

// Nautical miles between two successive position replies; a longer jump asks for a restart.
constexpr double teleportNm = 10.0;
constexpr double standStillKt = 2.0;

// Days from 1970-01-01 to the first of January of a year (proleptic Gregorian calendar).
std::int64_t lf_daysToYear(std::int64_t year) {
    const std::int64_t y = year - 1;
    // Adds the leap days up to the year before and takes off those up to 1969. For 2024: 365 * 54
    // = 19710, plus 490 - 477 = 13 leap days, gives 19723.
    return 365 * (year - 1970) + (y / 4 - y / 100 + y / 400) - (1969 / 4 - 1969 / 100 + 1969 / 400);
}

}  // namespace

std::int64_t gf_zuluEpochSeconds(std::int64_t year, std::int64_t dayOfYear, std::int64_t secondsOfDay) {
    return (lf_daysToYear(year) + dayOfYear) * 86400 + secondsOfDay;
}

bool gf_inZeroBox(double latitude, double longitude) {
    return latitude >= 0 && latitude <= 0.0009 && longitude >= 0 && longitude <= 0.05;
}

void gf_onUserAcPos(UserAcData d, std::uint32_t objectId) {
    if (d.altitude < 0)
        d.altitude = 0;
    {
        // The lock covers only the store; the steps below work on the local d, so readers never
        // wait for the stand search or the window.
        std::lock_guard lock(userAcMutex);
        userAcData = d;
    }
    const GeoPos pos{d.latitude, d.longitude};
    // A previous position in the zero box is not measured from, or the step from there to the real
    // start position would count as a teleport.
    if (!gf_inZeroBox(prevUserPos.lat, prevUserPos.lon) && gf_distanceNm(prevUserPos, pos) > teleportNm) {
        gf_log("Teleport");
        gf_requestExit(ExitReason::Restart, 45);
    }
    prevUserPos = pos;

    const std::string stand = simLinkTrafficCalls.standNear(pos);
    // The window is written only on a change: a new stand replaces the text, and leaving the last
    // one clears it once.
    if (!stand.empty() && stand != lastUserStand)
        gf_setWindowText(&MainWindow::userStand, stand, WindowRegion::StatusBand);
    else if (stand.empty() && !lastUserStand.empty())
        gf_setWindowText(&MainWindow::userStand, "", WindowRegion::StatusBand);
    lastUserStand = stand;

    if (rtProfessional) {
        simTimeEpoch = gf_zuluEpochSeconds(d.zuluYear, d.zuluDayOfYear, d.zuluTime);
    }
    userObjectId = objectId;
}

UserAcData gf_userAcCopy() {
    std::lock_guard lock(userAcMutex);
    return userAcData;
}

std::optional<double> gf_userHalfWingSpanCopy() {
    std::lock_guard lock(userAcMutex);
    return userHalfWingSpan;
}

UserAcData gf_requestUserAcPos() {
    // The error state is tested first, so nothing is sent and no further error is counted while it
    // lasts.
    if (!simErrorState && gf_simRequestFailed(gf_simRequest([](SimHandle h) {
            return gf_simRequestDataOnSimObject(h, REQ_USER_POS, DEF_USER_AC, SIM_OBJECT_ID_USER, SimPeriod::Once);
        }))) {
        gf_logHighlighted("SimConnect request user ac position fails");
        gf_simRequestError();
    }
    return gf_userAcCopy();
}

void gf_requestUserAcTitleModel() {
    std::optional<SimCode> title, model;
    {
        // Both under one lock, the title first: its reply must be there when the model rules run.
        std::lock_guard lock(simConnectMutex);
        if (simConnectHandle == 0)
            return;
        title = gf_simRequestDataOnSimObject(simConnectHandle, REQ_USER_TITLE, DEF_TITLE, SIM_OBJECT_ID_USER,
                                             SimPeriod::Once);
        model = gf_simRequestDataOnSimObject(simConnectHandle, REQ_USER_MODEL, DEF_ATC_MODEL, SIM_OBJECT_ID_USER,
                                             SimPeriod::Once);
    }
    // Both results are judged after the lock is released, and a failed title request does not keep
    // the model request from being sent.
    if (gf_simRequestFailed(title)) {
        gf_logHighlighted("SimConnect request user ac title fails");
        gf_simRequestError();
    }
    if (gf_simRequestFailed(model)) {
        gf_logHighlighted("SimConnect reques user ac model fails");
        gf_simRequestError();
    }
}

bool gf_requestUserOnGround() {
    const auto result = gf_simRequest([](SimHandle h) {
        return gf_simRequestDataOnSimObject(h, REQ_USER_ON_GROUND, DEF_ON_GROUND, SIM_OBJECT_ID_USER,
                                            SimPeriod::Second);
    });
    if (gf_simRequestFailed(result)) {
        gf_logHighlighted("SimConnect request ac gnd/air fails");
        gf_simRequestError();
    }
    // An empty result, with no code from the simulator, also counts as false.
    return result && gf_simSucceeded(*result);
}

void gf_onUserOnGround(bool onGround) {
    const UserAcData u = gf_userAcCopy();
    if (!gf_inZeroBox(u.latitude, u.longitude)) {
        // The value is stored before its valid flag, so a reader that sees the flag set finds a
        // value from a real position.
        userOnGround = onGround;
        userOnGroundValid = true;
    }
    // Set even in the zero box, because the main loop counts its seconds by these replies,
    // whatever the position.
    oneSecondTick = true;
}

void gf_storeUserStand() {
    if (!userOnGroundValid)
        return;
    const UserAcData u = gf_userAcCopy();  // the link's own guarded data, not the main loop's copy
    // Up to and including 2 knots counts as standing still.
    if (u.groundSpeed > standStillKt)
        return;
    const std::string stand = simLinkTrafficCalls.standNear(GeoPos{u.latitude, u.longitude});
    if (stand.empty())
        return;
    simLinkTrafficCalls.reserveUserStand(stand);
}

// Puts the state back to what it was before the first reply. Clearing lastUserStand and
// userAcTitle matters for the window: both are compared with the next reply, and an unchanged
// stand or title would otherwise not be shown again. userOnGround keeps its old value, which the
// cleared valid flag marks as unusable.
void gf_resetUserAc() {
    {
        std::lock_guard lock(userAcMutex);
        userAcData = UserAcData{};
        userHalfWingSpan.reset();
    }
    prevUserPos = GeoPos{};
    userObjectId = 2;
    simTimeEpoch = 0;
    oneSecondTick = false;
    userOnGroundValid = false;
    lastUserStand.clear();
    userAcTitle.clear();
}

}  // namespace zeb
