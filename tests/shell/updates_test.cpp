/*
 * Runs the program version check and the myparvolan package update against a local HTTP test
 * server, and judges both by the files left on disk, the log lines and the stored version. A test
 * first serves a version file, and a zip where one is needed, then calls the update function and
 * looks at the results. Serving a path again replaces its answer, which lets one test go through
 * several broken downloads. The relative paths in the checks lie in the test folder, where the
 * update functions also put their downloads. The last test needs no server: it covers the clean-up
 * when the parameters are read after a program update.
 */
#include "shell/updates.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/downloader.h"
#include "base/errors.h"
#include "base/folders.h"
#include "base/zip_archive.h"
#include "support/http_test_server.h"
#include "support/logged_folder_test.h"
#include "support/settings_fixture.h"
#include "support/zip_bytes.h"

namespace fs = std::filesystem;
using namespace zeb;
using dvtn_test::SettingsTest;
using dvtn_test::zipBytes;

namespace {

// Compares whole lines, so a message with extra text before or after it does not count as found.
bool lf_contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class UpdatesTest : public dvtn_test::LoggedFolderTest {
  protected:
    void SetUp() override {
        LoggedFolderTest::SetUp();
        // The address ends in a slash and the program adds the rest: "downloads/" plus
        // "release/version.json" gives the path served below.
        DOWNLOAD_SERVER.value = server.url("downloads/");
        gf_setDownloadTimeouts({5, 2});
    }
    // Each test gets a new fixture object and with it a new server, so served paths and the
    // request list do not carry over.
    dvtn_test::HttpTestServer server;
};

TEST_F(UpdatesTest, ProgramNotNewerOnTheServerDownloadsNothing) {
    // The version may come as plain text or as JSON. The JSON one is 9.99.0: the major number
    // decides first, so minor 99 does not make it newer.
    for (const char* version : {"10.9.8", "10.9.7", "{\"major\": 9, \"minor\": 99, \"patch\": 0}"}) {
        server.serve("/downloads/release/version.json", version);
        // The log grows through the loop, so each round compares with the count just before its
        // own call.
        const auto logged = logLines().size();
        EXPECT_NO_THROW(gf_checkProgramVersion());
        EXPECT_EQ(logLines().size(), logged) << version;  // nothing logged
    }
    // The whole request list is compared: three version requests and nothing else, so no installer
    // was asked for.
    EXPECT_EQ(server.requests(), std::vector<std::string>(3, "/downloads/release/version.json"));
    EXPECT_FALSE(fs::exists(installerFile()));
}

TEST_F(UpdatesTest, NewerProgramIsUnpackedAndTheUserToldWhereItIs) {
    // Version parts compare as numbers: 10.10.0 is newer than 10.9.8, though as text it would sort
    // before it.
    server.serve("/downloads/release/version.json", "10.10.0");
    // The zip's name is built from the served version. Its single file may have another name and
    // lie in a folder: setup/install.exe ends up as install_new_version.exe, and the folder entry
    // does not count as a second file.
    server.serve("/downloads/release/setup_Dorvantine_d_v10.10.0.zip",
                 zipBytes({{"setup/install.exe", std::string(700000, 'M')}}, {"setup"}));
    // An installer left from an earlier update must be replaced; the full comparison below would
    // show any rest of it.
    folder.write("install_new_version.exe", "old installer");
    // The new version is reported by an exception whose text tells the user what to run, so the
    // text is checked as well as the type.
    try {
        gf_checkProgramVersion();
        ADD_FAILURE() << "no new-version error";
    } catch (const UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "New version 10.10.0 available. Exit here, and run as administrator:   \"" +
                                             (folder.path() / "install_new_version.exe").string() + "\"");
    }
    EXPECT_EQ(dvtn_test::TestFolder::read("install_new_version.exe"), std::string(700000, 'M'));
    EXPECT_FALSE(fs::exists("setup_Dorvantine_d_v10.10.0.zip"));
    EXPECT_TRUE(lf_contains(logLines(), "setup_Dorvantine_d_v10.10.0.zip unzipped to install_new_version.exe"));
}

TEST_F(UpdatesTest, FailedInstallerDownloadKeepsTheRunningVersion) {
    const std::string manual =
        "The downloading/unzipping of the new version failed? Try manually via marvostel website";
    // Only the version file is served at first, so the newer version is seen but its zip cannot be
    // downloaded.
    server.serve("/downloads/release/version.json", "11.0.0");
    // Missing on the server.
    EXPECT_NO_THROW(gf_checkProgramVersion());
    auto lines = logLines();
    EXPECT_TRUE(lf_contains(lines, "Downloading program installer file version 11.0.0 failed"));
    EXPECT_EQ(lines.back(), manual);
    // Not a zip, a zip of two files, and an installer whose data is damaged: none gives an
    // installer to run, not even a partial one.
    const std::string installer = std::string(20000, 'M') + std::string(20000, 'Z');
    for (const std::string& body : {std::string("<html>error</html>"), zipBytes({{"a.exe", "a"}, {"b.exe", "b"}}),
                                    dvtn_test::damageEntry(zipBytes({{"setup.exe", installer}}), "setup.exe")}) {
        server.serve("/downloads/release/setup_Dorvantine_d_v11.0.0.zip", body);
        EXPECT_NO_THROW(gf_checkProgramVersion());
        EXPECT_FALSE(fs::exists(installerFile()));
        EXPECT_FALSE(fs::exists("setup_Dorvantine_d_v11.0.0.zip"));
        EXPECT_EQ(logLines().back(), manual);
    }
    // The log keeps the lines of all rounds, so one search after the loop finds the read error of
    // the damaged zip.
    EXPECT_TRUE(lf_contains(logLines(), "===> unzipping error code : " + std::to_string(zipReadFailed)));
}

