// The MAX_LIVE rule of a spawn candidate: the farthest aircraft in the simulator gives way when
// it is more than 0.1 nm farther than the candidate.
#include "traffic/window_services.h"

#include <mutex>

#include <gtest/gtest.h>

#include "simlink/user_aircraft.h"
#include "traffic/aircraft_records.h"
#include "traffic_test_support.h"

namespace dvtn_test {
namespace {

using namespace zeb;

class WindowServicesTest : public TrafficTest {
  protected:
    void SetUp() override {
        TrafficTest::SetUp();
        std::lock_guard lock(userAcMutex);
        userAcData = {};
        userAcData.latitude = 50;
        userAcData.longitude = 8;
    }
    // A live aircraft in the simulator that far north of the user.
    static LiveAc& addAt(double nm, SimState state = SimState::InSim) {
        LiveAc& ac = liveAcs.emplace_back();
        ac.lat = 50 + nm / 60.0;
        ac.lon = 8;
        ac.simState = state;
        ac.objectId = 100 + static_cast<std::uint32_t>(liveAcs.size());
        return ac;
    }
};

TEST_F(WindowServicesTest, FarthestGivesWayOnlyBeyondTheMargin) {
    struct Case {
        double farthest;
        bool candidateDropped;
    };
    for (const Case c : {Case{10.05, true}, Case{10.2, false}, Case{9.0, true}}) {
        SCOPED_TRACE(c.farthest);
        liveAcs.clear();
        addAt(5);
        addAt(c.farthest);
        addAt(30, SimState::CreateQueued);
        EXPECT_EQ(lf_removeFarthestLive(10.0), c.candidateDropped);
        EXPECT_EQ(liveAcs[1].simState, c.candidateDropped ? SimState::InSim : SimState::Removing);
        EXPECT_EQ(liveAcs[0].simState, SimState::InSim);
    }
    liveAcs.clear();
}

}  // namespace
}  // namespace dvtn_test
