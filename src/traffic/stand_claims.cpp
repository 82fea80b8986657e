#include "traffic/stand_claims.h"

#include <mutex>

#include "airportdata/stand_list.h"

namespace zeb {

std::string gf_callsignStem(const std::string& callsign) {
    return callsign.empty() ? std::string() : callsign.substr(0, callsign.size() - 1);
}

Stand* gf_standByNumber(std::int32_t standNumber) {
    if (standNumber <= 0)
        return nullptr;
    for (Stand& s : standList)
        if (s.number == static_cast<std::uint32_t>(standNumber))
            return &s;
    return nullptr;
}

void LiveAc::enterStand(bool) {}

void LiveAc::appendStandPoint(GeoPos, double) {}

void LiveAc::arriveAtStand() {
    setMotionState(MotionState::Taxi);
}

void LiveAc::markStandCargo() {}

void LiveAc::checkStandOrExcludedIsOccupiedByStaticAndRemove(const Stand&) {}

bool gf_claimStandAtSpawn(const LiveAc&, const Stand&) {
    return true;
}

bool LiveAc::isNearUserTrack() const {
    return false;
}

bool LiveAc::checkUserCollisionAir() {
    return false;
}

bool LiveAc::removeMatchingStatics(const SimAc& staticAc, const std::string& shortCallsign, bool) const {
    if (!registration.empty() && staticAc.registration == registration)
        return true;
    if (!callsign.empty() && staticAc.callsign == callsign)
        return true;
    return !shortCallsign.empty() && staticAc.callsign == shortCallsign + "*";
}

void gf_checkUserCollisionGnd() {}

void gf_checkStaticCollision(const LiveAc&) {}

void gf_removeStaticTwin(const LiveAc& liveAc) {
    if (!liveAc.onGround)
        return;
    for (SimAc& s : staticAcs) {
        const bool twin = (!liveAc.callsign.empty() && s.callsign == liveAc.callsign + "*") ||
                          (!liveAc.registration.empty() && s.registration == liveAc.registration);
        if (twin && s.simState == SimState::InSim)
            s.removeFromSim();
    }
}

void gf_clearReservedStand() {}

void gf_removeAllStatics() {
    for (SimAc& s : staticAcs)
        s.removeFromSim();
}

}  // namespace zeb