TEST_F(UpdatesTest, NoProgramVersionFile) {
    EXPECT_NO_THROW(gf_checkProgramVersion());
    EXPECT_EQ(logLines().back(), "===> Program Version file not found?");
}

class PackageTest : public UpdatesTest {
  protected:
    void SetUp() override {
        UpdatesTest::SetUp();
        server.serve("/downloads/myparvolan24/version.json", "1.0.0");
        // This setting is global and a successful update writes 1.0.0 into it, so it is set again
        // before each test.
        MYPARVOLAN24_VERSION.value = "";
        fs::create_directories(folder.appData() / "Dorvantine");  // where the new version is saved
    }
    void servePackage(const std::string& bytes) { server.serve("/downloads/myparvolan24/my_parvolan2024.zip", bytes); }
    // Counts requests for the zip, whether or not the package could then be installed.
    int packageDownloads() const {
        // Both iterators must come from the same list, so it is fetched once and kept.
        const auto r = server.requests();
        return static_cast<int>(std::count(r.begin(), r.end(), "/downloads/myparvolan24/my_parvolan2024.zip"));
    }
};

TEST_F(PackageTest, FirstInstallUnpacksLinkFilesFlat) {
    fs::create_directories(myParvolanFolder());
    folder.write("airports/my_parvolan/OLD.txt", "from an older package");
    // Only the stem of an entry's name is used, with .txt added: sub/EHAM.xml becomes EHAM.txt and
    // ../escape.txt becomes escape.txt. The stem "bad name!" is refused, so three of the four
    // files are written.
    servePackage(zipBytes({{"sub/EHAM.xml", "archive/parvolan/EHAM.xml\n"},
                           {"EDDM.txt", "archive/parvolan/EDDM.xml\n"},
                           {"../escape.txt", "stays inside"},
                           {"bad name!.txt", "skipped"}},
                          {"sub"}));
    EXPECT_TRUE(gf_updateMyParvolan());
    // Written as the program writes its text files, with CR LF line ends.
    EXPECT_EQ(dvtn_test::TestFolder::read("airports/my_parvolan/EHAM.txt"), "archive/parvolan/EHAM.xml\r\n");
    EXPECT_TRUE(fs::exists("airports/my_parvolan/EDDM.txt"));
    EXPECT_TRUE(fs::exists("airports/my_parvolan/escape.txt"));
    EXPECT_FALSE(fs::exists("escape.txt"));
    EXPECT_FALSE(fs::exists("airports/my_parvolan/OLD.txt"));
    // Counts everything in the folder, so a leftover "sub" folder or a file under an unexpected
    // name would show here.
    EXPECT_EQ(std::distance(fs::directory_iterator(myParvolanFolder()), fs::directory_iterator()), 3);
    EXPECT_FALSE(fs::exists("my_parvolan2024.zip"));
    EXPECT_EQ(MYPARVOLAN24_VERSION.getValue(), "1.0.0");
    const auto lines = logLines();
    EXPECT_TRUE(lf_contains(lines, "my_parvolan2024.zip unzipped 3 files"));
    EXPECT_EQ(lines.back(), "myparvolan has been updated to version 1.0.0");
    // Saved: parameters.xml holds the new version.
    EXPECT_NE(dvtn_test::TestFolder::read(parametersPath()).find("1.0.0"), std::string::npos);
}

TEST_F(PackageTest, EqualVersionsDownloadOnlyWhenTheFolderIsMissing) {
    MYPARVOLAN24_VERSION.value = "1.0.0";
    servePackage(zipBytes({{"EHAM.txt", "archive/parvolan/EHAM.xml\n"}}));
    fs::create_directories(myParvolanFolder());
    EXPECT_FALSE(gf_updateMyParvolan());
    EXPECT_EQ(packageDownloads(), 0);

    // Removing the folder is the only change between the two calls; the versions are still equal,
    // so the missing folder alone causes the download.
    fs::remove_all(myParvolanFolder());
    EXPECT_TRUE(gf_updateMyParvolan());
    EXPECT_EQ(packageDownloads(), 1);
    EXPECT_TRUE(fs::exists("airports/my_parvolan/EHAM.txt"));
}

