#include "base/util/file_helpers.h"

#include <algorithm>

#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

using FileHelpersTest = dvtn_test::FolderTest;

TEST_F(FileHelpersTest, RemoveFileIfExists) {
    EXPECT_TRUE(zeb::gf_removeFileIfExists("missing.xml"));
    folder.write("input/temp2.xml", "x");
    EXPECT_TRUE(zeb::gf_removeFileIfExists("input/temp2.xml"));
    EXPECT_FALSE(fs::exists("input/temp2.xml"));
    folder.write("full/a", "x");
    EXPECT_THROW(zeb::gf_removeFileIfExists("full"), fs::filesystem_error);  // a folder that is not empty
}

TEST_F(FileHelpersTest, CountFilesCountsOnlyRegularFilesDirectlyInTheFolder) {
    folder.write("f/a.xml", "a");
    folder.write("f/b.txt", "b");
    folder.write("f/sub/c.xml", "c");
    fs::create_symlink(folder.path() / "f/a.xml", "f/link.xml");
    EXPECT_EQ(zeb::gf_countFiles("f"), 2);
    EXPECT_EQ(zeb::gf_countFiles("missing"), 0);
}

TEST_F(FileHelpersTest, ListIcaoFilesTakesFourLetterStemsOfTheExtensionInAnyCase) {
    EXPECT_THROW(zeb::gf_listIcaoFiles(".XML"), fs::filesystem_error);
    const fs::path dir = zeb::myThirdpartyFolder();
    for (const char* name : {"EHAM.xml", "LFPG.XML", "EGLL.txt", "EHA.xml", "EHAMX.xml"})
        folder.write(dir / name, "x");
    fs::create_directories(dir / "KJFK.xml");
    folder.write("elsewhere/KBOS.xml", "x");
    fs::create_symlink(folder.path() / "elsewhere/KBOS.xml", dir / "KBOS.xml");
    std::vector<std::string> stems = zeb::gf_listIcaoFiles(".XML");
    std::sort(stems.begin(), stems.end());
    EXPECT_EQ(stems, (std::vector<std::string>{"EHAM", "KBOS", "LFPG"}));
}

TEST_F(FileHelpersTest, RemoveFolderFilesEmptiesTheFolderOrRaisesUserError5) {
    EXPECT_NO_THROW(zeb::gf_removeFolderFiles("missing"));
    folder.write("plain.txt", "x");
    EXPECT_NO_THROW(zeb::gf_removeFolderFiles("plain.txt"));
    EXPECT_TRUE(fs::exists("plain.txt"));

    folder.write("d/a.xml", "a");
    folder.write("d/b.txt", "b");
    fs::create_directories("d/empty");
    zeb::gf_removeFolderFiles("d");
    EXPECT_TRUE(fs::is_empty("d"));

    folder.write("e/a.xml", "a");
    folder.write("e/full/x", "x");
    try {
        zeb::gf_removeFolderFiles("e");
        FAIL() << "no exception";
    } catch (const zeb::UserErrorException& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("5: ")) << e.what();
    }
    EXPECT_TRUE(fs::exists("e/full/x"));
}
