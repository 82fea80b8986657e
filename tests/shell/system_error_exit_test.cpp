// The real program, started as a user starts it, in runs that end in a system error by
// themselves: the process must end with the system error's exit code, and the error must reach
// the user even when Log.txt cannot take it.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "base/exit_restart.h"
#include "support/child_process.h"
#include "support/http_test_server.h"
#include "support/program_run.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using dvtn_test::TestFolder;

bool lf_has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A tmpfs of the given size mounted over the test folder, which the test then works in (its
// settings folders made again on the new disk). Detached at the end, before the folder goes.
class SmallDisk {
  public:
    SmallDisk(const TestFolder& folder, const std::string& size) : mountPoint_(folder.path()) {
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            error_ = std::strerror(errno);
            return;
        }
        mounted_ = true;
        fs::current_path(folder.path());
        fs::create_directories(folder.appData());
        fs::create_directories(folder.localAppData());
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    // Writes zeros into a file until the disk takes no more.
    static void fill(const fs::path& file) {
        std::ofstream out(file, std::ios::binary);
        const std::vector<char> block(4096, 0);
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }

  private:
    fs::path mountPoint_;
    bool mounted_ = false;
    std::string error_;
};

class SystemErrorExitTest : public dvtn_test::FolderTest {};

TEST_F(SystemErrorExitTest, ARedirectingDownloadServerEndsTheStartWithTheSystemErrorCode) {
    dvtn_test::HttpTestServer http;
    for (const char* path : {"/downloads/release/version.json", "/downloads/dbase.zip"})
        http.redirect(path, "http://127.0.0.1:1/elsewhere");
    dvtn_test::ProgramRun run{folder};
    run.server = http.url("downloads/");
    run.scenario("");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.program.waitFor(40s)) << TestFolder::read("Log.txt");
    EXPECT_EQ(run.program.wait(), zeb::systemErrorExitCode);
    const std::string log = TestFolder::read("Log.txt");
    EXPECT_TRUE(lf_has(log, "download of " + http.url("downloads/dbase.zip") + " failed: HTTP status 302")) << log;
    EXPECT_TRUE(lf_has(log, "Error lf_startUpDVTN: sys error 23: ")) << log;
    EXPECT_TRUE(lf_has(log, "Exiting: SYSTEM ERROR")) << log;
    // Log.txt took every line: nothing goes to stderr beside it.
    EXPECT_EQ(TestFolder::read(run.stderrFile), "");
}

TEST_F(SystemErrorExitTest, OnAFullDiskTheLogAndItsErrorGoToStderr) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a full disk is a small tmpfs mounted by the test, which needs root";
    const fs::path stderrFile = folder.path().string() + ".stderr.txt";
    SmallDisk disk(folder, "1m");
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs could be mounted as the full disk: " << disk.error();
    dvtn_test::ProgramRun run{folder};
    run.stderrFile = stderrFile;
    run.scenario("");
    run.writeParameters();
    SmallDisk::fill("filler");
    ASSERT_TRUE(run.launch());
    const bool ended = run.program.waitFor(40s);
    const std::string err = TestFolder::read(stderrFile);
    const std::vector<std::string> lines = dvtn_test::readLines(stderrFile);
    fs::remove(stderrFile);
    ASSERT_TRUE(ended) << err;
    EXPECT_EQ(run.program.wait(), zeb::systemErrorExitCode) << err;
    EXPECT_EQ(TestFolder::read("Log.txt"), "");
    ASSERT_GE(lines.size(), 3u) << err;
    EXPECT_EQ(lines[0], "Log.txt cannot be written, its lines follow here:");
    EXPECT_TRUE(lf_has(lines[1], "(utc) Dorvantine version 10.9.8 for MSFS 2020/2024")) << lines[1];
    EXPECT_TRUE(lf_has(err, "\nError lf_startUpDVTN: ")) << err;
    EXPECT_TRUE(lf_has(err, "\nExiting: SYSTEM ERROR\n")) << err;
}

}  // namespace
