/*
 * Checks where the program looks for its files: the settings folder follows the user's
 * environment, while the working folders are relative paths.
 */
#include "base/folders.h"

#include <cstdlib>

#include "airportdata/apf_folders.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

using FoldersTest = dvtn_test::FolderTest;

TEST_F(FoldersTest, SettingsFolderComesFromTheEnvironmentAtFirstUse) {
    EXPECT_EQ(zeb::appDataFolder(), folder.appData() / "Dorvantine");
    EXPECT_EQ(zeb::parametersPath(), (folder.appData() / "Dorvantine" / "parameters.xml").string());
    // Asking for the path must not create the folder.
    EXPECT_FALSE(fs::exists(zeb::appDataFolder()));  // created by the entry, not here
}

// All three variables have to go, since one that is left could still supply a user folder. The
// path then depends on the current folder.
TEST(FoldersNoHomeTest, WithoutAUserFolderTheSettingsFolderIsRelative) {
    ::unsetenv("APPDATA");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(zeb::appDataFolder(), fs::path("Dorvantine"));
    EXPECT_EQ(zeb::parametersPath(), "Dorvantine/parameters.xml");
}

TEST(FoldersTest2, WorkingFoldersAreRelativeToTheProgramFolder) {
    // Being relative, these resolve against the current folder, so the process has to run in the
    // program folder for them to be found.
    EXPECT_EQ(zeb::learnedThirdpartyFolder(), fs::path("airports/learned/thirdparty"));
    EXPECT_EQ(zeb::airportsLearnedFolder(), fs::path("airports/learned"));
    EXPECT_EQ(zeb::myRegcodesFolder(), fs::path("input/my_regcodes"));
    EXPECT_EQ(zeb::liveriesScannedFile(), fs::path("output/LiveriesScanned.xml"));
    EXPECT_EQ(zeb::myParkAirportsFile(), fs::path("airports/my_park_airports.txt"));
    EXPECT_TRUE(zeb::installerFile().is_relative());
}
