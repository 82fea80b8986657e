// The simulator connection and the vocabulary, against the embedded simulator.
#include <algorithm>
#include <chrono>
#include <thread>

#include "support/sim_link_fixture.h"

using namespace simtest;

TEST_F(SimLinkTest, ConnectsAndRegistersTheVocabularyInOrder) {
    startLink();
    // The link works on its own thread, so the test waits for its log line before it looks at the
    // results.
    ASSERT_TRUE(waitFor([] { return logHas("connected"); }));
    EXPECT_TRUE(logHas("Waiting for MSFS 2020 ..."));
    EXPECT_TRUE(logHas("MSFS 2020 (11.0.282174.999) connected"));
    EXPECT_EQ(gf_windowText(&MainWindow::simName), "MSFS 2020 (11.0.282174.999)");
    EXPECT_TRUE(mainWindow.simConnected.load());
    EXPECT_TRUE(mainWindow.flightRunning.load());

    std::vector<std::uint32_t> subscribed, definitions, mapped, grouped;
    std::vector<SimCall> order;
    for (const auto& c : sim.callLog()) {
        // Repeated calls in a row are kept as one entry, so five subscriptions count as a single
        // step and the list shows the phases of the registration.
        if (order.empty() || order.back() != c.call)
            order.push_back(c.call);
        if (c.call == SimCall::SubscribeToSystemEvent)
            subscribed.push_back(c.eventId);
        // A definition is built field by field with several calls; its id is noted once for each
        // unbroken run of them.
        if (c.call == SimCall::AddToDataDefinition && (definitions.empty() || definitions.back() != c.defineId))
            definitions.push_back(c.defineId);
        if (c.call == SimCall::MapClientEventToSimEvent)
            mapped.push_back(c.eventId);
        if (c.call == SimCall::AddClientEventToNotificationGroup) {
            grouped.push_back(c.eventId);
            EXPECT_EQ(c.groupId, GROUP_AI);
            EXPECT_TRUE(c.maskable);
        }
    }
    // The order of the calls is checked, not of the numbers: 205 is subscribed before 204.
    EXPECT_EQ(subscribed, (std::vector<std::uint32_t>{201, 202, 203, 205, 204}));
    EXPECT_EQ(definitions, (std::vector<std::uint32_t>{407, 408, 409, 402, 403, 405, 406, 404, 401}));
    EXPECT_EQ(mapped, (std::vector<std::uint32_t>{219, 220, 221, 222, 217, 218, 207, 206, 210, 208, 209, 212, 211, 213,
                                                  214, 215, 216}));
    EXPECT_EQ(grouped, (std::vector<std::uint32_t>{207, 206, 210, 208, 209, 212, 211, 213, 217, 218, 219, 221, 222, 214,
                                                   215, 216}));
    // 17 events are mapped but only 16 join the group; the engine start is the one left out.
    EXPECT_EQ(std::count(grouped.begin(), grouped.end(), ENGINE_AUTO_START), 0);
    // AddToDataDefinition stands here twice because some definitions are registered before the
    // events are mapped and the rest after.
    const std::vector<SimCall> expected{SimCall::Open,
                                        SimCall::SubscribeToSystemEvent,
                                        SimCall::AddToDataDefinition,
                                        SimCall::MapClientEventToSimEvent,
                                        SimCall::AddToDataDefinition,
                                        SimCall::AddClientEventToNotificationGroup,
                                        SimCall::SetNotificationGroupPriority};
    // The comparison below reads as many entries as are expected, so the recorded list must be at
    // least that long. Calls that follow the registration are allowed.
    ASSERT_GE(order.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), order.begin()));
    // Every registration was understood: no exception came back.
    EXPECT_FALSE(logHas("SIMCON EXCEP"));
    EXPECT_FALSE(logHas("Unknown Dispatch"));
}

