// Takeoff, flare and touch-down of a live aircraft. In this first form only the states change:
// the takeoff roll begins and the touch-down puts the aircraft on the ground.
#include "traffic/aircraft_records.h"

namespace zeb {

void LiveAc::startTakeoff() {
    departed = true;
    setMotionState(MotionState::TakeoffRoll);
}

void LiveAc::startRotation() {
    if (!departed)
        startTakeoff();
    setMotionState(MotionState::TakeoffRoll);
}

void LiveAc::takeoffTrigger() {}

bool LiveAc::allAirborneAhead() const {
    for (std::size_t i = 1; i < reports.size(); ++i)
        if (!reports[i].airborne)
            return false;
    return true;
}

bool LiveAc::allAtTakeoffSpeedAhead() const {
    return true;
}

void LiveAc::flare() {}

void LiveAc::touchDown() {
    onGround = true;
    landed = true;
    setMotionState(MotionState::Taxi);
}

void LiveAc::rollOutStep() {}

}  // namespace zeb
