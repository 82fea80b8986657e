#pragma once
// The traffic manager's aircraft records and lists, as far as the shell reads them so far: the
// live aircraft with their simulator and motion states. Touched only on the main loop thread.
#include <cstdint>
#include <vector>

namespace zeb {

// Where an aircraft is in its simulator life.
enum class SimState : std::int32_t { Buffered = 0, CreateQueued = 1, InSim = 2, Respawn = 3, Removing = 4 };

// The motion state of a live aircraft.
enum class MotionState : std::int32_t {
    Pushback = 0,
    PushedBack = 1,
    Taxi = 2,
    TakeoffRoll = 3,
    Airborne = 4,
    EnteringStand = 5,
    Parked = 6,
    New = 7,
};

// One live aircraft.
struct LiveAc {
    SimState simState = SimState::Buffered;
    MotionState motionState = MotionState::New;
};

// The live aircraft, buffered and in the simulator alike.
extern std::vector<LiveAc> liveAcs;

}  // namespace zeb
