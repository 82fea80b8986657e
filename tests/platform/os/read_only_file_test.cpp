/*
 * Reads a file in pieces through one object, then reopens that object on a missing path to see how
 * a failure leaves it.
 */
#include "platform/os/read_only_file.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "support/test_folder.h"

using ReadOnlyFileTest = dvtn_test::FolderTest;

TEST_F(ReadOnlyFileTest, ReadsToTheEndInAnyPieces) {
    const std::string bytes(100'000, 'b');
    zeb::os::ReadOnlyFile file;
    ASSERT_EQ(file.open(folder.write("f.bin", bytes)), 0);
    EXPECT_EQ(file.size(), 100'000);
    std::string into(150'000, '\0');
    EXPECT_EQ(file.read(into.data(), 60'000), 60'000);
    // Asks for 90,000 bytes with 100,000 - 60,000 = 40,000 left; at the end a read gives 0.
    EXPECT_EQ(file.read(into.data() + 60'000, 90'000), 40'000);
    EXPECT_EQ(file.read(into.data(), 10), 0);
    EXPECT_EQ(into.substr(0, 100'000), bytes);
    EXPECT_EQ(file.open(folder.path() / "absent"), ENOENT);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.size(), -1);
}