TEST_F(PackageTest, AMissingAirportsFolderIsMade) {
    servePackage(zipBytes({{"EHAM.txt", "archive/parvolan/EHAM.xml\n"}}));
    // The folder must be missing beforehand, or the test would show nothing about its creation.
    ASSERT_FALSE(fs::exists(airportsFolder()));
    EXPECT_TRUE(gf_updateMyParvolan());
    EXPECT_TRUE(fs::exists("airports/my_parvolan/EHAM.txt"));
}

TEST_F(PackageTest, BrokenPackageLeavesTheInstalledOneAlone) {
    // Older than the served 1.0.0, and it stays so after each failure, so every round really tries
    // the download.
    MYPARVOLAN24_VERSION.value = "0.9.0";
    folder.write("airports/my_parvolan/EHAM.txt", "installed");
    // Not a zip, an empty body, and zips that open but hold no file to unpack (only a folder, only
    // names that are no plain stems): the installed package stays as it is.
    for (const std::string& body : {std::string("<html>not a zip</html>"), std::string(), zipBytes({}, {"sub"}),
                                    zipBytes({{"../bad name!.txt", "x"}, {"a.b/c d.txt", "y"}})}) {
        servePackage(body);
        EXPECT_FALSE(gf_updateMyParvolan());
        EXPECT_EQ(dvtn_test::TestFolder::read("airports/my_parvolan/EHAM.txt"), "installed");
        EXPECT_EQ(MYPARVOLAN24_VERSION.getValue(), "0.9.0");
        EXPECT_FALSE(fs::exists("my_parvolan2024.zip"));
    }
    // Not on the server at all.
    server.serve("/downloads/myparvolan24/my_parvolan2024.zip", "gone", 404);
    // The 404 answer has a body, "gone", but it is not taken for a package.
    EXPECT_FALSE(gf_updateMyParvolan());
    EXPECT_EQ(dvtn_test::TestFolder::read("airports/my_parvolan/EHAM.txt"), "installed");
}

TEST_F(PackageTest, EntryThatCannotBeReadKeepsTheOldVersion) {
    MYPARVOLAN24_VERSION.value = "0.9.0";
    fs::create_directories(myParvolanFolder());
    const std::string link = "archive/parvolan/EDDM.xml\n" + std::string(20000, '#') + std::string(20000, '+');
    // The good entry comes first and the damaged one second, so the update fails when part of the
    // package is already written.
    servePackage(dvtn_test::damageEntry(zipBytes({{"EHAM.txt", "archive/parvolan/EHAM.xml\n"}, {"EDDM.txt", link}}),
                                        "EDDM.txt"));
    EXPECT_FALSE(gf_updateMyParvolan());
    // Only the file really written counts, and the version stays, so the next start tries again.
    EXPECT_TRUE(fs::exists("airports/my_parvolan/EHAM.txt"));
    EXPECT_FALSE(fs::exists("airports/my_parvolan/EDDM.txt"));
    EXPECT_TRUE(lf_contains(logLines(), "my_parvolan2024.zip unzipped 1 files"));
    EXPECT_EQ(MYPARVOLAN24_VERSION.getValue(), "0.9.0");
    EXPECT_FALSE(fs::exists("my_parvolan2024.zip"));
    servePackage(zipBytes({{"EHAM.txt", "archive/parvolan/EHAM.xml\n"}, {"EDDM.txt", "archive/parvolan/EDDM.xml\n"}}));
    EXPECT_TRUE(gf_updateMyParvolan());
    // One request for the damaged package and one for the good one: the version kept at 0.9.0 led
    // to the second try.
    EXPECT_EQ(packageDownloads(), 2);
    EXPECT_EQ(MYPARVOLAN24_VERSION.getValue(), "1.0.0");
}

TEST_F(PackageTest, NoVersionOnTheServer) {
    // Replaces the 1.0.0 that the set-up served.
    server.serve("/downloads/myparvolan24/version.json", "gone", 404);
    EXPECT_FALSE(gf_updateMyParvolan());
    EXPECT_EQ(logLines().back(), "===> No myparvolan version info found at the DVTN server?");
    EXPECT_EQ(packageDownloads(), 0);
}

// After a program update the old installer goes; when it cannot, the rescans are still forced.
TEST_F(SettingsTest, OldInstallerThatCannotBeRemovedDoesNotStopTheRescans) {
    // A stored version older than the running one marks the first start after an update. Both
    // scans are stored as false, so finding them true below can only come from the forced rescans.
    writeParamElements(
        "<parameter name=\"PROGRAM_VERSION\" value=\"10.9.7\"/>\n"
        "<parameter name=\"SCAN_LIVERIES\" value=\"false\"/>\n"
        "<parameter name=\"SCAN_AIRPORTS\" value=\"false\"/>\n");
    // A folder with a file in it cannot be removed by a plain remove, which makes the failure
    // certain on every run.
    folder.write("install_new_version.exe/inside", "a folder that is not empty");
    EXPECT_NO_THROW(gf_readParameters());
    EXPECT_TRUE(SCAN_LIVERIES.value);
    EXPECT_TRUE(SCAN_AIRPORTS.value);
    EXPECT_NE(logText().find("===> install_new_version.exe could not be removed"), std::string::npos);
}

}  // namespace
