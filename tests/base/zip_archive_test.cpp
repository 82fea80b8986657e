/*
 * Builds small archives with ZipWriter in the test's folder and reads them back with ZipArchive.
 * Entries are added, then commit is called, and the writer leaves its scope before the archive is
 * opened by name. The entries found after open are the handles for reading, either as a whole text
 * or in chunks into a stream. The failure cases cover size limits, files that are not archives and
 * damaged data.
 */
#include "base/zip_archive.h"

#include <sstream>

#include <gtest/gtest.h>

#include "support/test_folder.h"

namespace {

using zeb::ZipArchive;
using zeb::ZipWriter;

class ZipArchiveTest : public dvtn_test::FolderTest {};

TEST_F(ZipArchiveTest, ListsEntriesInOrderAndReadsThem) {
    {
        ZipWriter w("a.zip");
        ASSERT_TRUE(w.addFolder("sub"));
        // The second argument is the content itself, not the path of a file to pack.
        ASSERT_TRUE(w.addFile("sub/EHAM.xml", "archive/stock/EHAM.xml"));
        ASSERT_TRUE(w.addFile("empty.txt", ""));
        ASSERT_TRUE(w.commit());
    }
    ZipArchive z("a.zip");
    ASSERT_TRUE(z.open());
    const auto entries = z.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "sub/");
    EXPECT_TRUE(entries[0].isFolder());
    EXPECT_EQ(entries[1].name, "sub/EHAM.xml");
    EXPECT_FALSE(entries[1].isFolder());
    EXPECT_EQ(z.readText(entries[1]).value(), "archive/stock/EHAM.xml");
    EXPECT_EQ(z.readText(entries[2]).value(), "");

    std::ostringstream out;
    // The text has 22 bytes, so chunks of 4 leave a last one of 2.
    EXPECT_EQ(z.readContent(entries[1], out, 4), 0);  // several small chunks
    EXPECT_EQ(out.str(), "archive/stock/EHAM.xml");
}

TEST_F(ZipArchiveTest, CapsTheSizeOfAnEntry) {
    {
        ZipWriter w("big.zip");
        ASSERT_TRUE(w.addFile("big.txt", std::string(5000, 'x')));
        ASSERT_TRUE(w.commit());
    }
    ZipArchive z("big.zip");
    ASSERT_TRUE(z.open());
    const auto entry = z.entries().at(0);
    // The limit is inclusive: 5000 bytes fail at 4999 and pass at 5000.
    EXPECT_FALSE(z.readText(entry, 4999).has_value());
    std::ostringstream out;
    EXPECT_EQ(z.readContent(entry, out, 1024, 4999), zeb::zipTooLarge);
    EXPECT_TRUE(z.readText(entry, 5000).has_value());
}

TEST_F(ZipArchiveTest, RejectsWhatIsNoZip) {
    folder.write("nozip.zip", "<html>not found</html>");
    folder.write("empty.zip", "");
    for (const char* name : {"nozip.zip", "empty.zip", "missing.zip"}) {
        ZipArchive z(name);
        EXPECT_FALSE(z.open()) << name;
        EXPECT_FALSE(z.openError().empty()) << name;
        EXPECT_TRUE(z.entries().empty());
        std::ostringstream out;
        EXPECT_EQ(z.readContent(zeb::ZipEntry{}, out), zeb::zipNotOpen);
    }
}

TEST_F(ZipArchiveTest, CorruptDataIsAReadErrorNotShortText) {
    {
        ZipWriter w("c.zip");
        ASSERT_TRUE(w.addFile("data.txt", std::string(20000, 'a') + std::string(20000, 'b')));
        ASSERT_TRUE(w.commit());
    }
    // Damage the compressed data in the middle of the file; the directory stays intact.
    std::string bytes = dvtn_test::TestFolder::read("c.zip");
    // The first match is the name in the entry's local header, ahead of the directory at the end.
    // The name has 8 bytes, so the damage starts 12 bytes after it.
    const auto pos = bytes.find("data.txt") + 20;
    for (std::size_t i = pos; i < pos + 8 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    folder.write("c.zip", bytes);
    ZipArchive z("c.zip");
    ASSERT_TRUE(z.open());
    // Opening succeeds, so the damage has to be noticed while reading.
    EXPECT_FALSE(z.readText(z.entries().at(0)).has_value());
}

}  // namespace
