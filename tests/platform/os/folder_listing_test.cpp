/*
 * Checks a folder listing against a real folder tree on disk. The calls share one entries vector,
 * so the checks also show how a call treats what an earlier one left there. Success is 0 and
 * failure an errno value.
 */
#include "platform/os/folder_listing.h"

#include <algorithm>
#include <cerrno>
#include <map>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_folder.h"

namespace fs = std::filesystem;
using zeb::os::EntryKind;
using zeb::os::FolderEntry;

using FolderListingTest = dvtn_test::FolderTest;

// Each entry with its kind from the listing: links as links, whatever they point to.
TEST_F(FolderListingTest, ListsEveryEntryWithItsKind) {
    const fs::path root = folder.path() / "root";
    folder.write("root/file.bgl", "x");
    fs::create_directories(root / "sub");
    fs::create_directory_symlink(root / "sub", root / "folder-link");
    fs::create_symlink(root / "file.bgl", root / "file-link");
    fs::create_symlink(root / "missing", root / "broken-link");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);

    // Starts with an entry that is not on disk; if the listing appended instead of replacing,
    // "stale" would show up in the comparison below.
    std::vector<FolderEntry> entries{{"stale", EntryKind::File}};
    ASSERT_EQ(zeb::os::listFolder(root, entries), 0);
    std::map<std::string, EntryKind> kinds;
    for (const FolderEntry& e : entries)
        kinds[e.name] = e.kind;
    // Comparing maps makes the order of the listing irrelevant here; the order is checked on the
    // large folder below.
    const std::map<std::string, EntryKind> expected = {{"file.bgl", EntryKind::File},    {"sub", EntryKind::Folder},
                                                       {"folder-link", EntryKind::Link}, {"file-link", EntryKind::Link},
                                                       {"broken-link", EntryKind::Link}, {"fifo", EntryKind::Other}};
    EXPECT_EQ(kinds, expected);

    // as many entries as one read of the listing cannot hold, in the order the folder gives
    for (int i = 0; i < 3000; ++i)
        folder.write("many/" + std::string(40, 'n') + std::to_string(i), "");
    ASSERT_EQ(zeb::os::listFolder(folder.path() / "many", entries), 0);
    std::vector<std::string> listed, walked;
    for (const FolderEntry& e : entries)
        listed.push_back(e.name);
    for (const fs::directory_entry& e : fs::directory_iterator(folder.path() / "many"))
        walked.push_back(e.path().filename().string());
    // Nothing changes the folder between the two walks, so unsorted names can be compared one to
    // one.
    EXPECT_EQ(listed, walked);

    EXPECT_EQ(zeb::os::listFolder(folder.path() / "absent", entries), ENOENT);
    EXPECT_EQ(zeb::os::listFolder(root / "file.bgl", entries), ENOTDIR);
    // The vector held 3000 names before the two failing calls, so a failure also empties it.
    EXPECT_TRUE(entries.empty());
}
