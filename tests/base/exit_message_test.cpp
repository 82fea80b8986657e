/*
 * Checks the message line and the exit request, two pieces of program-wide state that several
 * threads may use. Messages go to the log only when asked, and not while an error is shown. Of
 * several exit requests the first wins, and its reason and delay go to the exit sequence if one is
 * set.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/exit_restart.h"
#include "base/log.h"
#include "base/message_line.h"
#include "support/logged_folder_test.h"

class ExitMessageTest : public dvtn_test::LoggedFolderTest {};

TEST_F(ExitMessageTest, MessagesAreLoggedOnRequestAndNotWhileAnErrorIsShown) {
    zeb::gf_showMessage("first", true);
    zeb::gf_showMessage("quiet", false);
    // An empty text writes no line even with logging on.
    zeb::gf_showMessage("", true);
    zeb::gf_showError("broken");
    zeb::gf_showMessage("hidden", true);
    zeb::gf_clearError();
    zeb::gf_showMessage("again", true);
    const std::vector<std::string> expected = {"first", "Error broken", "again"};
    EXPECT_EQ(logLines(), expected);
}

TEST_F(ExitMessageTest, OnlyTheFirstOfConcurrentRequestsCounts) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<zeb::ExitReason, int>> runs;
    // The lock and the wait further down let the sequence run on a thread other than the
    // requester's.
    zeb::gf_setExitSequence([&](zeb::ExitReason reason, int delay) {
        std::lock_guard lock(m);
        runs.emplace_back(reason, delay);
        cv.notify_all();
    });
    // Holds the four threads back until all are created, so that their requests come as close
    // together as possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> requesters;
    for (int i = 0; i < 4; ++i)
        requesters.emplace_back([&go] {
            while (!go.load())
                std::this_thread::yield();
            zeb::gf_requestExit(zeb::ExitReason::Restart, 45);
        });
    go = true;
    for (auto& t : requesters)
        t.join();
    // A late request with another reason must change neither the stored reason nor the delay.
    zeb::gf_requestExit(zeb::ExitReason::SystemError, 0);
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return !runs.empty(); });
    }
    EXPECT_EQ(zeb::exitReason.load(), zeb::ExitReason::Restart);
    // Gives a wrongly started second run time to show up before the runs are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard lock(m);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::make_pair(zeb::ExitReason::Restart, 45));
    // The sequence refers to local variables of this test, so it must be removed before they go
    // out of scope.
    zeb::gf_setExitSequence(nullptr);
}

TEST_F(ExitMessageTest, WithoutAnExitSequenceARequestIsLogged) {
    zeb::gf_requestExit(zeb::ExitReason::UserClosedSim, 0);
    EXPECT_TRUE(zeb::exitingFlag.load());
    EXPECT_EQ(logLines(), std::vector<std::string>{"Exiting: USER CLOSED SIM"});
    EXPECT_EQ(zeb::gf_exitReasonText(zeb::ExitReason::RestartIpp), "RESTART_IPP");
    EXPECT_EQ(zeb::gf_exitReasonText(zeb::ExitReason::NotYetSet), "NOT_YET_SET");
}
