#pragma once
// A fixture that runs the real simulator link thread against the embedded simulator with stepped
// time: the test moves simulator time on and waits until the link has handled what came of it.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/window_status.h"
#include "platform/sim/embedded_sim.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_vocabulary.h"
#include "simlink/user_aircraft.h"
#include "support/test_folder.h"

namespace simtest {

using namespace zeb;

// The exit requests the link made.
struct ExitCalls {
    std::mutex m;
    std::vector<std::pair<ExitReason, int>> calls;
    std::vector<std::pair<ExitReason, int>> get() {
        std::lock_guard lock(m);
        return calls;
    }
};
// Never destroyed: the exit sequence runs on a detached thread that may outlive the test.
inline ExitCalls& exitCalls = *new ExitCalls;

inline bool waitFor(const std::function<bool()>& pred, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class SimLinkTest : public dvtn_test::FolderTest {
  protected:
    EmbeddedSim& sim = gf_embeddedSim();

    static EmbeddedSimConfig baseConfig() {
        EmbeddedSimConfig c;
        c.knownTitles = {"Airliner Blue", "Static Grey"};
        c.terrainElevationFt = 290;
        c.frameRate = 20;
        c.user.latitude = 50;
        c.user.longitude = 8;
        c.user.altitudeFt = 298;
        c.user.onGround = true;
        c.user.title = "User Jet";
        c.user.atcModel = "A320";
        return c;
    }

    void SetUp() override {
        gf_openLog();
        gf_setExitSequence([](ExitReason r, int delay) {
            std::lock_guard lock(exitCalls.m);
            exitCalls.calls.emplace_back(r, delay);
        });
        MSFS_2020.value = true;
        sim.configure(baseConfig());
    }

    void TearDown() override {
        gf_requestSimClientStop();
        gf_joinSimClient();
        gf_closeLog();
    }

    // Starts the link thread and waits for its connection and registration.
    void startLink() {
        gf_initSimQueues();
        gf_startSimClient();
        ASSERT_TRUE(waitFor([] { return simConnected.load() && simRunning.load(); }));
        settle();
    }

    // Waits until the link has handled every message the simulator sent.
    void settle() {
        ASSERT_TRUE(waitFor([this] { return sim.idle(); }));
    }

    // Moves simulator time on in frame-sized steps, letting the link handle each frame's messages
    // (and first what it was woken for).
    void step(int ms) {
        for (int t = 0; t < ms; t += 50) {
            settle();
            sim.advance(std::min(50, ms - t));
            settle();
        }
    }

    static std::string logText() { return dvtn_test::TestFolder::read("Log.txt"); }
    static bool logHas(const std::string& text) { return logText().find(text) != std::string::npos; }
    static std::string errorText() { return gf_windowText(&MainWindow::errorText); }

    static std::vector<SimResult> takeResults() {
        std::lock_guard lock(simResultsMutex);
        std::vector<SimResult> r;
        r.swap(simResults);
        return r;
    }

    std::vector<SimCallRecord> calls(SimCall kind) const {
        std::vector<SimCallRecord> r;
        for (const auto& c : sim.callLog())
            if (c.call == kind)
                r.push_back(c);
        return r;
    }

    // The user aircraft's position as the link reports it, after one request and one frame.
    UserAcData userPos() {
        gf_requestUserAcPos();
        step(50);
        return gf_userAcCopy();
    }
};

}  // namespace simtest
