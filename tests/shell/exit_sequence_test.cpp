// The exit sequence in stepped time, in-process with a headless main window: the outcome of each
// reason, the restart's countdown and reset, and the requests that come while an exit is under
// way.
#include "shell/exit_sequence.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/thread_registry.h"
#include "base/worker_slots.h"
#include "shell/main_window.h"
#include "shell/startup_thread.h"
#include "shell/window_procedure.h"
#include "support/child_process.h"
#include "support/settings_fixture.h"
#include "support/stepped_clock.h"

namespace {

using namespace zeb;
using namespace std::chrono_literals;

class ExitSequenceTest : public dvtn_test::SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ui::WindowOptions options;
        options.display = ui::DisplayMode::Headless;
        window = ui::Window::create(options);
        ASSERT_TRUE(window);
        window->setMessageHandler([this](unsigned code, std::uintptr_t, std::intptr_t) { posted.push_back(code); });
        mainWindow.hwnd.store(window.get());
        gf_installExitSequence();
    }
    void TearDown() override {
        // Every exit thread has ended before the window goes.
        EXPECT_TRUE(gf_waitForThreads(10s).empty());
        mainWindow.hwnd.store(nullptr);
        SettingsTest::TearDown();
    }
    // Pumps the window until the message came (true) or 10 s passed.
    bool waitForPosted(unsigned code) {
        return window->pumpUntil([&] { return std::find(posted.begin(), posted.end(), code) != posted.end(); }, 10s);
    }
    bool logHas(const std::string& text) const { return logText().find(text) != std::string::npos; }

    dvtn_test::SteppedClock clock;
    std::unique_ptr<ui::Window> window;
    std::vector<unsigned> posted;  // GUI thread only
};

TEST_F(ExitSequenceTest, EachReasonEndsOrRestartsAsItsTableSays) {
    struct Case {
        ExitReason reason;
        int delay;
        unsigned message;
        bool scansAfter;                     // SCAN_LIVERIES and SCAN_AIRPORTS afterwards
        std::chrono::milliseconds duration;  // stepped time the sequence took
    };
    const Case cases[] = {
        {ExitReason::UserClosedSim, 0, quitMessage, true, 1500ms},
        {ExitReason::SystemError, 0, quitMessage, true, 6500ms},
        {ExitReason::SimWasClosed, 0, quitMessage, true, 1500ms},
        {ExitReason::Restart, 3, startUpMessage, false, 4500ms},
        {ExitReason::RestartIpp, 2, startUpMessage, true, 3500ms},
        {ExitReason::Restart, 0, startUpMessage, false, 1500ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(gf_exitReasonText(c.reason)) + " " + std::to_string(c.delay));
        exitingFlag.store(false);
        userClosedFlag.store(false);
        posted.clear();
        SCAN_LIVERIES.value = true;
        SCAN_AIRPORTS.value = true;
        SCAN_AIRPORTS.save();
        DESTINATION.setValue("EDDF");
        const auto begin = clock.now();
        gf_requestExit(c.reason, c.delay);
        ASSERT_TRUE(waitForPosted(c.message));
        ASSERT_TRUE(gf_waitForThreads(10s).empty());
        EXPECT_EQ(clock.now() - begin, c.duration);
        EXPECT_EQ(posted.size(), 1u);
        EXPECT_EQ(SCAN_LIVERIES.value.load(), c.scansAfter);
        EXPECT_EQ(valueInFile("SCAN_AIRPORTS"), c.scansAfter ? "true" : "false");
        const bool restart = c.message == startUpMessage;
        EXPECT_EQ(isRestart.load(), restart);
        // An end keeps exitingFlag set: no later request starts another sequence.
        EXPECT_EQ(exitingFlag.load(), !restart);
        EXPECT_EQ(valueInFile("DESTINATION"), restart ? "EDDF" : "");
        EXPECT_EQ(userClosedFlag.load(), c.reason == ExitReason::UserClosedSim);
    }
    const std::string log = logText();
    EXPECT_EQ(count(log, "Exiting: RESTART\r\n"), 2);
    EXPECT_EQ(count(log, "Prepare for a restart ..."), 2);
    EXPECT_EQ(count(log, "User closed Dorvantine"), 1);
    // A restart with delay 0 logs no countdown.
    EXPECT_EQ(count(log, "Restarting after 3 seconds\r\n\r\n\r\n\r\n\r\n"), 1);
    EXPECT_EQ(count(log, "Restarting after"), 2);
}

