#pragma once
// What the live traffic asks of the stand search, the stand claims, the learning of stand use,
// the conflicts with the user aircraft and the window services. In this first form nothing is learned and no farther
// aircraft gives way; the stand names come from the stand list.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/util/clocks.h"
#include "base/util/geodesy.h"
#include "traffic/window_services.h"

namespace zeb {

struct LiveAc;

// A learned half-hour slot of one hexid.
struct LearnedSlot {
    std::uint32_t hexid = 0;
    std::int32_t slot = 0;  // 0..47
};
// The slots of the aircraft whose stand use was learned recently (main loop thread).
extern std::vector<LearnedSlot> learnedSlots;
// The stand id reserved for the user aircraft at the current park airport, "" when none
// (main loop thread).
extern std::string activeReservedStand;

// Records the aircraft's use of the stand; true when it was recorded. (Nothing is learned yet.)
bool lf_addRealParkPosOption(std::int32_t standNumber, const LiveAc& ac, bool track, DaySlot now, bool forget);
// Keeps the parked aircraft within the park limits. (No limit is kept yet.)
void lf_checkMaxPark(std::int32_t added);
// The stand id of the stand with that number, "" for 0 or an unknown number.
std::string gf_standName(std::int32_t standNumber);
// The soft learning may record this hexid now: false within 1.5 hours of its last record unless
// forced.
bool lf_isLearnDue(DaySlot now, std::uint32_t hexid, bool force);

}  // namespace zeb

namespace zeb {

// The clock of parking times, system clock in 100 ns units; tests replace it.
extern std::int64_t (*parkedClock)();
// The week slot of now; tests replace it.
extern DaySlot (*daySlotClock)();

}  // namespace zeb
