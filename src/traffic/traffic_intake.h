#pragma once
// The traffic manager's intake of the traffic records that the traffic reader queues: at most
// two per tick, each offered to the live aircraft with its hexid (thinned, then taken into its
// track) or made a new buffered aircraft. (The LiveAc steps are declared in aircraft_records.h.)
#include <cstdint>

#include "feed/traffic_record.h"

namespace zeb {

// Switches the intake on or off: sets acceptTrafficFlag under trafficQueueMutex.
void gf_acceptTraffic(bool accept);
// Takes at most two records from trafficQueue; each leaves the queue before it is handled, so a
// failure costs that record only. A standard exception is logged "lf_handleUdpMessages: ..."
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
