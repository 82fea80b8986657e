/*
 * Checks the geodesy functions on a sphere where one degree of arc is 60 nautical miles, which
 * makes the expected values easy to work out by hand. Positions are latitude and longitude in
 * degrees, bearings and angle differences are in radians, and gf_destinationPoint takes its
 * distance in feet.
 */
#include "base/util/geodesy.h"

#include <cmath>

#include <gtest/gtest.h>

using zeb::GeoPos;
using zeb::pi;

TEST(GeodesyTest, Distances) {
    EXPECT_NEAR(zeb::gf_distanceNm({0, 0}, {1, 0}), 60.0, 1e-9);
    EXPECT_NEAR(zeb::gf_distanceNm({0, 0}, {0, 1}), 60.0, 1e-9);
    EXPECT_EQ(zeb::gf_distanceNm({52.3, 4.76}, {52.3, 4.76}), 0.0);
    EXPECT_NEAR(zeb::gf_distanceNm({52.3, 4.76}, {40.6, -73.8}), zeb::gf_distanceNm({40.6, -73.8}, {52.3, 4.76}), 1e-9);
    // Antipodal points: half the circumference, never NaN.
    // (-87.5, -180) and (87.5, 0) make the haversine term round to just above 1.
    const GeoPos antipodes[][2] = {
        {{0, 0}, {0, 180}}, {{90, 0}, {-90, 0}}, {{-87.5, -180}, {87.5, 0}}, {{10, 20}, {-10, -160}}};
    // Half the circumference is 180 degrees times 60, or 10800. The tolerance is wider here
    // because the inverse sine is steep near 1 and magnifies rounding.
    for (const auto& p : antipodes) {
        const double d = zeb::gf_distanceNm(p[0], p[1]);
        EXPECT_FALSE(std::isnan(d));
        EXPECT_NEAR(d, 10800.0, 1e-3);
    }
}

TEST(GeodesyTest, Bearings) {
    EXPECT_NEAR(zeb::gf_initialBearing({0, 0}, {1, 0}), 0.0, 1e-12);
    EXPECT_NEAR(zeb::gf_initialBearing({0, 0}, {0, 1}), pi / 2, 1e-12);
    // West is 3 * pi / 2 and not -pi / 2: bearings are not negative.
    EXPECT_NEAR(zeb::gf_initialBearing({0, 0}, {0, -1}), 3 * pi / 2, 1e-12);
    EXPECT_NEAR(zeb::gf_initialBearing({0, 0}, {-1, 0}), pi, 1e-12);
    // Identical points have no direction; the result is exactly 0.
    EXPECT_EQ(zeb::gf_initialBearing({52.3, 4.76}, {52.3, 4.76}), 0.0);
}

TEST(GeodesyTest, DestinationPoints) {
    const double sixtyNmFeet = 60 * zeb::feetPerNm;
    GeoPos p = zeb::gf_destinationPoint({0, 0}, pi / 2, sixtyNmFeet);
    EXPECT_NEAR(p.lat, 0.0, 1e-12);
    EXPECT_NEAR(p.lon, 1.0, 1e-12);
    // 179.5 plus 1 degree is 180.5, which wraps to -179.5.
    p = zeb::gf_destinationPoint({0, 179.5}, pi / 2, sixtyNmFeet);
    EXPECT_NEAR(p.lon, -179.5, 1e-9);
    // Even with no movement -180 comes back as 180, so the date line has one spelling.
    p = zeb::gf_destinationPoint({0, -180}, 0, 0);
    EXPECT_EQ(p.lon, 180.0);
    // There and back: distance and bearing agree with the destination.
    const GeoPos start{52.3, 4.76};
    const GeoPos end = zeb::gf_destinationPoint(start, 1.0, 25 * zeb::feetPerNm);
    EXPECT_NEAR(zeb::gf_distanceNm(start, end), 25.0, 1e-6);
    EXPECT_NEAR(zeb::gf_initialBearing(start, end), 1.0, 1e-9);
}

TEST(GeodesyTest, AngleDifferences) {
    // The result is the second angle minus the first, taken the short way round: from 0.1 back
    // across zero to twoPi - 0.1 is -0.2. At exactly half a turn the sign of the plain difference
    // stays.
    EXPECT_NEAR(zeb::gf_angleDiff(0.1, zeb::twoPi - 0.1), -0.2, 1e-12);
    EXPECT_NEAR(zeb::gf_angleDiff(zeb::twoPi - 0.1, 0.1), 0.2, 1e-12);
    EXPECT_EQ(zeb::gf_angleDiff(1.5, 1.5), 0.0);
    EXPECT_EQ(zeb::gf_angleDiff(0, pi), pi);
    EXPECT_EQ(zeb::gf_angleDiff(pi, 0), -pi);
    EXPECT_EQ(zeb::gf_angleDiff(std::nan(""), 1.0), 0.0);
}

TEST(GeodesyTest, PositionText) {
    EXPECT_EQ(zeb::gf_posText({52.3, 4.76}), "52.300000,4.760000");
    EXPECT_EQ(zeb::gf_posText({-33.5, -0.25}), "-33.500000,-0.250000");
}
