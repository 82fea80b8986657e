#include "traffic/park_airport_choice.h"

namespace zeb {

std::atomic<bool> staticParkingBusy{false};

}  // namespace zeb
