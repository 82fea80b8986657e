// The program's entry, run as the user runs it (real processes of the program) and in-process
// for the close button.
#include "shell/program_entry.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "base/folders.h"
#include "base/parameters_xml.h"
#include "shell/main_window.h"
#include "support/child_process.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

using dvtn_test::TestFolder;

bool lf_logHas(const std::string& text) {
    return TestFolder::read("Log.txt").find(text) != std::string::npos;
}

// A test folder has no docs folder: the start-up stops at once with its error, and the program
// keeps running until it is closed.
constexpr char startUpLine[] = "Error 41: Dorvantine must be run from the Dorvantine folder!";

class ProgramEntryTest : public dvtn_test::FolderTest {
  protected:
    // The last argument makes setenv replace a value that is already set. A test that needs a real
    // window names another display mode in the environment it gives to start().
    void SetUp() override { setenv("DVTN_DISPLAY", "headless", 1); }
};

TEST_F(ProgramEntryTest, ASecondInstanceEndsWithMinusOneAndLeavesTheFirstOnesLogAlone) {
    folder.write("Log.txt", "previous run\r\n");
    dvtn_test::ChildProcess first;
    ASSERT_TRUE(first.start(dvtn_test::programPath()));
    // The second instance may start only after this line is in the log; by then the first has
    // finished its log rotation, and its log can be compared before and after.
    ASSERT_TRUE(dvtn_test::waitUntil([] { return lf_logHas(startUpLine); }, std::chrono::seconds(20)))
        << TestFolder::read("Log.txt");
    // The first instance rotated the old log, made the settings folder and keeps running.
    EXPECT_EQ(TestFolder::read("Log0.txt"), "previous run\r\n");
    EXPECT_TRUE(fs::is_directory(folder.appData() / "Dorvantine"));
    const std::vector<std::string> lines = dvtn_test::readLines("Log.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("(utc) Dorvantine version 10.9.8 for MSFS 2020/2024"), std::string::npos) << lines[0];
    const std::string firstLog = TestFolder::read("Log.txt");

    dvtn_test::ChildProcess second;
    ASSERT_TRUE(second.start(dvtn_test::programPath()));
    // A process exit status keeps only the low eight bits, so -1 arrives as 255.
    EXPECT_EQ(second.wait(), 255);  // -1
    EXPECT_EQ(TestFolder::read("Log.txt"), firstLog);
    // A second rotation would have moved the first instance's lines into Log0.txt, so the old text
    // there shows that the second one left before touching the logs.
    EXPECT_EQ(TestFolder::read("Log0.txt"), "previous run\r\n");
    EXPECT_FALSE(fs::exists("Log00.txt"));
    EXPECT_TRUE(first.running());
}

TEST_F(ProgramEntryTest, TheEntrysOwnFailuresEndWithOneLineOnStderr) {
    struct Case {
        const char* what;
        // Sets up the failure in the case's folder and returns the environment variables that the
        // program needs to run into it.
        std::function<std::map<std::string, std::string>(const TestFolder&)> prepare;
        const char* inStderr;
    };
    const Case cases[] = {
        {"Log.txt cannot be written",
         [](const TestFolder&) {
             // A directory in the place of Log.txt cannot be opened for writing, and the one
             // inside it keeps it from being removed as an empty directory.
             fs::create_directories("Log.txt/not a file");
             return std::map<std::string, std::string>{};
         },
         "Log.txt"},
        {"the settings folder cannot be made",
         [](const TestFolder& f) {
             // APPDATA names a regular file, and no directory can be made below a file.
             const fs::path file = f.write("roaming-is-a-file", "x");
             return std::map<std::string, std::string>{{"APPDATA", file.string()}};
         },
         "cannot create directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so the directory called Log.txt from the first case
        // cannot spoil the second.
        TestFolder caseFolder;
        const auto environment = c.prepare(caseFolder);
        dvtn_test::ChildProcess program;
        ASSERT_TRUE(program.start(dvtn_test::programPath(), {}, environment, caseFolder.path() / "stderr.txt"));
        ASSERT_TRUE(program.waitFor(std::chrono::seconds(20)));
        EXPECT_EQ(program.wait(), 1);
        const std::vector<std::string> errLines = dvtn_test::readLines(caseFolder.path() / "stderr.txt");
        // Exactly one line is required, and as an ASSERT, because the checks below index the first
        // element.
        ASSERT_EQ(errLines.size(), 1u);
        EXPECT_NE(errLines[0].find("Dorvantine cannot start: "), std::string::npos) << errLines[0];
        EXPECT_NE(errLines[0].find(c.inStderr), std::string::npos) << errLines[0];
    }
}

TEST_F(ProgramEntryTest, WithoutItsWindowTheProgramEndsWithZeroAndSaysSoInTheLog) {
    // A real window is required, and the display named does not exist.
    dvtn_test::ChildProcess program;
    ASSERT_TRUE(program.start(dvtn_test::programPath(), {}, {{"DVTN_DISPLAY", "x11"}, {"DISPLAY", ":87654"}}));
    ASSERT_TRUE(program.waitFor(std::chrono::seconds(20)));
    // Failing to get a window gives exit code 0, unlike the 1 of the entry's own failures, so the
    // log is where the two checks below look for the difference.
    EXPECT_EQ(program.wait(), 0);
    const std::vector<std::string> lines = dvtn_test::readLines("Log.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "initInstance failed");
    // The start-up line must be absent: the program gives up on the window before it begins the
    // start-up.
    EXPECT_FALSE(lf_logHas(startUpLine));
}

TEST_F(ProgramEntryTest, TheCloseButtonEndsTheProgramAndSavesThePosition) {
    std::atomic<bool> clicked{false};
    // gf_programMain keeps the calling thread until the program is closed, so the click has to
    // come from a second thread. It waits for the start-up line first, because hwnd is
    // dereferenced and must already point to the window.
    std::thread user([&clicked] {
        dvtn_test::waitUntil([] { return lf_logHas(startUpLine); }, std::chrono::seconds(20));
        zeb::mainWindow.hwnd.load()->requestClose();
        clicked = true;
    });
    const int code = zeb::gf_programMain(0, nullptr);
    // The join comes before clicked is read, and it is needed in any case: destroying a thread
    // that is still joinable ends the process.
    user.join();
    EXPECT_TRUE(clicked.load());
    EXPECT_EQ(code, 0);

    const std::vector<std::string> lines = dvtn_test::readLines("Log.txt");
    // Six lines are the least that keep the first three checked by index and the last three
    // counted from the end from overlapping.
    ASSERT_GE(lines.size(), 6u) << TestFolder::read("Log.txt");
    EXPECT_EQ(lines[1], startUpLine);
    EXPECT_EQ(lines[2], "Exiting: USER CLOSED SIM");
    EXPECT_TRUE(lf_logHas("User closed Dorvantine"));
    const std::size_t n = lines.size();
    EXPECT_EQ(lines[n - 3], "MAIN_WINDOW_X=400");
    EXPECT_EQ(lines[n - 2], "MAIN_WINDOW_Y=20");
    // The end time, in the form of the header's start time.
    EXPECT_EQ(lines[n - 1].size(), 24u) << lines[n - 1];
    EXPECT_EQ(lines[0].substr(0, 4), lines[n - 1].substr(0, 4));

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(zeb::gf_parametersFile().c_str()));
    // Nobody moved the window, so the file must hold the default place, the same 400 and 20 that
    // the log reports.
    EXPECT_STREQ(zeb::gf_findParameterElement(doc, "MAIN_WINDOW_X").attribute("value").value(), "400");
    EXPECT_STREQ(zeb::gf_findParameterElement(doc, "MAIN_WINDOW_Y").attribute("value").value(), "20");
}

}  // namespace
