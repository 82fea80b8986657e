#include "support/test_folder.h"

#include <cstdlib>
#include <filesystem>

// The test support itself: each test gets a folder of its own as working directory.
TEST(TestFolderTest, WorkingDirectoryAndSettingsFoldersMoveIntoTheFolder) {
    std::filesystem::path before = std::filesystem::current_path();
    {
        dvtn_test::TestFolder folder;
        EXPECT_EQ(std::filesystem::current_path(), folder.path());
        EXPECT_EQ(std::filesystem::path(std::getenv("APPDATA")), folder.appData());
        folder.write("a/b.txt", "x\r\n");
        EXPECT_EQ(dvtn_test::TestFolder::read(folder.path() / "a/b.txt"), "x\r\n");
    }
    EXPECT_EQ(std::filesystem::current_path(), before);
}
