/*
 * Defines the two replaceable clock pointers, preset to the system clock in 100 ns units and to
 * gf_daySlotNow.
 */
#include "traffic/stand_services.h"

#include <chrono>

namespace zeb {

namespace {
std::int64_t lf_systemClock100ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() /
           100;
}
}  // namespace

std::int64_t (*parkedClock)() = lf_systemClock100ns;
DaySlot (*daySlotClock)() = gf_daySlotNow;

}  // namespace zeb