TEST_F(ExitSequenceTest, ACloseDuringTheCountdownStopsItAndEndsTheProgram) {
    std::atomic<bool> closed{false};
    clock.onSleep = [&] {
        if (!closed && logText().find("Restarting after 45 seconds") != std::string::npos) {
            closed = true;
            gf_requestExit(ExitReason::UserClosedSim, 0);
        }
    };
    gf_requestExit(ExitReason::Restart, 45);
    ASSERT_TRUE(waitForPosted(quitMessage));
    ASSERT_TRUE(gf_waitForThreads(10s).empty());
    window->pumpUntilIdle();
    // The older sequence returned without a new start.
    EXPECT_EQ(posted, std::vector<unsigned>{quitMessage});
    EXPECT_TRUE(exitingFlag.load());
    EXPECT_FALSE(isRestart.load());
    EXPECT_TRUE(logHas("User closed Dorvantine"));
}

TEST_F(ExitSequenceTest, ACloseWhileARestartWaitsForTheRunEndsTheProgramAndAHungRunIsLeftBehind) {
    // A start-up thread that does not end by itself.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::thread run([&] {
        const ThreadMark mark(startUpThreadName);
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    });
    ASSERT_TRUE(dvtn_test::waitUntil([] { return !gf_runningThreads().empty(); }, 5s));
    gf_requestExit(ExitReason::Restart, 10);
    std::this_thread::sleep_for(50ms);
    gf_requestExit(ExitReason::UserClosedSim, 0);  // ignored as a sequence, but it takes over
    gf_requestExit(ExitReason::SystemError, 0);    // ignored
    ASSERT_TRUE(waitForPosted(quitMessage));
    EXPECT_TRUE(logHas("FinalExit: the StartUp thread still runs after 3 s, going on without it"));
    EXPECT_TRUE(logHas("User closed Dorvantine"));
    EXPECT_FALSE(logHas("Restarting after"));
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    run.join();
}

TEST_F(ExitSequenceTest, TheEndWaitsForAScanWorkerHoldingASlotAndGoesOnAfterTheBound) {
    // A worker that gives its slot back after a while: the quit message comes only after it.
    std::atomic<bool> released{false};
    bool releasedAtQuit = false;
    window->setMessageHandler([&](unsigned code, std::uintptr_t, std::intptr_t) {
        if (code == quitMessage)
            releasedAtQuit = released.load();
        posted.push_back(code);
    });
    runningWorkers.fetch_add(1);
    std::thread worker([&] {
        std::this_thread::sleep_for(300ms);
        released.store(true);
        gf_workerDone();
    });
    gf_requestExit(ExitReason::UserClosedSim, 0);
    ASSERT_TRUE(waitForPosted(quitMessage));
    worker.join();
    EXPECT_TRUE(releasedAtQuit);
    EXPECT_FALSE(logHas("still run after"));

    // A worker that never ends: the end goes on after the bound and says so.
    ASSERT_TRUE(gf_waitForThreads(10s).empty());
    exitingFlag.store(false);
    posted.clear();
    runningWorkers.fetch_add(1);
    gf_requestExit(ExitReason::UserClosedSim, 0);
    ASSERT_TRUE(waitForPosted(quitMessage));
    EXPECT_TRUE(logHas("FinalExit: 1 scan worker(s) still run after 3 s, going on without them"));
    gf_workerDone();
    EXPECT_EQ(runningWorkers.load(), 0);
}

}  // namespace
