/*
 * Checks the log file from opening to closing: the header line, the copies kept of earlier runs,
 * the prefixes of the writers, and writing from several threads. Opening moves the existing
 * Log.txt to Log0.txt and that one to Log00.txt, so each open counts as a new start. Lines written
 * while the log is closed are dropped. The banner test needs no file and checks only the text.
 */
#include "base/log.h"

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "base/errors.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using dvtn_test::FolderTest;
using dvtn_test::TestFolder;

namespace {
// Runs the program's log opening once, as one start of the program, and writes one line.
void lf_run(const std::string& line) {
    zeb::gf_openLog();
    zeb::gf_log(line);
    zeb::gf_closeLog();
}
}  // namespace

using LogTest = FolderTest;

TEST_F(LogTest, FirstRunWritesOnlyTheHeaderLineWithCrLf) {
    zeb::gf_openLog();
    zeb::gf_closeLog();
    EXPECT_FALSE(fs::exists("Log0.txt"));
    EXPECT_FALSE(fs::exists("Log00.txt"));
    const std::string content = TestFolder::read("Log.txt");
    // The pattern has to match the whole content, so a second line or a bare line feed would fail.
    // A day below 10 is padded with a space, hence [ 1-3].
    const std::regex header(
        R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ 1-3]\d \d\d:\d\d:\d\d \d{4} \(utc\) Dorvantine version 10\.9\.8 for MSFS 2020/2024\r\n$)");
    EXPECT_TRUE(std::regex_match(content, header)) << content;
}

TEST_F(LogTest, ThreeRunsKeepTheTwoPreviousLogs) {
    lf_run("run one");
    lf_run("run two");
    lf_run("run three");
    EXPECT_EQ(dvtn_test::readLines("Log00.txt").at(1), "run one");
    EXPECT_EQ(dvtn_test::readLines("Log0.txt").at(1), "run two");
    const auto current = dvtn_test::readLines("Log.txt");
    ASSERT_EQ(current.size(), 2u);
    EXPECT_EQ(current[1], "run three");
}

TEST_F(LogTest, BackupOfANameWithoutExtensionDoesNothing) {
    // The folder name has a dot and the file name has none, so a search for the extension across
    // the whole path would wrongly find one. The count of 1 shows that no copy was made.
    folder.write("dir.d/README", "x");
    zeb::gf_backupFile("dir.d/README");
    EXPECT_EQ(std::distance(fs::directory_iterator("dir.d"), fs::directory_iterator()), 1);
    folder.write("dir.d/a.xml", "x");
    zeb::gf_backupFile("dir.d/a.xml");
    // The 0 goes between name and extension: a.xml becomes a0.xml.
    EXPECT_EQ(TestFolder::read("dir.d/a0.xml"), "x");
}

TEST_F(LogTest, OpenFailureRaisesSysError40) {
    // The link points into a folder that does not exist, so opening it for writing fails whatever
    // rights the user has.
    fs::create_symlink("missing-folder/Log.txt", "Log.txt");
    try {
        zeb::gf_openLog();
        FAIL() << "no exception";
    } catch (const zeb::SysErrorException& e) {
        EXPECT_STREQ(e.what(), "sys error 40: Failed to write file Log.txt");
    }
    EXPECT_FALSE(zeb::gf_logIsOpen());
}

TEST_F(LogTest, WritersAddTheirPrefixesAndWriteNothingWhileClosed) {
    zeb::gf_log("before open");
    zeb::gf_openLog();
    zeb::gf_log("plain");
    zeb::gf_logLine(std::string("owned"));
    zeb::gf_logHighlighted("notable");
    zeb::gf_logIndented("continued");
    zeb::gf_closeLog();
    zeb::gf_log("after close");
    const auto lines = dvtn_test::readLines("Log.txt");
    const std::vector<std::string> expected = {"plain", "owned", "===> notable", "          continued"};
    // The header is skipped, and what remains shows that lines from before the opening are lost
    // and not kept for later.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
}

TEST_F(LogTest, LinesOfManyThreadsNeverInterleaveAndACloseDuringWritesIsSafe) {
    zeb::gf_openLog();
    constexpr int threads = 4, perThread = 300;
    std::atomic<int> started{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t, &started] {
            // Counts the thread as running before its first line, so the close below waits until
            // all four have begun.
            ++started;
            for (int i = 0; i < perThread; ++i)
                zeb::gf_log(fmt::format("thread {} line {} end", t, i));
        });
    // Close while the writers are still going: every line either lands whole or not at all.
    while (started.load() < threads)
        std::this_thread::yield();
    zeb::gf_closeLog();
    for (auto& w : writers)
        w.join();
    const auto lines = dvtn_test::readLines("Log.txt");
    const std::regex line(R"(thread \d line \d+ end)");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], line)) << lines[i];
    // The upper limit is the header and 4 * 300 lines, 1201 in all. There may be fewer, because
    // lines that come after the close are dropped.
    EXPECT_LE(lines.size(), std::size_t{1 + threads * perThread});
}

TEST(BannerLineTest, Shapes) {
    struct Case {
        std::int64_t width, extra;
        bool leading, trailing;
        std::string title, expected;
    };
    const std::string stars34(34, '*');
    // Each side has 70 / 2 - 1 = 34 stars whatever the length of the title, so a long title makes
    // the line wider than 70. From 68 letters, the width less two, the title stands alone. Without
    // a title the extra is added, 70 + 10 = 80 stars, and a width of 5 still gives six.
    const std::vector<Case> cases = {
        {70, 0, true, false, "parameters", "\n" + stars34 + " parameters " + stars34},
        {70, 10, false, true, "", std::string(80, '*') + "\n"},
        {5, 0, false, false, "", std::string(6, '*')},
        {70, 0, false, false, std::string(68, 't'), std::string(68, 't')},
        {70, 0, false, false, std::string(67, 't'), stars34 + " " + std::string(67, 't') + " " + stars34},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeb::gf_bannerLine(c.width, c.extra, c.leading, c.trailing, c.title), c.expected) << c.title;
}
