#include "traffic/park_airport_choice.h"

namespace zeb {

std::atomic<bool> parkAirportLoaded{false};
std::atomic<bool> staticParkingBusy{false};
Airport parkAirport;

}  // namespace zeb
