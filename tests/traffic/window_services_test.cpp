// The MAX_LIVE rule of a spawn candidate: the farthest aircraft in the simulator gives way when
// it is more than 0.1 nm farther than the candidate. Applying a lowered MAX_LIVE removes the
// farthest aircraft in the simulator until the limit holds.
#include "traffic/window_services.h"

#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "airportdata/stand_list.h"
#include "base/folders.h"
#include "simlink/user_aircraft.h"
#include "support/test_folder.h"
#include "traffic/aircraft_records.h"
#include "traffic/traffic_reset.h"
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

// The limit in force is MAX_LIVE's value (a park airport's learned file may have set it), not the
// user's own; the aircraft farthest from the user leave wherever they stand in the list, and a
// creation already handed to the link counts against the limit.
TEST_F(WindowServicesTest, ApplyingMaxLiveRemovesTheFarthest) {
    struct Case {
        int maxLive;
        int inSim;
        int queued;
        int removed;
    };
    for (const Case c : {Case{40, 48, 0, 8}, Case{-1, 48, 0, 0}, Case{40, 38, 0, 0}, Case{10, 10, 3, 3},
                         Case{0, 5, 0, 5}, Case{2, 3, 4, 3}}) {
        SCOPED_TRACE(testing::Message() << c.maxLive << " " << c.inSim << " " << c.queued);
        liveAcs.clear();
        liveAcs.reserve(static_cast<std::size_t>(c.inSim + c.queued));
        // Distances 1..inSim nm, the farthest first in the list and the rest interleaved.
        std::vector<double> distances;
        for (int i = 0; i < c.inSim; ++i)
            distances.push_back(i % 2 == 0 ? c.inSim - i / 2 : 1 + i / 2);
        for (const double nm : distances)
            addAt(nm);
        for (int i = 0; i < c.queued; ++i)
            addAt(0.5, SimState::CreateQueued);
        userMaxLive.store(50);
        MAX_LIVE.value = c.maxLive;

        gf_applyMaxLive();

        for (int i = 0; i < c.inSim; ++i) {
            const double nm = distances[static_cast<std::size_t>(i)];
            EXPECT_EQ(liveAcs[static_cast<std::size_t>(i)].simState,
                      nm > c.inSim - c.removed ? SimState::Removing : SimState::InSim)
                << nm << " nm";
        }
        for (int i = c.inSim; i < c.inSim + c.queued; ++i)
            EXPECT_EQ(liveAcs[static_cast<std::size_t>(i)].simState, SimState::CreateQueued);
    }
    liveAcs.clear();
}

// The object-id list: one line per aircraft in the simulator, sorted, ground or air, parked ones
// with their stand; queued creations and statics are not listed. Stand names of the log lines.
TEST_F(WindowServicesTest, ObjectIdListAndStandNames) {
    {
        std::lock_guard lock(standListMutex);
        standList.clear();
        standList.emplace_back("V12", std::vector<ParkPosOption>{}, StandPose{50, 8, 0}, 20.0, false, false, false);
        standList.back().number = 1;
    }
    liveAcs.clear();
    const auto add = [](const char* callsign, const char* opr, bool onGround, MotionState m, std::int32_t stand,
                        SimState state = SimState::InSim) {
        LiveAc& ac = addAt(1, state);
        ac.callsign = callsign;
        ac.opr = opr;
        ac.type = "A320";
        ac.onGround = onGround;
        ac.motionState = m;
        ac.standId = stand;
    };
    add("DLH4", "DLH", true, MotionState::Taxi, 0);
    add("BAW1", "BAW", false, MotionState::Airborne, 0);
    add("AFR77", "AFR", true, MotionState::Parked, 1);
    add("KLM2", "KLM", true, MotionState::Parked, 1, SimState::CreateQueued);
    staticAcs.emplace_back().simState = SimState::InSim;
    gf_writeCallsignObjectIds();
    EXPECT_EQ(readLines(callsignObjectIdFile()), (std::vector<std::string>{
                                                     "Air BAW1      BAW A320: 102 ",
                                                     "Gnd AFR77     AFR A320: 103 Parked at V12",
                                                     "Gnd DLH4      DLH A320: 101 ",
                                                 }));
    EXPECT_EQ(gf_standName(0), "sid==0?");
    EXPECT_EQ(gf_standName(1), "V12");
    EXPECT_EQ(gf_standName(2), "unknown");
    liveAcs.clear();
    staticAcs.clear();
    std::lock_guard lock(standListMutex);
    standList.clear();
}

}  // namespace
}  // namespace dvtn_test
