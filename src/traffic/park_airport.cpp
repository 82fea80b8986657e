/*
 * Defines the flag the header declares, false at program start.
 */
#include "traffic/park_airport.h"

namespace zeb {

std::atomic<bool> parkAirportLoaded{false};

}  // namespace zeb
