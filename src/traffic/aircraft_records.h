#pragma once
// The traffic manager's aircraft records and lists, as far as the shell reads and changes them:
// the live and static aircraft with their simulator and motion states, the arrivals waiting for
// their first second, the removals waiting for the simulator, the livery chosen per hexid and
// the ghost callsigns. Touched only on the main loop thread, and by the exit sequence once no
// main loop runs.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "base/util/geodesy.h"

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

// One static parked aircraft (hexid up to 10000).
struct SimAc {
    SimState simState = SimState::Buffered;
    std::uint32_t objectId = 0;
    std::uint32_t hexid = 0;
    std::string callsign;
    std::string registration;
    bool removeFlag = false;  // to be removed as soon as it is found in the simulator

    // Takes the aircraft out: one not yet in the simulator only gets its removal flag; else it
    // becomes Removing and its object id waits in removalDeque.
    void removeFromSim();
};

// One live aircraft.
struct LiveAc {
    SimState simState = SimState::Buffered;
    MotionState motionState = MotionState::New;
    std::uint32_t hexid = 0;
    std::uint32_t objectId = 0;
    std::string callsign;
    std::string registration;
    bool coupledSearched = false;  // the identity's flag: the coupled-callsign search was made
    std::uint8_t onGround = 0;
    GeoPos pos;
    GeoPos checkedPos;  // the position at the last static-collision check
    bool takeoffArmed = false;
    bool takeoffRolling = false;
    bool removeFlag = false;

    void removeFromSim();
    // User airborne: removes this aircraft when it conflicts with the user aircraft; true when it
    // did. (Placeholder: no conflicts are computed yet, false.)
    bool checkUserCollisionAir();
    // True when the static has the same registration, or the same callsign or the callsign
    // without its last character plus '*' (the caller then removes it).
    bool removeMatchingStatics(const SimAc& staticAc, const std::string& shortCallsign, std::uint8_t onGround) const;
};

// The live aircraft, buffered and in the simulator alike.
extern std::vector<LiveAc> liveAcs;
// The static parked aircraft.
extern std::vector<SimAc> staticAcs;
// Hexids of newly spawned live aircraft, handled one per second by the main loop.
extern std::deque<std::uint32_t> arrivalQueue;
// Object ids waiting for their removal from the simulator.
extern std::deque<std::uint32_t> removalDeque;
// The livery title chosen per hexid.
extern std::map<std::uint32_t, std::string> hexidTitles;
// Callsigns of aircraft that left the simulator without a trace.
extern std::vector<std::string> ghostCallsigns;

}  // namespace zeb
