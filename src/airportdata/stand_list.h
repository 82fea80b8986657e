#pragma once
// The stand list: the stands of the current park airport, in one shared sequence.
//
// It belongs to the main loop thread, which fills it when a park airport is loaded and empties
// it when the airport is left; both hold standListMutex, because the simulator link looks up the
// user's stand in it from its own thread (and holds the mutex for that). Stands grow and move in
// the sequence, so other records name a stand by id or number, never by address.
#include <cstdint>
#include <mutex>
#include <vector>

#include "airportdata/stand.h"

namespace zeb {

extern std::mutex standListMutex;
extern std::vector<Stand> standList;
// Counts every clearing and refilling of the stand list (under standListMutex), so that what was
// looked up in an earlier list is not taken for this one.
extern std::uint64_t standListVersion;

// lf_findNeighbourStands over the stand list.
void lf_findNeighbourStands();

}  // namespace zeb
