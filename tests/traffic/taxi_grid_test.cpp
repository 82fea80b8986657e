// The grid of the holding check at the end of a taxi track: inside a pass of the tick's loop it
// gives the same answer as the look through every record, for dense clusters, the poles, the
// 180th meridian, mixed states, positions that are no number, and records that move, change state
// or are added during the pass; and through the real tick, an aircraft that an earlier one left
// for the ground's end in the same tick holds as before.
#include "traffic/taxi_grid.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "traffic/motion_test_support.h"

namespace dvtn_test {
namespace {

using namespace zeb;

constexpr double kB738HalfSpanNm = 0.0097;  // about 18 m
constexpr double kA380HalfSpanNm = 0.043;   // about 80 m

struct Layout {
    const char* name;
    GeoPos centre;
    double spreadFeet;    // the records lie within this distance of the centre
    double widestHalfNm;  // half the spans a B738's, the others drawn from [0, widest]; 0: all a B738's
    double taxiShare;     // of the records taxiing
    bool oddPositions;    // some records have no number or a latitude beyond a pole
    bool widerAdded;      // an aircraft wider than every other is added during the pass
};

// A record somewhere in the layout, its states drawn at random.
LiveAc lf_randomRecord(const Layout& l, std::mt19937& rng, std::uint32_t id) {
    std::uniform_real_distribution<double> unit(0, 1);
    AcProfile p;
    p.callsign = "GRD" + std::to_string(id);
    p.hexid = 40000 + id;
    p.halfSpan = l.widestHalfNm == 0 || unit(rng) < 0.5 ? kB738HalfSpanNm : unit(rng) * l.widestHalfNm;
    PosReport r;
    r.lat = l.centre.lat;
    r.lon = l.centre.lon;
    LiveAc a(r, std::move(p), 0);
    const GeoPos at = gf_destinationPoint(l.centre, unit(rng) * twoPi, unit(rng) * l.spreadFeet);
    a.lat = at.lat;
    a.lon = at.lon;
    const double s = unit(rng);
    a.simState = s < 0.7   ? SimState::InSim
                 : s < 0.8 ? SimState::Buffered
                 : s < 0.9 ? SimState::Removing
                           : SimState::CreateQueued;
    const double m = unit(rng);
    a.motionState = m < l.taxiShare ? MotionState::Taxi : m < 0.8 ? MotionState::Parked : MotionState::PushedBack;
    a.onGround = unit(rng) < 0.9;
    a.objectId = a.simState == SimState::InSim || unit(rng) < 0.5 ? 100 + id : 0;
    if (l.oddPositions && unit(rng) < 0.05)
        (unit(rng) < 0.5 ? a.lat : a.lon) = unit(rng) < 0.5 ? std::numeric_limits<double>::quiet_NaN() : 95.0;
    return a;
}

class TrafficHoldGridTest : public MotionTest {};

TEST_F(TrafficHoldGridTest, TheGridAnswersAsTheWalkThroughEveryRecordInRandomLayouts) {
    const Layout layouts[] = {
        {"a dense cluster a few metres apart", {50.0, 8.0}, 100, kB738HalfSpanNm, 0.02, false, false},
        {"an airport of mixed sizes", {50.0, 8.0}, 3000, kA380HalfSpanNm, 0.6, false, false},
        {"a sparse field", {-33.9, 151.2}, 3000, kB738HalfSpanNm, 0.6, false, false},
        {"at the north pole", {90.0, 0.0}, 2500, kB738HalfSpanNm, 0.6, false, false},
        {"a field of one type", {47.0, -122.0}, 1500, 0.0, 0.6, false, false},
        {"beside the south pole", {-89.9995, 120.0}, 1000, kB738HalfSpanNm, 0.6, false, false},
        {"across the 180th meridian", {10.0, 180.0}, 1000, kB738HalfSpanNm, 0.6, false, false},
        {"with positions that are no number or beyond a pole", {50.0, 8.0}, 1000, kB738HalfSpanNm, 0.6, true, false},
        {"with a wider aircraft added during the pass", {50.0, 8.0}, 1000, kB738HalfSpanNm, 0.6, false, true},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0, 1);
        int answers[2] = {0, 0}, gridChecks = 0, checks = 0;
        for (int round = 0; round < 20; ++round) {
            liveAcs.clear();
            std::uint32_t id = 0;
            for (; id < 150; ++id)
                liveAcs.push_back(lf_randomRecord(l, rng, id));
            const TaxiGridPass pass;
            for (std::size_t i = 0; i < liveAcs.size() && i < 150; ++i) {
                // The record's own turn: a small move or a jump, a state that changes, an aircraft added.
                LiveAc& a = liveAcs[i];
                const double turn = unit(rng);
                if (turn < 0.5) {
                    const GeoPos to = gf_destinationPoint(a.pose(), unit(rng) * twoPi, unit(rng) * 8);
                    a.lat = to.lat, a.lon = to.lon;
                } else if (turn < 0.55) {
                    const LiveAc other = lf_randomRecord(l, rng, id);
                    a.lat = other.lat, a.lon = other.lon;
                } else if (turn < 0.65) {
                    a.motionState = a.motionState == MotionState::Taxi ? MotionState::Parked : MotionState::Taxi;
                } else if (turn < 0.7) {
                    LiveAc added = lf_randomRecord(l, rng, id++);
                    if (l.widerAdded)
                        added.halfSpan = kA380HalfSpanNm;
                    liveAcs.push_back(std::move(added));
                }
                if (unit(rng) < 0.6) {
                    const LiveAc& holder = liveAcs[i];
                    gridChecks += gf_taxiGridFor(holder) ? 1 : 0;
                    const bool byGrid = gf_taxiingInTheWay(holder);
                    ASSERT_EQ(byGrid, gf_taxiingInTheWayByWalk(holder)) << "round " << round << ", record " << i;
                    ++answers[byGrid ? 1 : 0];
                    ++checks;
                }
            }
        }
        // Both answers came up, and the grid answered most checks (the first ones of a pass walk).
        EXPECT_GE(answers[0], 50);
        EXPECT_GE(answers[1], 50);
        EXPECT_GE(gridChecks, l.oddPositions || l.widerAdded ? checks / 10 : checks * 2 / 3);
    }
}

// At the edge of reach: a taxiing aircraft placed in the grid moves a little in its turn (less
// than the grid takes as a move, or a few metres more), toward a holding aircraft after it in
// the loop, and then stands just within its reach. On the equator at multiples of 90 degrees of longitude, moving
// north, south, east or west is moving along one axis of the earth-centred vector, where such a
// move and the reach add up in one coordinate.
TEST_F(TrafficHoldGridTest, AnAircraftThatMovedInItsTurnIsFoundAtTheEdgeOfReach) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    const double reachFeet = 2 * kB738HalfSpanNm * kTaxiReachFactor * feetPerNm;
    for (int trial = 0; trial < 4000; ++trial) {
        liveAcs.clear();
        const GeoPos start{unit(rng) * 1e-3, (trial % 4) * 90.0 - 180 + unit(rng) * 1e-3};
        const double bearing = (trial / 4 % 4) * pi / 2;
        aircraft({rep(-60, 0, 0, 10, 0)}, catLarge, 30001);  // for the first checks, which walk
        aircraft({rep(start.lat, start.lon, 0, 10, 0)}, catLarge, 30002);
        aircraft({rep(60, 0, 0, 10, 0)}, catLarge, 30003);
        const TaxiGridPass pass;
        for (int check = 0; check < 5; ++check)  // four walks, and the fifth check builds the grid
            gf_taxiingInTheWay(liveAcs[0]);
        ASSERT_NE(gf_taxiGridFor(liveAcs[0]), nullptr);
        const double moveFeet = trial / 16 % 2 == 0 ? 7 + unit(rng) * 0.8 : 10 + unit(rng) * 20;
        const GeoPos moved = gf_destinationPoint(start, bearing, moveFeet);
        liveAcs[1].lat = moved.lat, liveAcs[1].lon = moved.lon;
        const GeoPos at = gf_destinationPoint(moved, bearing, reachFeet * (1 - 1e-6));
        liveAcs[2].lat = at.lat, liveAcs[2].lon = at.lon;
        ASSERT_TRUE(gf_taxiingInTheWayByWalk(liveAcs[2]));
        ASSERT_NE(gf_taxiGridFor(liveAcs[2]), nullptr) << "trial " << trial;
        ASSERT_TRUE(gf_taxiingInTheWay(liveAcs[2])) << "trial " << trial << " at " << gf_posText(at);
    }
}

