/*
 * Checks how gf_detectPackagesRoot finds the packages folder of the selected simulator and how
 * gf_installSubPath builds a path below the configured one. Each detection test lays out folders
 * and UserCfg.opt files inside its test folder, runs the detection and compares the returned path
 * and the lines logged on the way. The order pinned here is the Steam packages folder first, then
 * UserCfg.opt at the Store, Steam1, Steam2 and Boxed locations. MSFS_2020 picks the folder names,
 * so it has to be set before a detection runs.
 */
#include "shell/install_detection.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "support/logged_folder_test.h"

namespace fs = std::filesystem;
using namespace zeb;

namespace {

class InstallDetectionTest : public dvtn_test::LoggedFolderTest {
  protected:
    // The setting is global, so it is put to 2024 here; a test for the 2020 simulator switches it
    // on itself.
    void SetUp() override {
        LoggedFolderTest::SetUp();
        MSFS_2020.value = false;
    }
    // A packages folder with Community and the official folder of the selected simulator.
    fs::path makePackages(const fs::path& where, const char* official = "Official2024") const {
        fs::create_directories(where / "Community");
        // With nullptr the official folder is left out, which makes a packages folder the
        // detection must pass over.
        if (official)
            fs::create_directories(where / official);
        return where;
    }
    fs::path storeCfg2024() const {
        return folder.localAppData() / "Packages" / "Microsoft.Limitless_8wekyb3d8bbwe" / "LocalCache" / "UserCfg.opt";
    }
};

TEST_F(InstallDetectionTest, SteamPackagesFolderComesFirst) {
    const auto steam = makePackages(folder.appData() / "Microsoft Flight Simulator 2024" / "Packages");
    folder.write(storeCfg2024(), "InstalledPackagesPath \"/nowhere\"\n");
    EXPECT_EQ(gf_detectPackagesRoot(), steam);
    // The single log line proves the search ended here: the Store file with its "/nowhere" path
    // was not consulted.
    EXPECT_EQ(logLines(), std::vector<std::string>{"Steam packages:" + steam.string()});
}

TEST_F(InstallDetectionTest, UserCfgNamesThePackagesFolder) {
    // The Steam folder lacks Official2024, so UserCfg.opt decides.
    makePackages(folder.appData() / "Microsoft Flight Simulator 2024" / "Packages", nullptr);
    const auto packages = makePackages(folder.path() / "D" / "MSFS");
    // The CRLF line ends must not reach the result: the path ends at the closing quote.
    folder.write(storeCfg2024(), "Version 1\r\nInstalledPackagesPath \"" + packages.string() + "\"\r\n");
    EXPECT_EQ(gf_detectPackagesRoot(), packages);
    EXPECT_EQ(logLines().back(), "UserCfg.opt: InstalledPackagesPath=" + packages.string());
}

TEST_F(InstallDetectionTest, FirstKeyLineDecidesEvenWhenItsFolderIsMissing) {
    const auto packages = makePackages(folder.path() / "real");
    folder.write(folder.appData() / "Microsoft Flight Simulator 2024" / "UserCfg.opt",
                 "InstalledPackagesPath \"" + (folder.path() / "gone").string() + "\"\nInstalledPackagesPath \"" +
                     packages.string() + "\"\n");
    // The first key line names a folder that does not exist, and the valid second line is not
    // tried, so the result is empty.
    EXPECT_EQ(gf_detectPackagesRoot(), fs::path());
    const auto lines = logLines();
    // Two lines only: once a UserCfg.opt is found at Steam1, the locations after it are not looked
    // up.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "MSFS detection, no Store:" + storeCfg2024().string());
    EXPECT_EQ(lines[1], "UserCfg.opt: InstalledPackagesPath=???");
}

TEST_F(InstallDetectionTest, NothingInstalledLogsEveryLocation) {
    EXPECT_EQ(gf_detectPackagesRoot(), fs::path());
    const auto local = folder.localAppData(), roaming = folder.appData();
    // Comparing the whole list pins the search order as well as the texts.
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{
                  "MSFS detection, no Store:" + storeCfg2024().string(),
                  "MSFS detection, no Steam1:" + (roaming / "Microsoft Flight Simulator 2024" / "UserCfg.opt").string(),
                  "MSFS detection, no Steam2:" +
                      (local / "Packages" / "Microsoft.FlightDashboard_8wekyb3d8bbwe" / "LocalCache" / "UserCfg.opt")
                          .string(),
                  "MSFS detection, no Boxed:" + (local / "MSFSPackages" / "UserCfg.opt").string(),
                  "No UserCfg.opt found?",
              }));
}

TEST_F(InstallDetectionTest, Simulator2020UsesItsOwnNames) {
    MSFS_2020.value = true;
    // A 2024 install alone is not found for 2020.
    makePackages(folder.appData() / "Microsoft Flight Simulator 2024" / "Packages");
    const auto packages = makePackages(folder.path() / "fs2020", "Official");
    folder.write(folder.localAppData() / "MSFSPackages" / "UserCfg.opt",
                 "InstalledPackagesPath " + packages.string() + "\n");  // no quotes: the whole line
    EXPECT_EQ(gf_detectPackagesRoot(), fs::path());
    folder.write(folder.localAppData() / "MSFSPackages" / "UserCfg.opt",
                 "InstalledPackagesPath \"" + packages.string() + "\"\n");
    EXPECT_EQ(gf_detectPackagesRoot(), packages);
    // The log runs on over both detections; entry 0 belongs to the first.
    EXPECT_EQ(logLines()[0],
              "MSFS detection, no Store:" + (folder.localAppData() / "Packages" /
                                             "Microsoft.FlightSimulator_8wekyb3d8bbwe" / "LocalCache" / "UserCfg.opt")
                                                .string());
}

TEST_F(InstallDetectionTest, InstallSubPath) {
    MSFS_2024_INSTALL_PATH.value = "/D/Packages";
    MSFS_INSTALL_PATH.value = "/E/Packages2020";
    // No such folder exists here: the path is only joined, not looked up.
    EXPECT_EQ(gf_installSubPath("Community"), fs::path("/D/Packages/Community"));
    MSFS_2020.value = true;
    EXPECT_EQ(gf_installSubPath("Community"), fs::path("/E/Packages2020/Community"));
}

}  // namespace
