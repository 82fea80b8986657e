#pragma once
// The arithmetic of the ground legs: the local plane of a ground curve and the turn rate fitted
// to the time a leg allows. The ground legs themselves are LiveAc members (aircraft_records.h).
#include <cstdint>

namespace zeb {

// A point of a ground curve's local plane, metres north and east of its origin.
struct GroundPoint {
    double north = 0;
    double east = 0;
};

// The point lat, lon in the local plane around refLat, refLon: the east offset uses the
// longitude difference wrapped into (-180, 180], so a curve across the 180th meridian stays short.
GroundPoint gf_localPoint(double refLat, double refLon, double lat, double lon);

// The turn rate (radians per tick) of a ground leg of n ticks and d nm (d > 0) that turns g
// degrees (g != 0), from the standard rate: a gentle turn is spread over the leg, a sharp one is
// made faster so that it fits.
double gf_fittedTurnRate(double turnRate, double g, std::int32_t n, double d);

}  // namespace zeb
