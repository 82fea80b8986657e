#pragma once
// Stand arrival and stand claims, and the conflicts of AI aircraft with the user aircraft and
// with the static parked aircraft.
//
// A live aircraft whose taxi track ends near a stand enters it (LiveAc::enterStand), parks there
// (LiveAc::arriveAtStand) and claims it: statics on the stand make way, aircraft on neighbouring
// stands that its wings could touch leave, and among live aircraft the callsigns and ghost marks
// decide who keeps the stand. The LiveAc members are declared in aircraft_records.h. Neighbours
// are compared by 1.1 x the sum of the two types' half wing spans of the model database.
//
// Everything here runs on the main loop thread, the only one that changes the stand list or the
// flags of its stands; the list's structure is not changed here.
#include <cstdint>
#include <string>

#include "airportdata/stand.h"
#include "traffic/aircraft_records.h"

namespace zeb {

// The callsign without its last character; "" for "".
std::string gf_callsignStem(const std::string& callsign);

// The stand of the stand list with that number, or null (0 is no stand).
Stand* gf_standByNumber(std::int32_t standNumber);
// The stand is the park airport's reserved stand or the one the user aircraft stands on.
bool gf_isUserOrReservedStand(const Stand& stand);

// A live aircraft created at a stand claims it: false when a live holder or a neighbour keeps it
// (the new aircraft is then dropped by the caller). Else the holders it beats and the statics on
// the stand and within reach on its neighbours leave, and the aircraft is parked at the stand
// with one report there.
bool gf_claimStandAtSpawn(LiveAc& newAc, Stand& stand);

// User on the ground: removes the first live aircraft on the ground too close to it, else (once
// per user position) the first static too close to it.
void gf_checkUserCollisionGnd();
// A moving live ground aircraft removes the first static too close to it.
void gf_checkStaticCollision(const LiveAc& liveAc);
// A live aircraft on the ground removes the first static with its callsign plus '*' or its
// registration.
void gf_removeStaticTwin(const LiveAc& liveAc);
// Removes the static, else the parked live aircraft, on the park airport's reserved stand.
void gf_clearReservedStand();
// Removes every static parked aircraft: those in the simulator leave, queued ones are withdrawn or
// removed as soon as they exist.
void gf_removeAllStatics();

}  // namespace zeb
