#include "traffic/aircraft_records.h"

namespace zeb {

std::vector<LiveAc> liveAcs;

}  // namespace zeb
