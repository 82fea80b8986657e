#pragma once
// Searches of the park airport's stand list (airportdata/stand_list.h): by name, for the user
// aircraft's stand, for the stand a ground aircraft is at or rolling into, and for the stand that
// suits an aircraft best at a half-hour of the week. Every search walks the list in its order;
// distances are great-circle distances in nautical miles.
//
// gf_findStandNear runs on the simulator link thread and the main loop thread and takes
// standListMutex; everything else runs on the main loop thread (the only one that changes stand
// flags and radii) and returns stands of the list as it is, valid until the list is changed.
#include <string>
#include <string_view>

#include "airportdata/stand_list.h"
#include "base/util/clocks.h"
#include "base/util/geodesy.h"

namespace zeb {

struct LiveAc;

// The first stand whose id equals the name, or null.
Stand* lf_findStandByName(std::string_view name);

// The id of the stand nearest to the position within 55 m (the first of equally near ones), or
// "" when the user aircraft is not on the ground or the list is empty. The last position and its
// result are kept and answer the same position again until the stand list is cleared or refilled.
std::string gf_findStandNear(const GeoPos& pos);

// The free stand that the ground aircraft at pos stands at or rolls into, within searchNm; with
// useOptions also a fitting stand within 85 m that one of the aircraft's real options names. A
// stand too small by more than 1.8 m is taken only within 20 m, and then learns the aircraft's
// half span minus 1 m as its radius. Helicopters take only heli stands, other aircraft none.
Stand* lf_findArrivalStand(const GeoPos& pos, const LiveAc& ac, double searchNm, bool useOptions);

// The stand that suits the aircraft best at the week slot: by kind of aircraft, size and the
// aircraft's options, among the stands not in use then. With tryNextHalfHour set and at most
// 10 stands, an empty choice is tried once more at the next half-hour.
Stand* lf_chooseStand(DaySlot time, const LiveAc& ac, bool tryNextHalfHour);

// The stand choice asks the stands' options by walking them instead of through their index
// (false; a check of the index).
extern bool standChoiceWalks;

// The fit score of a stand for a half span (both in nautical miles): the radius minus the half
// span in steps of 14 m (half spans up to 17.8 m) or 21 m, rounded half away from zero.
std::uint32_t lf_fitScore(double halfSpanNm, double radiusNm);

}  // namespace zeb
