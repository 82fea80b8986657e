#pragma once
// The static parking of the park airport, as far as the shell calls it.
// (First version: the operations work on the static aircraft list as it stands; no parking is
// computed yet.)

namespace zeb {

// The periodic renewal of the static parking. (First version: nothing to renew.)
void gf_adjustParking();
// Computes the static parking plan of the newly loaded park airport. (First version: no plan.)
void lf_initialStaticParking();
// Whether the static parking plan is empty. (First version: always.)
bool gf_staticParkingPlanEmpty();

}  // namespace zeb
