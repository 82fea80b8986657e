/*
 * Works on a spherical earth: degrees are turned into radians on entry and back on exit, and
 * distances go through the arc at the earth's centre. The functions share no state and depend only
 * on their arguments and the constants of the header.
 */
#include "base/util/geodesy.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace zeb {

double gf_distanceNm(const GeoPos& a, const GeoPos& b) {
    const double phi1 = a.lat * degToRad, phi2 = b.lat * degToRad;
    const double lambda1 = a.lon * degToRad, lambda2 = b.lon * degToRad;
    const double s1 = std::sin((phi1 - phi2) * 0.5);
    const double s2 = std::sin((lambda1 - lambda2) * 0.5);
    double h = std::cos(phi2) * std::cos(phi1) * s2 * s2 + s1 * s1;
    // Rounding can push h a hair outside [0, 1] (antipodal points), where asin(sqrt(h)) is NaN.
    h = std::clamp(h, 0.0, 1.0);
    // h is the squared sine of half the central angle, so asin gives half the angle and the
    // diameter, not the radius, scales it: h = 1 gives pi/2 * 6875.49 = 10800.
    return std::asin(std::sqrt(h)) * earthDiameterNm;
}

double gf_initialBearing(const GeoPos& from, const GeoPos& to) {
    const double phi1 = from.lat * degToRad, phi2 = to.lat * degToRad;
    const double dLambda = to.lon * degToRad - from.lon * degToRad;
    double theta = std::atan2(std::sin(dLambda) * std::cos(phi2),
                              std::sin(phi2) * std::cos(phi1) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    // atan2 gives -pi to pi, so westward bearings come out negative: due west, -pi/2, becomes 3
    // pi/2.
    if (theta < 0)
        theta += twoPi;
    return theta;
}

GeoPos gf_destinationPoint(const GeoPos& start, double bearing, double distanceFeet) {
    const double delta = distanceFeet * radiansPerFoot;
    const double phi1 = start.lat * degToRad, lambda1 = start.lon * degToRad;
    const double phi2 =
        std::asin(std::cos(bearing) * (std::cos(phi1) * std::sin(delta)) + std::sin(phi1) * std::cos(delta));
    const double dLambda = std::atan2(std::sin(bearing) * std::sin(delta) * std::cos(phi1),
                                      std::cos(delta) - std::sin(phi2) * std::sin(phi1));
    // fmod keeps the sign of its first operand, so crossing the date line eastward overshoots: 170
    // + 20 degrees gives 180 - (-10) = 190, which the check below turns into -170.
    double lambda2 = pi - std::fmod(pi - lambda1 - dLambda, twoPi);
    if (lambda2 < -pi)
        lambda2 += twoPi;
    else if (lambda2 > pi)
        lambda2 -= twoPi;
    return {phi2 * radToDeg, lambda2 * radToDeg};
}

double gf_angleDiff(double a, double b) {
    if (b > a) {
        const double d = b - a;
        return d > pi ? d - twoPi : d;
    }
    // Swapping the operands and negating makes the result antisymmetric: 0 to pi gives pi, pi to 0
    // gives -pi.
    if (a > b)
        return -gf_angleDiff(b, a);
    return 0.0;
}

std::string gf_posText(const GeoPos& p) {
    return fmt::format("{:.6f},{:.6f}", p.lat, p.lon);
}

}  // namespace zeb
