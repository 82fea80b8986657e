#include "traffic/stand_services.h"

#include <chrono>
#include <mutex>

#include "airportdata/stand_list.h"

namespace zeb {

std::vector<LearnedSlot> learnedSlots;
std::string activeReservedStand;

namespace {
std::int64_t lf_systemClock100ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() /
           100;
}
}  // namespace

std::int64_t (*parkedClock)() = lf_systemClock100ns;
DaySlot (*daySlotClock)() = gf_daySlotNow;

bool lf_addRealParkPosOption(std::int32_t, const LiveAc&, bool, DaySlot, bool) {
    return false;
}

void lf_checkMaxPark(std::int32_t) {}

std::string gf_standName(std::int32_t standNumber) {
    if (standNumber <= 0)
        return "";
    std::lock_guard lock(standListMutex);
    for (const Stand& s : standList)
        if (s.number == static_cast<std::uint32_t>(standNumber))
            return s.id;
    return "";
}

bool lf_isLearnDue(DaySlot now, std::uint32_t hexid, bool force) {
    for (LearnedSlot& pair : learnedSlots) {
        if (pair.hexid != hexid)
            continue;
        if (!force && (now.slot - pair.slot + 48) % 48 <= 2)
            return false;
        pair.slot = now.slot;
        return true;
    }
    learnedSlots.push_back({hexid, now.slot});
    return true;
}

}  // namespace zeb
