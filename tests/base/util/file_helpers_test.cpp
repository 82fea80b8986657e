/*
 * Runs the file helpers on real files and checks what is left on the disk afterwards. The
 * fixture's folder object writes the starting files, and the helpers and std::filesystem then
 * reach them by relative paths, so the tests need the working directory to be that folder. Several
 * results are compared as sorted name lists from lf_names, which also exposes unexpected
 * leftovers. Names like "state.xml.0.tmp" link the atomic save to the two cleanup helpers, and the
 * ".new" and ".old" siblings link gf_replaceWithFresh to gf_finishReplacement, which completes an
 * interrupted run from the journal.
 */
#include "base/util/file_helpers.h"

#include <algorithm>
#include <cerrno>

#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "support/logged_folder_test.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

using FileHelpersTest = dvtn_test::FolderTest;

// The result says that the file is gone, not that something was deleted, so a missing file also
// gives true.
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
    // The target starts with folder.path() because a relative target is resolved from the link's
    // own folder: "f/a.xml" would mean f/f/a.xml.
    fs::create_symlink(folder.path() / "f/a.xml", "f/link.xml");
    // a.xml and b.txt count. The link does not, though it leads to a regular file, and neither
    // does c.xml one level down.
    EXPECT_EQ(zeb::gf_countFiles("f"), 2);
    EXPECT_EQ(zeb::gf_countFiles("missing"), 0);
}

TEST_F(FileHelpersTest, ListIcaoFilesTakesFourLetterStemsOfTheExtensionInAnyCase) {
    // Called before anything is written to the folder, the listing throws, whereas gf_countFiles
    // gives 0 for a missing folder.
    EXPECT_THROW(zeb::gf_listIcaoFiles(".XML"), fs::filesystem_error);
    const fs::path dir = zeb::myThirdpartyFolder();
    // EHAM.xml and LFPG.XML fit. EGLL.txt has the wrong extension, and EHA and EHAMX have three
    // and five letters.
    for (const char* name : {"EHAM.xml", "LFPG.XML", "EGLL.txt", "EHA.xml", "EHAMX.xml"})
        folder.write(dir / name, "x");
    // A folder with a fitting name is not listed, but a link to a regular file is, unlike in
    // gf_countFiles.
    fs::create_directories(dir / "KJFK.xml");
    folder.write("elsewhere/KBOS.xml", "x");
    fs::create_symlink(folder.path() / "elsewhere/KBOS.xml", dir / "KBOS.xml");
    std::vector<std::string> stems = zeb::gf_listIcaoFiles(".XML");
    // Directory iteration has no defined order, so the stems are sorted before comparing.
    std::sort(stems.begin(), stems.end());
    EXPECT_EQ(stems, (std::vector<std::string>{"EHAM", "KBOS", "LFPG"}));
}

TEST_F(FileHelpersTest, RemoveFolderFilesEmptiesTheFolderOrRaisesUserError5) {
    // A missing folder or a path that is a plain file is accepted without error, and the file
    // stays.
    EXPECT_NO_THROW(zeb::gf_removeFolderFiles("missing"));
    folder.write("plain.txt", "x");
    EXPECT_NO_THROW(zeb::gf_removeFolderFiles("plain.txt"));
    EXPECT_TRUE(fs::exists("plain.txt"));

    folder.write("d/a.xml", "a");
    folder.write("d/b.txt", "b");
    // An empty subfolder goes together with the files.
    fs::create_directories("d/empty");
    zeb::gf_removeFolderFiles("d");
    EXPECT_TRUE(fs::is_empty("d"));

    folder.write("e/a.xml", "a");
    // The subfolder holds a file, so it cannot be removed as an empty one, and the helper must
    // report that instead of deleting deeper content.
    folder.write("e/full/x", "x");
    try {
        zeb::gf_removeFolderFiles("e");
        // FAIL() records the failure and returns from the test. It does not throw, so the catch
        // below cannot hide it.
        FAIL() << "no exception";
    } catch (const zeb::UserErrorException& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("5: ")) << e.what();
    }
    EXPECT_TRUE(fs::exists("e/full/x"));
}

