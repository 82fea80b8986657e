#pragma once
// Spherical geometry of the program: the earth is a sphere on which one nautical mile is one
// minute of arc. Positions in degrees (north and east positive), bearings and angles in radians.
#include <string>

namespace zeb {

struct GeoPos {
    double lat = 0.0;
    double lon = 0.0;
};

inline constexpr double degToRad = 0.017453292519943295;
inline constexpr double radToDeg = 57.29577951308232;
inline constexpr double earthDiameterNm = 6875.493541569878;  // 2R
inline constexpr double radiansPerFoot = 4.787404208238998e-8;
inline constexpr double feetPerNm = 6076.11549;
inline constexpr double metresPerNm = 1852.0;
inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 6.283185307179586;

// Great-circle distance in nautical miles (haversine); antipodal points give 10800.
double gf_distanceNm(const GeoPos& a, const GeoPos& b);
// Initial true bearing from one position towards another, in [0, 2 pi).
double gf_initialBearing(const GeoPos& from, const GeoPos& to);
// The position reached from start along the great circle with that initial bearing (radians)
// after that distance in feet; longitude in (-180, 180].
GeoPos gf_destinationPoint(const GeoPos& start, double bearing, double distanceFeet);
// b - a moved into [-pi, pi] by at most one turn (an exact half turn keeps the sign of b - a).
double gf_angleDiff(double a, double b);
// "lat,lon" with six decimals each.
std::string gf_posText(const GeoPos& p);

}  // namespace zeb
