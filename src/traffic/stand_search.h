#pragma once
// Searches of the park airport's stand list.
// Placeholder: only the user's stand is searched, in a list reduced to stand names and positions,
// until the stand list and its searches are built.
#include <mutex>
#include <string>
#include <vector>

#include "base/util/geodesy.h"

namespace zeb {

// Guards the stand list: the simulator link looks up the user's stand from its own thread.
extern std::mutex standListMutex;

// The stands of the park airport as far as the user's stand needs them (under standListMutex).
struct StandPosition {
    std::string id;
    GeoPos pos;
};
extern std::vector<StandPosition> standPositions;

// The id of the stand nearest to the position within 55 m, or "" when the user aircraft is not on
// the ground or the list is empty. The last position and its result are kept and reused.
std::string gf_findStandNear(const GeoPos& pos);

}  // namespace zeb
