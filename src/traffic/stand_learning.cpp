#include "traffic/stand_learning.h"

#include <exception>

#include <fmt/format.h>

#include "base/log.h"

namespace zeb {

bool testRange(const ParkPosOption& option, int start, int offset) {
    try {
        const int last = std::max(start - offset, 0);
        for (int i = start; i >= last; --i)
            if (option.halfHours.test(static_cast<std::size_t>(i)))
                return true;
    } catch (const std::exception& e) {
        gf_log(fmt::format("===> exception {} in testRange, start: {}, offset: {}", e.what(), start, offset));
    }
    return false;
}

bool lf_isAircraftsOption(const ParkPosOption& option, std::string_view callsign, std::string_view opr,
                          std::string_view type) {
    if (option.serial == 0 || option.real != 1)
        return false;
    return option.callsign1 == callsign || option.callsign2 == callsign ||
           (option.airline == opr && option.type == type);
}

std::string lf_daySlotText(DaySlot slot) {
    return fmt::format("day={} hh={}", slot.day, slot.slot);
}

}  // namespace zeb