TEST_F(SimLinkTest, GenerationCheck) {
    // The name the simulator reports must fit the MSFS_2020 setting: KittyHawk belongs to 2020,
    // SunRise to 2024. The wrong one of the two gives error 71, any other name 77. Hyphens and
    // exclamation marks are dropped first, so "Kitty-Hawk!" connects and "X-Plane" is shown as
    // "XPlane".
    struct Case {
        const char* appName;
        bool msfs2020;
        const char* error;  // nullptr: connects
    } cases[] = {
        {"KittyHawk", false,
         "71: MSFS 2020 is running ..., switch Sim or toggle the Install path checkbox of Dorvantine"},
        {"SunRise", true, "71: MSFS 2024 is running ..., switch Sim or toggle the Install path checkbox of Dorvantine"},
        {"X-Plane", true, "77: \"XPlane\" not being MSFS 2020 or MSFS 2024 connects ... ? "},
        {"Kitty-Hawk!", true, nullptr},
        {"SunRise", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appName);
        // The error text outlasts a run, so it is cleared or the next case would see the one
        // before.
        gf_clearError();
        MSFS_2020.value = c.msfs2020;
        auto cfg = baseConfig();
        cfg.applicationName = c.appName;
        sim.configure(cfg);
        // Left over from an earlier case, this flag would look like a connection of the new run.
        simConnected = false;
        gf_initSimQueues();
        gf_startSimClient();
        if (c.error) {
            gf_joinSimClient();  // the thread ends by itself
            EXPECT_EQ(errorText(), c.error);
            EXPECT_EQ(sim.openConnections(), 0u);  // and leaves no connection behind
        } else {
            const std::string generation = c.msfs2020 ? "MSFS 2020" : "MSFS 2024";
            // The window shows the generation followed by the version number, so only the start of
            // the text is compared.
            EXPECT_TRUE(waitFor([&] { return gf_windowText(&MainWindow::simName).starts_with(generation); }));
            EXPECT_EQ(errorText(), "");
            // A connected link runs until it is told to stop, so the request must come before the
            // join, and both before the next case starts a new thread.
            gf_requestSimClientStop();
            gf_joinSimClient();
        }
    }
}

TEST_F(SimLinkTest, WaitsForTheSimulatorAndStopsPromptly) {
    MSFS_2020.value = false;
    auto cfg = EmbeddedSimConfig::forGeneration(2024);
    // With the simulator not running, the first Open fails and the link has to wait and retry.
    cfg.running = false;
    sim.configure(cfg);
    gf_initSimQueues();
    gf_startSimClient();
    // The simulator may start only after the first failed try; otherwise that try could succeed
    // and the count of two below would be wrong.
    ASSERT_TRUE(waitFor([this] { return !calls(SimCall::Open).empty(); }));
    sim.start();
    ASSERT_TRUE(waitFor([] { return simConnected.load(); }, 3000));  // the retry a second later
    EXPECT_EQ(calls(SimCall::Open).size(), 2u);
    const std::string log = logText();
    const auto first = log.find("Waiting for MSFS 2024 ...");
    // Must stop the test when nothing is found: npos + 1 wraps to 0, and the next search would
    // start from the beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("Waiting for MSFS 2024", first + 1), std::string::npos);  // shown once

    // A stop while waiting ends the thread within a second.
    gf_requestSimClientStop();
    gf_joinSimClient();
    sim.quit();
    gf_startSimClient();
    // The call log still holds the two earlier tries, so the third Open is the first of this run.
    // It fails, as the simulator has quit, and the link waits again.
    ASSERT_TRUE(waitFor([this] { return calls(SimCall::Open).size() == 3; }));
    const auto t0 = std::chrono::steady_clock::now();
    // The exit flag ends the wait just as a stop request does, here without one.
    exitingFlag = true;
    gf_joinSimClient();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    // The flag is global, so it is taken back before other tests run.
    exitingFlag = false;
}

TEST_F(SimLinkTest, SimStateQuitAndLoadedFlights) {
    startLink();
    sim.endFlight();
    settle();
    EXPECT_FALSE(simRunning.load());
    EXPECT_FALSE(mainWindow.flightRunning.load());
    // Loading a flight after the last one ended is the normal case: the link runs on and asks for
    // no restart.
    sim.loadFlight(baseConfig().user);
    settle();
    EXPECT_TRUE(simRunning.load());
    EXPECT_TRUE(exitCalls.get().empty());

    // A flight loaded over a running one restarts the program after 45 s.
    sim.loadFlight(baseConfig().user);
    settle();
    EXPECT_TRUE(logHas("===> New file loaded"));
    EXPECT_TRUE(waitFor([] { return !exitCalls.get().empty(); }));
    EXPECT_EQ(exitCalls.get(), (std::vector<std::pair<ExitReason, int>>{{ExitReason::Restart, 45}}));

    // QUIT clears simRunning and nothing else; the thread keeps dispatching.
    sim.quit();
    settle();
    EXPECT_FALSE(simRunning.load());
    EXPECT_TRUE(simConnected.load());
    EXPECT_EQ(sim.openConnections(), 1u);
}

