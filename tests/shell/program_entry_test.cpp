#include "shell/program_entry.h"

#include "platform/os/instance_lock.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

using ProgramEntryTest = dvtn_test::FolderTest;

TEST_F(ProgramEntryTest, ASecondInstanceEndsWithMinusOneAndLeavesTheLogAlone) {
    folder.write("Log.txt", "first instance's log\r\n");
    zeb::os::InstanceLock first;
    ASSERT_EQ(first.acquire(zeb::instanceLockName), zeb::os::InstanceLockResult::Acquired);
    EXPECT_EQ(dvtn_test::runProgram(dvtn_test::programPath()), 255);  // -1
    EXPECT_EQ(dvtn_test::TestFolder::read("Log.txt"), "first instance's log\r\n");
    EXPECT_FALSE(fs::exists("Log0.txt"));
}

TEST_F(ProgramEntryTest, ASingleInstanceRotatesAndOpensTheLog) {
    folder.write("Log.txt", "previous run\r\n");
    EXPECT_EQ(dvtn_test::runProgram(dvtn_test::programPath()), 0);
    EXPECT_EQ(dvtn_test::TestFolder::read("Log0.txt"), "previous run\r\n");
    const auto lines = dvtn_test::readLines("Log.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("(utc) Dorvantine version 10.9.8 for MSFS 2020/2024"), std::string::npos) << lines[0];
}
