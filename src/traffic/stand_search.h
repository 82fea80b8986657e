#pragma once
// Searches of the park airport's stand list (airportdata/stand_list.h).
// Placeholder: only the user's stand is searched until the stand search and choice are built.
#include <string>

#include "airportdata/stand_list.h"
#include "base/util/geodesy.h"

namespace zeb {

// The id of the stand nearest to the position within 55 m, or "" when the user aircraft is not on
// the ground or the list is empty. The last position and its result are kept and reused.
std::string gf_findStandNear(const GeoPos& pos);

}  // namespace zeb
