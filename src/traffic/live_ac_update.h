#pragma once
// Live aircraft update, systems and removal, as far as the shell calls them.
// (First version: the operations work on the live aircraft list as it stands; the checks that
// need the traffic manager's motion and stand data find nothing to do.)
#include <cstdint>
#include <string>

#include "base/util/clocks.h"
#include "traffic/aircraft_records.h"

namespace zeb {

// Takes every live aircraft out of the simulator (on a lost RealTraffic link and at exit): those
// in the simulator leave with removeFromSim, queued ones whose creation cannot be cancelled get
// their removal flag.
void gf_removeAllLiveAc();

// Drops the queued creation requests of that callsign and their live aircraft; false when
// nothing was queued. (First version: nothing is ever queued, false.)
bool gf_cancelQueuedLiveAc(const std::string& callsign);

// MAX_LIVE's value in force (-1: no limit): removes the farthest live aircraft in the simulator
// until at most that many are left. (First version: the last ones of the list leave.)
void gf_applyMaxLive();

// User on the ground: removes live and static aircraft too close to it. (First version: none.)
void gf_checkUserCollisionGnd();
// A moving live ground aircraft removes the first parked static too close to it. (First
// version: none.)
void gf_checkStaticCollision(LiveAc liveAc);
// A live aircraft on the ground removes the static aircraft with its callsign plus '*' or its
// registration.
void gf_removeStaticTwin(const LiveAc& liveAc);
// Stores the coupled callsigns of the stand option that matches the aircraft around this time.
// (First version: no stand options are known yet.)
void lf_searchForCoupledCsAroundThisTime(DaySlot slot, LiveAc& liveAc);
// Shows the object id of the live aircraft with the callsign typed into CALLSIGN_2_OBJECTID.
void gf_findCallsignObjectId();
// Writes Callsign2ObjectId.txt. (First version: logs that it would.)
void gf_writeCallsignObjectIds();

}  // namespace zeb
