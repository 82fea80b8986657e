/*
 * Serves the program's paths as references to constants that live until the program ends. A path
 * made of others gets its parts by calling their functions, so the order of first use does not
 * matter. The settings folder is looked up once and then stays fixed for the run. The random
 * engine exists once per thread, while the install path is worked out anew at each call, so it
 * follows a changed setting.
 */
#include "base/folders.h"

#include "base/config_params.h"
#include "base/util/shell_folder.h"
#include "base/util/version.h"

namespace fs = std::filesystem;

namespace zeb {

// Each name is a function-local constant, built on first use.
#define DVTN_PATH(function, expression)           \
    const fs::path& function() {                  \
        static const fs::path value = expression; \
        return value;                             \
    }

DVTN_PATH(docsFolder, "docs")
DVTN_PATH(airportsFolder, "airports")
DVTN_PATH(inputFolder, "input")
DVTN_PATH(learnedFolder, "learned")
DVTN_PATH(myParvolanFolder, airportsFolder() / "my_parvolan")
DVTN_PATH(myThirdpartyFolder, airportsFolder() / "my_thirdparty")
DVTN_PATH(learnedStockFolder, airportsFolder() / learnedFolder() / "stock")
DVTN_PATH(learnedParvolanFolder, airportsFolder() / learnedFolder() / "parvolan")
DVTN_PATH(learnedThirdpartyFolder, airportsFolder() / learnedFolder() / "thirdparty")
DVTN_PATH(myParkAirportsFile, airportsFolder() / "my_park_airports.txt")
DVTN_PATH(outputFolder, "output")
DVTN_PATH(outputInfoFolder, outputFolder() / "info")
DVTN_PATH(outputErrorsFolder, outputFolder() / "errors")
DVTN_PATH(liveriesScannedFile, outputFolder() / "LiveriesScanned.xml")
DVTN_PATH(myRegcodesFolder, inputFolder() / "my_regcodes")
DVTN_PATH(tbloFolder, "TBLO")
DVTN_PATH(callsignObjectIdFile, "Callsign2ObjectId.txt")
DVTN_PATH(installerFile, "install_new_version.exe")
DVTN_PATH(versionJsonFile, "version.json")
DVTN_PATH(appDataFolder, gf_shellFolderPath(csidlAppData) / std::string(programName))

#undef DVTN_PATH

const std::string& parametersPath() {
    // Static, because the caller gets a reference that must outlive the call.
    static const std::string value = (appDataFolder() / "parameters.xml").string();
    return value;
}

std::mt19937& threadRng() {
    // The reference belongs to the calling thread: handed to another one, it would be used without
    // a lock and would dangle once this thread ends.
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

std::filesystem::path gf_installSubPath(const std::filesystem::path& sub) {
    // getValue() returns a copy, so a change of the setting by another thread cannot disturb the
    // join. An empty root gives sub alone, and an absolute sub replaces root.
    const std::string root = MSFS_2020.value ? MSFS_INSTALL_PATH.getValue() : MSFS_2024_INSTALL_PATH.getValue();
    return std::filesystem::path(root) / sub;
}

}  // namespace zeb
