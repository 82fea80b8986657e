#pragma once
// The weekly stand use learned at the park airport (main loop thread, no lock): which aircraft
// stood at which stand during which half-hours of the week, seen (real options) or estimated
// when a track ended near the airport without a known stand (soft options). Short gaps between
// two sightings of one aircraft at one stand are filled in. Every recording counts one learned
// update, which makes the airport's learned file worth saving when the airport is left.
//
// Also the small option queries that the stand search and the parking adjustments ask.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "airportdata/stand.h"
#include "base/util/clocks.h"

namespace zeb {

struct LiveAc;

// The half-hour in which one aircraft's stand use was last recorded.
struct LearnedSlot {
    std::uint32_t hexid = 0;
    std::int32_t slot = 0;  // 0..47
};
// At most one entry per hexid; set after every recording that returned true.
extern std::vector<LearnedSlot> learnedSlots;

// Records that the aircraft is parked at the stand with that number now; true when something was
// recorded (and counted). track: the sighting continues an earlier one, whose skipped half-hours
// (up to five) are filled in; forget: the aircraft's sighting at the stand ends with this record.
// Options read from the park file itself are never changed. A day outside 1..7 or a slot outside
// 0..47 logs "lf_addRealParkPosOption: hh_now: {}, {}" highlighted and changes nothing.
bool lf_addRealParkPosOption(std::int32_t standNumber, const LiveAc& ac, bool track, DaySlot now, bool forget);
// The same for an estimated use; an empty registration is allowed, sightings are never erased.
bool lf_addSoftParkPosOption(std::int32_t standNumber, const LiveAc& ac, bool track, DaySlot now);
// Soft learning at the end of an aircraft's stay in the traffic (its takeoff roll, or its track
// ending while not parked): within 5 nm of the park airport, not airborne at 2500 ft above the
// ground or higher, without a stand, and not known at a stand now, the aircraft is given the
// stand it would have chosen.
void lf_learnSoftParkPos(const LiveAc& ac, bool notAirborne);

// Appends a new option of the aircraft for now's weekday holding only now's slot, and returns its
// serial: one above the stand's largest (1 for the first). Airline and type come from the
// registration's database record when it has one, else from the aircraft. A trailing "_" of the
// callsign is dropped. Throws std::out_of_range for a slot outside 0..47.
std::int32_t lf_addNewParkPosOption(Stand& stand, const LiveAc& ac, std::uint32_t real, DaySlot now,
                                    std::string_view callsign, const std::string& registration);
// Marks the gap-1 half-hours before now, earliest first, and then now, in the option with that
// serial of the stand with that number. The gap lies within now's day.
void lf_fillSlotsSameDay(DaySlot now, const LiveAc& ac, int gap, std::int32_t standNumber, std::int32_t serial);
// Marks the gap-1 half-hours before now, earliest first: those of the previous weekday in the
// option `serial` (skipped when it is 0) without touching callsigns, those of now's weekday
// (with switchAtMidnight) in the option newSerial with the aircraft's callsign. Now itself is
// not marked.
void lf_fillSlotsAcrossMidnight(DaySlot now, const LiveAc& ac, bool switchAtMidnight, std::int32_t newSerial, int gap,
                                std::int32_t standNumber, std::int32_t serial);

// The soft learning may record this hexid now: false when its learned slot lies 0, 1 or 2
// half-hours before now's (cyclically over 48) unless forced; otherwise its entry becomes now's
// slot (appended when absent) and the result is true.
bool lf_isLearnDue(DaySlot now, std::uint32_t hexid, bool force);
// One learned change of the stands: counted in learnedUpdates, the window's count repainted when
// it differs.
void lf_countLearnedUpdate();

// The slot moved back by n half-hours through the week (Sunday before Monday).
DaySlot gf_daySlotBefore(DaySlot t, int n);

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
