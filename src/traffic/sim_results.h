#pragma once
// The simulator's answers to the traffic manager, handled at the start of every tick: created,
// removed and refused objects, ground data and static CG values, and the 200 ticks in which a
// new object is configured before it is driven. (The LiveAc steps are declared in
// aircraft_records.h.)
#include "simlink/sim_queues.h"
#include "traffic/aircraft_records.h"

namespace zeb {

// Takes the queued results out of simResults under simResultsMutex and handles each on its own
// (a failure is logged "gf_SimCommands: ..." and costs that result only), then runs the
// post-creation wait list. The simulator's 20th refused livery (error 81) is thrown on after
// the batch, so that it ends the traffic run.
void gf_SimCommands();
void lf_handleSimResult(const SimResult& result);
// One tick of one wait-list entry; sets finished when an entry ended.
void lf_postCreationStep(SimResult& entry, bool& finished);
bool lf_staticParked(SimResult& entry, SimAc& staticAc, bool& finished);
// The simulator removed the object: a respawning aircraft is buffered again, any other record
// is erased (its flight plan deleted).
void lf_objectRemoved(std::uint32_t objectId);

}  // namespace zeb