TEST_F(SimLinkTest, FramesRunThePumpAndSampleTheRateEveryThirtieth) {
    startLink();
    // Cleared so that the sample taken later can be told from an older one.
    simFrameRate = 0;
    gf_queueNavLights(5, 1);  // an unknown object: the pump still sends it
    step(50);                 // one frame at 20 fps
    EXPECT_EQ(calls(SimCall::TransmitClientEvent).size(), 1u);
    // 30 frames take 1.5 s at 20 fps; the rate is taken at the 30th.
    step(1350);
    // 50 ms and 1350 ms make 28 frames of 50 ms each, so no sample of 20 is due yet; the next 100
    // ms bring the count to 30.
    const float before = simFrameRate;
    step(100);
    EXPECT_NE(before, 20.0f);
    EXPECT_FLOAT_EQ(simFrameRate.load(), 20.0f);
}

TEST_F(SimLinkTest, WaitsForTheSimulatorsMessagesOrPollsASimulatorThatCannotWakeIt) {
    using namespace std::chrono_literals;
    for (const bool signals : {true, false}) {
        SCOPED_TRACE(signals ? "signals" : "cannot signal");
        auto cfg = baseConfig();
        cfg.signalsMessages = signals;
        sim.configure(cfg);
        // The flags of the first round are cleared, so that the second one cannot take them for
        // its own connection.
        simConnected = false;
        simRunning = false;
        startLink();
        // Every frame runs the pump in both ways.
        gf_queueNavLights(5, 1);
        step(50);
        EXPECT_EQ(calls(SimCall::TransmitClientEvent).size(), 1u);
        // With nothing to hand over, a link that can wait makes no dispatch call.
        const auto before = sim.dispatchCalls();
        // Real time passes while simulated time stands still, so the simulator has no new frames
        // to hand over.
        std::this_thread::sleep_for(300ms);
        // One call may still be under way when the count is taken, hence at most 1 for a waiting
        // link. A polling one must pass 10 within the 300 ms.
        if (signals)
            EXPECT_LE(sim.dispatchCalls() - before, 1u);
        else
            EXPECT_GT(sim.dispatchCalls() - before, 10u);
        // A stop ends the waiting link at once, not at the end of its wait.
        const auto t0 = std::chrono::steady_clock::now();
        gf_requestSimClientStop();
        gf_joinSimClient();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
    }
}

TEST_F(SimLinkTest, ExceptionsAndUnknownMessages) {
    startLink();
    sim.injectException(SimException::UnrecognizedId, 1, 0);        // before a real position: silent
    sim.injectException(SimException::CreateObjectFailed, 999, 0);  // matches no creation
    sim.injectException(SimException::TooManyObjects, 1, 0);
    sim.injectException(SimException::InvalidDataSize, 1, 0);
    sim.injectException(SimException::OperationInvalidForObjectType, 1, 0);
    sim.injectException(SimException::LoadFlightplanFailed, 1, 0);
    // A number without a name in the link's list must still reach the log, as the number itself.
    sim.injectException(static_cast<SimException>(30), 1, 0);
    // The first three are messages the link knows and passes over in silence; only 10 is reported
    // as unknown.
    for (std::uint32_t id : {12u, 16u, 27u, 10u})
        sim.injectMessage(id);
    settle();
    // A failed creation that matches no pending request must not produce a result.
    EXPECT_TRUE(takeResults().empty());
    const std::string log = logText();
    EXPECT_EQ(log.find("UNRECOGNIZED_ID"), std::string::npos);
    EXPECT_NE(log.find("SimConnect: too many objects (max 1000)"), std::string::npos);
    // InvalidDataSize is 19 and OperationInvalidForObjectType is 24; both are logged by number
    // only.
    EXPECT_NE(log.find("SIMCON EXCEP 19"), std::string::npos);
    EXPECT_NE(log.find("SIMCON EXCEP 24"), std::string::npos);
    EXPECT_NE(log.find("===> Simconnect Exception: load flight plan failed"), std::string::npos);
    EXPECT_NE(log.find("===> SIMCON EXCEP 30"), std::string::npos);
    EXPECT_NE(log.find("! Unknown Dispatch dwID 10"), std::string::npos);
    for (const char* id : {"dwID 12", "dwID 16", "dwID 27"})
        EXPECT_EQ(log.find(id), std::string::npos);

    // With a real user position, exception 3 is logged.
    userPos();
    sim.injectException(SimException::UnrecognizedId, 1, 0);
    settle();
    EXPECT_TRUE(logHas("===> SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID"));

    // A version mismatch ends the thread with error 95; it closes its connection on the way out.
    sim.injectException(SimException::VersionMismatch, 1, 4);
    // Joined without a stop request, so this returns only because the thread ends by itself. The 4
    // in the error text is the index passed with the exception.
    gf_joinSimClient();
    EXPECT_EQ(errorText(), "95: Simconnect Version Mismatch, dwindex: 4 ");
    EXPECT_EQ(sim.openConnections(), 0u);
}

