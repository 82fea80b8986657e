// The range scan reaches every aircraft whose creation waits for its object, however far the
// lateral range has shrunk since it was accepted.
#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/util/geodesy.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/traffic_intake.h"
#include "traffic_test_support.h"

namespace {

using namespace zeb;

using RangeScanTest = dvtn_test::TrafficTest;

TEST_F(RangeScanTest, TheScanWidensToAircraftWaitingForTheirObjects) {
    userAc.latitude = 50.0;
    userAc.longitude = 8.0;
    lateralRangeMetres = static_cast<int>(10 * metresPerNm);  // the automatic range on the ground
    const double nmPerDegreeLat = gf_distanceNm({50.0, 8.0}, {51.0, 8.0});
    const struct {
        const char* name;
        SimState state;
        double northNm;
        double expectedNm;  // the scan's radius; 0: the lateral range
    } cases[] = {
        {"created beyond the range", SimState::CreateQueued, 30, 31},
        {"created within the range", SimState::CreateQueued, 5, 0},
        {"in the simulator beyond the range", SimState::InSim, 30, 0},
        {"buffered beyond the range", SimState::Buffered, 30, 0},
        {"created beyond the simulator's limit", SimState::CreateQueued, 200, 200000 / metresPerNm},
    };
    for (const auto& c : cases) {
        liveAcs.clear();
        TrafficRecord r = record(20001, "DLH1", 100, 50.0, 8.0);
        lf_handleTrafficRecord(r);
        ASSERT_EQ(liveAcs.size(), 1u) << c.name;
        liveAcs[0].simState = c.state;  // the pose as the spawn sets it
        liveAcs[0].lat = 50.0 + c.northNm / nmPerDegreeLat;
        liveAcs[0].lon = 8.0;
        const double expected = c.expectedNm == 0 ? 10 : c.expectedNm;
        EXPECT_NEAR(lf_rangeScanMetres(), expected * metresPerNm, 2.0) << c.name;
    }
    liveAcs.clear();
    EXPECT_EQ(lf_rangeScanMetres(), static_cast<std::uint32_t>(10 * metresPerNm));
}

}  // namespace
