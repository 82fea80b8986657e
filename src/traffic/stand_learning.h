#pragma once
// What the stand search and the parking adjustments ask of the weekly stand-use learning: small
// queries of one stand option and the text of a week slot.
#include <string>
#include <string_view>

#include "airportdata/stand.h"
#include "base/util/clocks.h"

namespace zeb {

// Whether any of the option's half-hour bits start, start-1, ..., max(start-offset, 0) is set. A
// bit above 47 logs "===> exception {} in testRange, start: {}, offset: {}" and gives false.
bool testRange(const ParkPosOption& option, int start, int offset);
// The option is a real, counted option of this aircraft: serial not 0, real, and either callsign
// equal to the aircraft's, or airline and type equal to its operator and type.
bool lf_isAircraftsOption(const ParkPosOption& option, std::string_view callsign, std::string_view opr,
                          std::string_view type);
// "day={} hh={}" with the weekday and the slot.
std::string lf_daySlotText(DaySlot slot);

}  // namespace zeb
