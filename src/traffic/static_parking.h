#pragma once
// The static parking of the park airport: the plan of which stands get a static parked aircraft
// now (static_plan.cpp), the adjustments every 20 minutes that keep, replace and remove statics
// (parking_adjustments.cpp), the creation of one static at a time and the limits on the number
// of parked aircraft (static_creation.cpp), and the week arithmetic each of them uses
// (static_week.cpp).
//
// Everything here belongs to the main loop thread; only staticParkingBusy (park_airport_choice.h)
// is read by other threads. "Now" is currentDaySlot (base/run_clock.h), refreshed once a second.
#include <cstdint>
#include <string>
#include <vector>

#include "airportdata/stand.h"
#include "base/util/clocks.h"

namespace zeb {

struct SimAc;

// One planned static parked aircraft.
struct StaticParkEntry {
    std::uint32_t standNumber = 0;
    // Half-hours before now at which the option was found holding the stand; the static's
    // parkSlot becomes now moved back by this.
    std::uint32_t halfHoursBack = 0;
    std::string airline;
    std::string type;
    std::string callsign1;  // arrival callsign
    std::string callsign2;  // departure callsign
    std::string registration;
    // The option still holds the stand in the half-hour after now, or it has no callsign2.
    bool staysNextSlot = false;
};

// A live parked aircraft that keeps its stand in an adjustment.
struct LiveStayer {
    std::string callsign;
    std::int32_t standId = 0;
    std::int32_t minutes = 0;  // whole minutes at the stand; 0 when the feed saw it there
};

// A static aircraft that keeps its stand for now.
struct KeptStatic {
    std::string callsign, callsign1, callsign2, registration, opr, type;
    DaySlot parkSlot;
    std::int32_t standId = 0;
    bool departsNow = false;
};

// A static aircraft to be removed.
struct StaticRemoval {
    std::string callsign;
    std::int32_t standId = 0;
};

// The plan, sorted by halfHoursBack descending once made: its end is created first.
extern std::vector<StaticParkEntry> staticPlan;
// The window reached by the last real and the last soft fit search (-1: none since the real one).
extern int realFitWindow;
extern int softFitWindow;
// The last soft search planned a stand (the window shows it).
extern bool softStaticsPlanned;
// Filled by the adjustments, kept until the next one (the initial planning empties them).
extern std::vector<LiveStayer> liveStayers;  // by minutes ascending
extern std::vector<KeptStatic> keptStatics;  // by age ascending
extern std::vector<StaticRemoval> staticRemovals;
// The last hexid given to a static: 1..9999, then 0 again.
extern int staticHexCounter;

// --- Week rules -----------------------------------------------------------------------------
// A week slot the planning can use: day 1..7 and slot 0..47. Otherwise logs one line naming the
// step that is skipped and returns false.
bool lf_isPlanningSlot(DaySlot t, const char* step);
// The plan's search time: t moved back by `back` half-hours through the week (the half-hours
// before 0 belong to the previous weekday, Sunday before Monday).
DaySlot lf_slotsBack(DaySlot t, std::uint32_t back);
// The option still holds its stand in the half-hour after t: bit t.slot + 1 of the option; at
// half-hour 47 an option of the stand (serial not 0) for the next weekday with the option's
// airline and type holding half-hour 0.
bool lf_holdsNextHalfHour(const Stand& stand, const ParkPosOption& option, DaySlot t);
// The adjustments' order of two park times: a is before b (Sunday is before Monday; otherwise
// by weekday, then half-hour).
bool lf_slotBefore(DaySlot a, DaySlot b);
// The age of a static's park time: half-hours from parkSlot forward to now through the week,
// 0..335.
std::int32_t lf_parkAge(DaySlot parkSlot, DaySlot now);
// An option of the stand (serial not 0) of this airline and type holds a half-hour from
// t.slot - window to t.slot, continuing on the previous weekday below half-hour 0.
bool lf_holdsWithin(const Stand& stand, const std::string& airline, const std::string& type, DaySlot t, int window);

// --- The plan ---------------------------------------------------------------------------------
// A new plan for the newly loaded park airport (after its park file was read).
void lf_initialStaticParking();
// A real planning pass, then a soft one when still short of wanted.
void lf_planRealThenSoft(DaySlot now, std::int64_t wanted, std::int64_t already);
// One planning pass of kind 1 (real options) or 0 (soft options).
void lf_planStatics(DaySlot now, std::int64_t wanted, std::int64_t already, int kind);
// Widens the window until the planned stands reach wanted; true when they did (the entries of
// that window still in out).
bool lf_fitSearch(DaySlot now, int kind, std::int64_t wanted, std::vector<StaticParkEntry>& out);
// One search of the stand list at one window.
void lf_searchStands(DaySlot now, int kind, std::uint32_t halfHoursBack, std::vector<StaticParkEntry>& out);
// Marks the reserved stand and the user's stand.
void lf_markReservedStands();
// The stand is planned and its neighbours next to a static.
void lf_markStandPlanned(Stand& stand);
// Logs the time line and returns now.
DaySlot lf_logDaySlot();
// Whether the static parking plan is empty.
bool gf_staticParkingPlanEmpty();

// --- Adjustments ------------------------------------------------------------------------------
// One complete adjustment of the parked aircraft to the current half-hour.
void gf_adjustParking();
// Builds liveStayers, removing the live parked aircraft that have stayed too long.
void lf_liveStayers();
// Keeps or removes one static (against the plan, its neighbours and its stand's schedule).
void lf_keepOrRemoveStatic(const SimAc& staticAc);
// A static against a plan entry that claims its stand or a neighbouring one.
void lf_resolveStaticConflict(const SimAc& staticAc, const StaticParkEntry& entry);
// Sets departsNow on the kept statics that leave within the current half-hour.
void lf_markDepartingStatics();

// --- Creation and limits ----------------------------------------------------------------------
// Creates at most one static from the last entry of the plan.
void lf_parkStatic();
// The callsign of the static made from the entry.
std::string lf_staticCallsign(const StaticParkEntry& entry);
// Keeps the parked aircraft within the wanted number; newParked is 1 when the caller is about to
// create a live aircraft at a stand, 0 when one has just parked.
void lf_checkMaxPark(std::uint8_t newParked);
// Removes the n live parked aircraft that have been at their stands longest.
void lf_removeLongestParkedLive(std::int64_t n);

}  // namespace zeb
