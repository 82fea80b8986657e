/*
 * Holds the one stand list and runs the neighbour search over it.
 */
#include "airportdata/stand_list.h"

namespace zeb {

std::mutex standListMutex;
std::vector<Stand> standList;
std::uint64_t standListVersion = 0;

void lf_findNeighbourStands() {
    lf_findNeighbourStands(standList);
}

}  // namespace zeb
