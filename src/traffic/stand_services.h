#pragma once
// What the live traffic asks of the stand search, the stand claims, the learning of stand use
// (traffic/stand_learning.h), the park airport (traffic/park_airport_choice.h), the conflicts
// with the user aircraft and the window services (traffic/window_services.h). In this first form
// no farther aircraft gives way.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/util/clocks.h"
#include "base/util/geodesy.h"
#include "traffic/park_airport_choice.h"
#include "traffic/stand_learning.h"
#include "traffic/static_parking.h"  // lf_checkMaxPark
#include "traffic/window_services.h"

namespace zeb {

struct LiveAc;

}  // namespace zeb

namespace zeb {

// The clock of parking times, system clock in 100 ns units; tests replace it.
extern std::int64_t (*parkedClock)();
// The week slot of now; tests replace it.
extern DaySlot (*daySlotClock)();

}  // namespace zeb
