#pragma once
// Live aircraft update, systems and removal.
// (First version: only the removal of every live aircraft, which has nothing to remove yet.)

namespace zeb {

// Takes every live aircraft out of the simulator (on a lost RealTraffic link and at exit).
void gf_removeAllLiveAc();

}  // namespace zeb
