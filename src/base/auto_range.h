#pragma once
// The automatic lateral range: with AUTO_RANGE on, the radius of the traffic intake and of the
// simulator link's range scan follows the flight: 10 nm on the ground and close to the park
// airport, 40 nm in climb and descent, 100 nm in cruise.
#include <atomic>
#include <optional>

#include "base/util/geodesy.h"

namespace zeb {

// AUTO_RANGE is on and the range chosen is the 10 nm range near the park airport; the traffic
// reader then drops airborne aircraft more than 3000 ft above the park airport.
extern std::atomic<bool> autoRange10;

// The LATERAL_RANGE the user set, to return to when AUTO_RANGE is switched off; set by the
// start-up and when AUTO_RANGE is switched on. 40 until set.
extern std::atomic<int> manualLateralRange;

// The range in nautical miles for the situation: on the ground 10; airborne above
// aboveHeightFt 100, above airportHeightFt 40; lower down, with distNm to the first park airport
// (a negative distance: no park airport), 10 within 7 nm, round(d) + 3 up to 37 nm, else 40.
// An altitude equal to a threshold falls into the lower band.
int gf_autoRangeFor(bool onGround, double altitudeFt, double aboveHeightFt, double airportHeightFt, double distNm);

// The flight situation the automatic range is chosen from: the user aircraft (its on-ground
// state, altitude and position) and the first park airport of the list, if any.
struct AutoRangeSituation {
    bool onGround = true;
    double altitudeFt = 0;
    GeoPos user;
    std::optional<GeoPos> parkAirport;
};
// Gives the current situation; installed by the traffic manager, which keeps the user aircraft's
// copy and the park airport list (gf_installTrafficManagerCalls). Until then: on the ground.
extern AutoRangeSituation (*autoRangeSituation)();

// Chooses the range from the situation (autoRangeSituation),
// sets LATERAL_RANGE (not saved) with both derived ranges, rewrites its edit field when the
// value changed, and sets autoRange10. Start-up or main loop thread.
void gf_autoRange();

}  // namespace zeb
