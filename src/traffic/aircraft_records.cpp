#include "traffic/aircraft_records.h"

namespace zeb {

std::vector<LiveAc> liveAcs;
std::vector<SimAc> staticAcs;
std::deque<std::uint32_t> arrivalQueue;
std::deque<std::uint32_t> removalDeque;
std::map<std::uint32_t, std::string> hexidTitles;
std::vector<std::string> ghostCallsigns;

namespace {

template <typename Aircraft>
void lf_removeFromSim(Aircraft& ac) {
    if (ac.simState != SimState::InSim) {
        ac.removeFlag = true;
        return;
    }
    ac.simState = SimState::Removing;
    removalDeque.push_back(ac.objectId);
}

}  // namespace

void SimAc::removeFromSim() {
    lf_removeFromSim(*this);
}

void LiveAc::removeFromSim() {
    lf_removeFromSim(*this);
}

bool LiveAc::checkUserCollisionAir() {
    return false;
}

bool LiveAc::removeMatchingStatics(const SimAc& staticAc, const std::string& shortCallsign, std::uint8_t) const {
    if (!registration.empty() && staticAc.registration == registration)
        return true;
    if (!callsign.empty() && staticAc.callsign == callsign)
        return true;
    return !shortCallsign.empty() && staticAc.callsign == shortCallsign + "*";
}

}  // namespace zeb