namespace {
// Lists files and folders directly in dir, without descending. Sorting makes the result
// comparable, as the iterator's order is unspecified. A missing dir throws.
std::vector<std::string> lf_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST_F(FileHelpersTest, AtomicSaveReplacesTheWholeFileAndLeavesNoTemporary) {
    folder.write("d/state.xml", "old");
    // A leftover with number 0 must neither block the new save nor be touched by it: the name list
    // below still contains it.
    folder.write("d/state.xml.0.tmp", "left by a save that was cut short");
    EXPECT_TRUE(zeb::gf_writeFileAtomically("d/state.xml", "new\r\n"));
    EXPECT_EQ(dvtn_test::TestFolder::read("d/state.xml"), "new\r\n");
    EXPECT_TRUE(zeb::gf_writeFileAtomically("d/fresh.xml", ""));
    EXPECT_EQ(lf_names("d"), (std::vector<std::string>{"fresh.xml", "state.xml", "state.xml.0.tmp"}));

    // A failed save leaves the old file as it was and no temporary behind.
    fs::create_directories("d/folder.xml/inside");
    // A file cannot replace a folder that has content, so the save fails at its target.
    EXPECT_FALSE(zeb::gf_writeFileAtomically("d/folder.xml", "x"));
    // A missing parent folder is not created.
    EXPECT_FALSE(zeb::gf_writeFileAtomically("missing/state.xml", "x"));
    EXPECT_EQ(lf_names("d"), (std::vector<std::string>{"folder.xml", "fresh.xml", "state.xml", "state.xml.0.tmp"}));
}

TEST_F(FileHelpersTest, StaleTemporariesOfASaveAreRemoved) {
    // Only digits between the target's full name and a final ".tmp" mark a leftover, so the .0.tmp
    // and .17.tmp files go, which makes 2. The others lack the number, have "x1" in its place, go
    // on after ".tmp" or belong to another file.
    for (const char* name : {"parameters.xml", "parameters.xml.0.tmp", "parameters.xml.17.tmp", "parameters.xml.tmp",
                             "parameters.xml.x1.tmp", "parameters.xml.1.tmp.bak", "other.xml.1.tmp"})
        folder.write(fs::path("s") / name, "x");
    fs::create_directories("s/parameters.xml.2.tmp");  // not a file: stays
    EXPECT_EQ(zeb::gf_removeStaleTempFiles("s/parameters.xml"), 2);
    EXPECT_EQ(lf_names("s"),
              (std::vector<std::string>{"other.xml.1.tmp", "parameters.xml", "parameters.xml.1.tmp.bak",
                                        "parameters.xml.2.tmp", "parameters.xml.tmp", "parameters.xml.x1.tmp"}));
    EXPECT_EQ(zeb::gf_removeStaleTempFiles("missing/parameters.xml"), 0);
}

TEST_F(FileHelpersTest, StaleTemporariesBelowAFolderAreRemoved) {
    // This variant takes leftovers of whatever file, at whatever depth: two below output, one of
    // them in info, and one four folders down in airports. ".7.tmp" stays because no file name
    // precedes the number.
    for (const char* name : {"output/LiveriesScanned.xml.2.tmp", "output/info/AirportsScanLog.txt.0.tmp",
                             "airports/learned/thirdparty/Some Publisher/EHAM.xml.31.tmp", "output/keep.xml",
                             "output/keep.tmp", "output/.7.tmp", "output/keep.xml.tmp", "output/keep.xml.x7.tmp"})
        folder.write(name, "x");
    fs::create_directories("output/folder.xml.3.tmp");  // not a file: stays
    EXPECT_EQ(zeb::gf_removeStaleTempFilesIn("output"), 2);
    EXPECT_EQ(zeb::gf_removeStaleTempFilesIn("airports"), 1);
    EXPECT_EQ(lf_names("output"), (std::vector<std::string>{".7.tmp", "folder.xml.3.tmp", "info", "keep.tmp",
                                                            "keep.xml", "keep.xml.tmp", "keep.xml.x7.tmp"}));
    // Folders emptied by the cleanup are kept.
    EXPECT_TRUE(fs::is_empty("output/info"));
    EXPECT_EQ(zeb::gf_removeStaleTempFilesIn("missing"), 0);
}

// The states a crash can leave a replacement in, each completed by the next start: every path
// then holds its fresh content, no sibling and no journal remain.
TEST_F(FileHelpersTest, AReplacementCutShortIsCompletedFromItsJournal) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // what the crash left, "<path>=<content>"
    };
    // A path takes two renames, a to a.old and then a.new to a, so the siblings present tell how
    // far it got. In the last case a.old and a.new both exist, so a.old already holds the old
    // content and a/stray must give way to a.new.
    const Case cases[] = {
        {"journal saved, nothing moved", {"a/x=old", "a.new/x=new", "b/y=old", "b.new/y=new", "t/e=old"}},
        {"between the two renames", {"a.old/x=old", "a.new/x=new", "b/y=old", "b.new/y=new", "t/e=old"}},
        {"first path done", {"a/x=new", "a.old/x=old", "b.old/y=old", "b.new/y=new", "t/e=old"}},
        {"old ones being removed", {"a/x=new", "b/y=new", "b.old/y=old", "t/e=old"}},
        {"all done but the journal", {"a/x=new", "b/y=new"}},
        {"a path made after its old content moved aside", {"a.old/x=old", "a/stray=s", "a.new/x=new", "b/y=new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so what the previous one left is cleared first.
        for (const char* path : {"a", "a.new", "a.old", "b", "b.new", "b.old", "t"})
            fs::remove_all(path);
        for (const std::string& file : c.files)
            folder.write(file.substr(0, file.find('=')), file.substr(file.find('=') + 1));
        // The journal has one action and path per line. It is the same in every case, so steps
        // already done, such as removing a missing t, must pass without error.
        folder.write("swap.txt", "replace a\nreplace b\nremove t\n");
        EXPECT_TRUE(zeb::gf_finishReplacement("swap.txt"));
        // AppData is there without this test making it. The list also proves that t, swap.txt and
        // the siblings are gone.
        EXPECT_EQ(lf_names("."), (std::vector<std::string>{"AppData", "a", "b"}));
        EXPECT_EQ(lf_names("a"), std::vector<std::string>{"x"});
        EXPECT_EQ(dvtn_test::TestFolder::read("a/x"), "new");
        EXPECT_EQ(dvtn_test::TestFolder::read("b/y"), "new");
    }
    EXPECT_FALSE(zeb::gf_finishReplacement("swap.txt"));  // none left
}

TEST_F(FileHelpersTest, ReplacementPutsFreshSiblingsInPlace) {
    folder.write("a/x", "old");
    folder.write("a.new/x", "new");
    folder.write("n.new/z", "new");  // a path that did not exist before
    folder.write("t/e", "old");
    fs::create_directories("kept");  // no fresh sibling: stays as it was
    // The arguments are the journal, the paths to replace and the paths to remove. The name list
    // below shows that the journal is deleted at the end.
    zeb::gf_replaceWithFresh("swap.txt", {"a", "n", "kept"}, {"t"});
    EXPECT_EQ(lf_names("."), (std::vector<std::string>{"AppData", "a", "kept", "n"}));
    EXPECT_EQ(dvtn_test::TestFolder::read("a/x"), "new");
    EXPECT_EQ(dvtn_test::TestFolder::read("n/z"), "new");
}

// Needs the log because a batch destroyed without finish() reports its failures only there.
class FolderSyncBatchTest : public dvtn_test::LoggedFolderTest {};

TEST_F(FolderSyncBatchTest, FlushesEachFolderOnceAndReportsFailures) {
    fs::create_directories("d");
    // The first three entries spell the same folder, and "missing" is given twice but must be
    // reported once.
    zeb::FolderSyncBatch batch({"d", "d/.", "./d", "missing", "missing"});
    EXPECT_TRUE(zeb::gf_writeFileAtomically("d/a.xml", "a"));  // flushed by the batch, not by the save
    const auto failed = batch.finish();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, "missing");
    EXPECT_EQ(failed[0].second, ENOENT);
    EXPECT_TRUE(batch.finish().empty());  // flushed once
    { const zeb::FolderSyncBatch unfinished({"gone"}); }
    // The batch in the block above was never finished, so its destructor does the flush and logs
    // the failure. Failures returned by finish() are left to the caller, hence no line about
    // "missing".
    const auto lines = logLines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.starts_with("gone could not be flushed to the disk: "); }),
        1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("missing") != std::string::npos; }),
              0);
}
