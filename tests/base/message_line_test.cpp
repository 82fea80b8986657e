// The message line and the error line: what is shown, what is logged, and the 25-second
// clearing driven second by second.
#include "base/message_line.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/log.h"
#include "base/window_status.h"
#include "support/test_folder.h"

namespace zeb {
namespace {

class MessageLineTest : public dvtn_test::FolderTest {
  protected:
    void SetUp() override { gf_openLog(); }

    // The log's lines after the header.
    static std::vector<std::string> logLines() {
        gf_closeLog();
        std::vector<std::string> lines = dvtn_test::readLines("Log.txt");
        lines.erase(lines.begin());
        return lines;
    }
    static std::string shownMessage() { return gf_windowText(&MainWindow::messageText); }
    static std::string shownError() { return gf_windowText(&MainWindow::errorText); }
    // Runs the message line's clock until its seconds counter reads `second`.
    static void runClockTo(std::uint32_t second) {
        while (mainWindow.messageSeconds.load() < second)
            gf_tickMessageClock();
    }
};

TEST_F(MessageLineTest, AnErrorHidesLaterMessagesUntilItIsCleared) {
    gf_showMessage("Scanning liveries", true);
    EXPECT_EQ(shownMessage(), "Scanning liveries");
    gf_showMessage("not logged", false);
    EXPECT_EQ(shownMessage(), "not logged");
    gf_showMessage("", true);  // clears, logs nothing
    EXPECT_EQ(shownMessage(), "");
    EXPECT_EQ(mainWindow.messageShownAt.load(), 0u);

    gf_showMessage("before the error", false);
    gf_showError("71: simulator not found");
    EXPECT_EQ(shownError(), "71: simulator not found");
    EXPECT_EQ(shownMessage(), "");  // the error empties the message
    EXPECT_EQ(mainWindow.messageShownAt.load(), 0u);
    gf_showMessage("hidden", true);
    gf_clearMessage();
    EXPECT_EQ(shownMessage(), "");
    gf_showError("second error");  // replaces the first, and is logged too
    EXPECT_EQ(shownError(), "second error");

    gf_clearError();
    EXPECT_EQ(shownError(), "");
    EXPECT_EQ(shownMessage(), "");  // not the old message
    gf_showMessage("shown again", true);
    EXPECT_EQ(shownMessage(), "shown again");

    const std::vector<std::string> expected = {"Scanning liveries", "Error 71: simulator not found",
                                               "Error second error", "shown again"};
    EXPECT_EQ(logLines(), expected);
}

TEST_F(MessageLineTest, AMessageClearsTwentyFiveSecondsAfterItsSecond) {
    // Shown in the very first second: it counts as shown at 1 and goes at 26.
    gf_showMessage("first second", false);
    EXPECT_EQ(mainWindow.messageShownAt.load(), 1u);
    runClockTo(25);
    EXPECT_EQ(shownMessage(), "first second");
    runClockTo(26);
    EXPECT_EQ(shownMessage(), "");
    EXPECT_EQ(mainWindow.messageShownAt.load(), 0u);

    // Shown at 100, replaced at 110: the clearing moves from 125 to 135.
    runClockTo(100);
    gf_showMessage("at 100", false);
    runClockTo(110);
    gf_showMessage("at 110", false);
    runClockTo(134);
    EXPECT_EQ(shownMessage(), "at 110");
    runClockTo(135);
    EXPECT_EQ(shownMessage(), "");

    // An error is never cleared by the clock.
    gf_showError("stays");
    runClockTo(300);
    EXPECT_EQ(shownError(), "stays");

    // A restart empties both lines and starts the clock again.
    gf_resetMessageLine();
    EXPECT_EQ(shownError(), "");
    EXPECT_EQ(mainWindow.messageSeconds.load(), 0u);
    gf_showMessage("after the restart", false);
    EXPECT_EQ(mainWindow.messageShownAt.load(), 1u);
}

TEST_F(MessageLineTest, EveryThreadMayWriteTheLinesWhileTheClockRuns) {
    std::atomic<bool> stop{false};
    std::thread clock([&] {
        while (!stop.load())
            gf_tickMessageClock();
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                gf_showMessage(fmt::format("writer {} message {}", t, i), i % 10 == 0);
                if (t == 0 && i % 50 == 0)
                    gf_showError(fmt::format("error {}", i));
                if (t == 1 && i % 50 == 25)
                    gf_clearError();
            }
        });
    for (std::thread& w : writers)
        w.join();
    stop = true;
    clock.join();
    // Whatever the interleaving, only logged texts are in the log, each on its own line.
    for (const std::string& line : logLines())
        EXPECT_TRUE(line.rfind("writer ", 0) == 0 || line.rfind("Error error ", 0) == 0) << line;
}

}  // namespace
}  // namespace zeb
