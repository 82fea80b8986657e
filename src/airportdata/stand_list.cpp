#include "airportdata/stand_list.h"

namespace zeb {

std::mutex standListMutex;
std::vector<Stand> standList;

void lf_findNeighbourStands() {
    lf_findNeighbourStands(standList);
}

}  // namespace zeb