TEST_F(TrafficHoldGridTest, OutsideAPassOrOutOfTheLoopsOrderEveryRecordIsRead) {
    for (std::uint32_t i = 0; i < 4; ++i)  // 700 m apart: each walk reads the whole list
        aircraft({rep(50, 8 + i * 1e-2, 0, 10, 0)}, catLarge, 30001 + i);
    EXPECT_EQ(gf_taxiGridFor(liveAcs[2]), nullptr);  // no pass
    const TaxiGridPass pass;
    for (int walk = 0; walk < 4; ++walk) {  // until the walks have read the list four times over
        EXPECT_EQ(gf_taxiGridFor(liveAcs[1]), nullptr) << walk;
        EXPECT_FALSE(gf_taxiingInTheWay(liveAcs[1]));
    }
    EXPECT_NE(gf_taxiGridFor(liveAcs[2]), nullptr);
    const LiveAc copy = liveAcs[3];
    EXPECT_EQ(gf_taxiGridFor(copy), nullptr);        // not a record of the list
    EXPECT_EQ(gf_taxiGridFor(liveAcs[0]), nullptr);  // behind the loop
    EXPECT_EQ(gf_taxiGridFor(liveAcs[3]), nullptr);  // the grid is given up for the pass
}

// Twelve aircraft in a line 7 m apart reach the ends of their taxi tracks in the same tick, with
// an isolated one far off. Each gives way to a taxiing neighbour within reach and leaves; the
// last of the line then finds no taxiing neighbour left, and it and the isolated one hold.
TEST_F(TrafficHoldGridTest, InOneTickEachHoldingCheckSeesTheStatesLeftByTheEarlierOnes) {
    for (std::uint32_t i = 0; i < 12; ++i)
        aircraft({rep(50, 8 + i * 1e-4, 0, 10, 0)}, catLarge, 30001 + i);
    aircraft({rep(50, 9, 0, 10, 0)}, catLarge, 30100);
    ticks(1);
    ASSERT_EQ(liveAcs.size(), 13u);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(liveAcs[i].simState, SimState::Removing) << i;
        EXPECT_FALSE(liveAcs[i].holding) << i;
    }
    EXPECT_TRUE(liveAcs[11].holding);
    EXPECT_TRUE(liveAcs[12].holding);
}

}  // namespace
}  // namespace dvtn_test
