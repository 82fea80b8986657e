// The link's Frame event while nothing is queued: off after a run of empty frames, back on as soon
// as something is queued, with the work going out at the next frame as before.
#include <chrono>
#include <functional>

#include "support/sim_link_fixture.h"

using namespace simtest;

namespace {

AiCreateRequest creation() {
    AiCreateRequest r;
    r.initPos.latitude = 50.01;
    r.initPos.longitude = 8;
    r.initPos.altitude = 3000;
    r.callsign = "IDLE1";
    r.liveryTitle = "Airliner Blue";
    r.hexid = 40001;
    return r;
}

constexpr std::uint32_t aiObject = 500;

}  // namespace

class IdleFramesTest : public SimLinkTest {
  protected:
    std::vector<SimEventState> frameStates() const {
        std::vector<SimEventState> r;
        for (const auto& c : calls(SimCall::SetSystemEventState)) {
            EXPECT_EQ(c.eventId, EVT_FRAME);
            r.push_back(c.eventState);
        }
        return r;
    }

    // Two seconds at 20 frames per second with nothing queued: the Frame event goes off once,
    // after 30 empty frames, and no frame comes after that.
    void goIdle() {
        sim.clearCallLog();
        step(2000);
        ASSERT_EQ(frameStates(), std::vector<SimEventState>{SimEventState::Off});
        const auto dispatched = sim.dispatchCalls();
        step(1000);
        EXPECT_LE(sim.dispatchCalls() - dispatched, 1u);
        sim.clearCallLog();
    }
};

TEST_F(IdleFramesTest, FramesGoOffWhileNothingIsQueuedAndComeBackForWork) {
    startLink();
    userPos();
    struct Case {
        const char* what;
        std::function<void()> queue;
        SimCall sent;
        int frames = 1;  // the frame at which it goes out
    };
    const Case cases[] = {
        {"a creation", [] { gf_queueCreateAc(creation()); }, SimCall::AICreateNonATCAircraft},
        {"a position",
         [] {
             gf_updateAircraft({50, 8, 0, 0, 0, 1000, 0, 0, aiObject});
             gf_swapPosBuffers();
         },
         SimCall::SetDataOnSimObject},
        {"a removal", [] { gf_queueRemoveAc(aiObject); }, SimCall::AIRemoveObject},
        {"lights", [] { gf_queueNavLights(aiObject, 1); }, SimCall::TransmitClientEvent},
        // Queued past the producers: found when the next message wakes the link (here the reply
        // that comes at the next frame); it goes out at the frame after.
        {"an event queued without a wake",
         [] {
             {
                 std::lock_guard lock(simConnectMutex);
                 clientEventQueue.push_back({aiObject, GEAR_SET, 1});
             }
             gf_requestUserAcPos();
         },
         SimCall::TransmitClientEvent, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        goIdle();
        c.queue();
        step(50 * c.frames);
        EXPECT_EQ(frameStates(), std::vector<SimEventState>{SimEventState::On});
        EXPECT_EQ(calls(c.sent).size(), 1u);
    }
    // The frame rate keeps the sample taken before the frames went off.
    EXPECT_FLOAT_EQ(simFrameRate.load(), 20.0f);

    // A stop ends the idle wait at once.
    goIdle();
    const auto t0 = std::chrono::steady_clock::now();
    gf_requestSimClientStop();
    gf_joinSimClient();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
}

TEST_F(IdleFramesTest, APolledSimulatorKeepsItsFrames) {
    auto cfg = baseConfig();
    cfg.signalsMessages = false;
    sim.configure(cfg);
    startLink();
    step(3000);
    EXPECT_TRUE(calls(SimCall::SetSystemEventState).empty());
    sim.clearCallLog();
    gf_queueNavLights(aiObject, 1);
    step(50);
    EXPECT_EQ(calls(SimCall::TransmitClientEvent).size(), 1u);
}
