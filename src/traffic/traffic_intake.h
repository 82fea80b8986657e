#pragma once
// The traffic manager's intake of the traffic records that the traffic reader queues: every
// record queued when the tick's intake begins, within a time budget per tick, each offered to
// the live aircraft with its hexid (thinned, then taken into its track) or made a new buffered
// aircraft. (The LiveAc steps are declared in aircraft_records.h.)
#include <chrono>
#include <cstdint>

#include "feed/traffic_record.h"

namespace zeb {

// Switches the intake on or off: sets acceptTrafficFlag under trafficQueueMutex.
void gf_acceptTraffic(bool accept);
// The time the intake may spend in one tick: 3 % of the 10 ms tick. A record costs about 1 us
// with 1,000 live aircraft and 5 us with 5,000, so the budget takes some 60 to 300 records a tick,
// ten times the busiest feeds (under a thousand a second); a burst beyond it waits in
// trafficQueue for the next tick.
inline constexpr std::chrono::microseconds intakeBudget{300};
// The clock the budget is measured with: the steady clock, unless a test set another.
extern std::chrono::steady_clock::time_point (*intakeClock)();

// Takes the records that were in trafficQueue when it began, front first, until they are done
// or intakeBudget is spent (the first one is always taken). Each record leaves the queue under
// trafficQueueMutex and is handled without it, so the reader never waits for the handling, and a
// failure costs that record only. Once a minute (every 6000 ticks) it logs the records the full
// queue dropped, when there were any. A standard exception is logged "lf_handleUdpMessages: ..."
// and thrown on.
void lf_handleUdpMessages();
// One record: to its aircraft, dropped as a copy of another, or a new aircraft.
void lf_handleTrafficRecord(TrafficRecord& record);
// An airborne report within 120 ft of the park airport's elevation is refused.
bool lf_altitudeAcceptable(double altitudeFt);
void lf_fillTypeAndCreate(TrafficRecord& record);
void lf_createLiveAc(TrafficRecord& record);

// The wanted number of parked aircraft at the park airport: the percentage in force
// (CUSTOM_PARKING_PERCENTAGE when 0 or more, else parking_percentage) of its stands, at least
// one at a very small airport, at most CUSTOM_MAX_PARK unless that is -1. Stores it in
// lastWantedStatics and, with the percentage it amounts to, in the window's park band.
std::int64_t lf_wantedStatics();
// The value lf_wantedStatics computed last (0 before).
extern std::int64_t lastWantedStatics;

}  // namespace zeb