TEST_F(SimLinkTest, ThirdFailedRequestRestartsOnce) {
    startLink();
    // Ten failures are more than the test uses up, so no position request here succeeds by chance.
    sim.failCalls(SimCall::RequestDataOnSimObject, 10);
    gf_requestUserAcPos();
    gf_requestUserAcPos();
    // Two failures are only counted; the third sets the error state and asks for the restart.
    EXPECT_EQ(simRequestErrors.load(), 2);
    EXPECT_FALSE(simErrorState.load());
    EXPECT_TRUE(exitCalls.get().empty());
    gf_requestUserAcPos();
    EXPECT_TRUE(simErrorState.load());
    EXPECT_TRUE(logHas("SimConnect request error 3, see Log.txt"));
    EXPECT_TRUE(waitFor([] { return exitCalls.get().size() == 1; }));
    EXPECT_EQ(exitCalls.get()[0], (std::pair{ExitReason::Restart, 10}));
    // In the error state the position request is not even made; the title request is.
    const auto made = calls(SimCall::RequestDataOnSimObject).size();
    gf_requestUserAcPos();
    EXPECT_EQ(calls(SimCall::RequestDataOnSimObject).size(), made);
    gf_requestUserAcTitleModel();
    // The error count goes on to 5, yet the number of exit calls stays at one.
    EXPECT_TRUE(logHas("SimConnect request error 5, see Log.txt"));
    EXPECT_EQ(exitCalls.get().size(), 1u);  // only the first request of a run counts
    // Preparing the queues for a new run also leaves the error state.
    gf_initSimQueues();
    EXPECT_FALSE(simErrorState.load());
}

TEST_F(SimLinkTest, StopClosesTheConnectionAndRequestsSkipIt) {
    startLink();
    ASSERT_EQ(sim.openConnections(), 1u);
    gf_requestSimClientStop();
    gf_joinSimClient();
    EXPECT_EQ(sim.openConnections(), 0u);
    {
        // Other threads use the handle too, so it is read under the mutex that guards it.
        std::lock_guard lock(simConnectMutex);
        EXPECT_EQ(simConnectHandle, 0u);
    }
    const auto closing = sim.callLog();
    std::vector<std::uint32_t> cleared;
    for (const auto& c : closing)
        if (c.call == SimCall::ClearDataDefinition)
            cleared.push_back(c.defineId);
    // All nine definitions are cleared, in an order of their own: 401 was registered last but goes
    // before 404, 405 and 406.
    EXPECT_EQ(cleared, (std::vector<std::uint32_t>{407, 408, 409, 402, 403, 401, 404, 405, 406}));
    // Requests of other threads now do nothing and count no failure.
    sim.clearCallLog();
    // The call log was just emptied, so any call found in it now would come from these two
    // requests.
    gf_requestUserAcPos();
    gf_requestUserAcTitleModel();
    EXPECT_TRUE(sim.callLog().empty());
    EXPECT_EQ(simRequestErrors.load(), 0);

    // The next run connects anew; the reset returns the link's state to its start.
    gf_resetSimLink();
    // The link starts out with 2 as the user's object id, until the simulator reports the real
    // one.
    EXPECT_EQ(userObjectId.load(), 2u);
    // The order matters: link state first, then the queues, and the thread last, as it uses both.
    gf_initSimQueues();
    gf_startSimClient();
    EXPECT_TRUE(waitFor([this] { return sim.openConnections() == 1; }));
}
