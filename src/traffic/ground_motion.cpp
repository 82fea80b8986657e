// The ground legs of a live aircraft: leaving the stand, corner curves, half-way reports, the
// ground turn rate and the timing of each leg. In this first form a ground leg keeps the feed's
// due tick and goes straight.
#include "traffic/aircraft_records.h"

namespace zeb {

void LiveAc::nextPosGround() {
    setGroundDueTick();
}

void LiveAc::setupGround() {
    if (motionState == MotionState::Airborne || motionState == MotionState::Parked)
        setMotionState(MotionState::Taxi);
    if (flareStage == 0 && motionState != MotionState::TakeoffRoll) {
        pitch = staticPitch;
        stepPitch = bank = stepBank = 0;
    }
    legTas = reports.at(1).groundSpeed;
    if (motionState == MotionState::Pushback)
        legTas = -legTas;
    takeoffTrigger();
}

void LiveAc::setGroundDueTick() {}

void LiveAc::setupCurve() {}

void LiveAc::setupStraight() {}

void LiveAc::insertMidpoint() {}

void LiveAc::pullOut() {}

void LiveAc::pushback() {}

}  // namespace zeb
