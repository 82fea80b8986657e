#pragma once
// The program's folders and file names, and its other process-wide helpers.
// Most names are relative to the working directory, which is the program folder; the user's own
// files live in the settings folder (appDataFolder). Every path is built on its first use, so
// nothing here runs during static initialisation, and the settings folder is taken from the
// environment at that moment.
#include <filesystem>
#include <random>
#include <string>

namespace zeb {

// Folders and files relative to the program folder.
const std::filesystem::path& docsFolder();               // docs: must exist in the program folder
const std::filesystem::path& airportsFolder();           // airports
const std::filesystem::path& inputFolder();              // input: airport table, model database, codes
const std::filesystem::path& learnedFolder();            // learned: the word of the learned files' folders
const std::filesystem::path& myParvolanFolder();         // airports/my_parvolan
const std::filesystem::path& myThirdpartyFolder();       // airports/my_thirdparty
const std::filesystem::path& learnedStockFolder();       // airports/learned/stock
const std::filesystem::path& learnedParvolanFolder();    // airports/learned/parvolan
const std::filesystem::path& learnedThirdpartyFolder();  // airports/learned/thirdparty
const std::filesystem::path& myParkAirportsFile();       // airports/my_park_airports.txt
const std::filesystem::path& outputFolder();             // output
const std::filesystem::path& outputInfoFolder();         // output/info
const std::filesystem::path& outputErrorsFolder();       // output/errors
const std::filesystem::path& liveriesScannedFile();      // output/LiveriesScanned.xml
const std::filesystem::path& myRegcodesFolder();         // input/my_regcodes
const std::filesystem::path& tbloFolder();               // TBLO
const std::filesystem::path& callsignObjectIdFile();     // Callsign2ObjectId.txt
const std::filesystem::path& installerFile();            // install_new_version.exe
const std::filesystem::path& versionJsonFile();          // version.json

// The settings folder: the user's roaming settings folder joined with "Dorvantine"; the relative
// folder "Dorvantine" when the user's folder cannot be found. Not created here.
const std::filesystem::path& appDataFolder();
// appDataFolder/parameters.xml as a narrow text, the form the XML reader and writer take.
const std::string& parametersPath();

// Names used inside other paths.
inline constexpr char communityFolderName[] = "Community";
inline constexpr char official2024FolderName[] = "Official2024";
inline constexpr char officialFolderName[] = "Official";
inline constexpr char fsBaseWord[] = "fs-base";  // scenery paths holding it are not scanned
inline constexpr char airportsTableFileName[] = "airports_msfs.xml";
inline constexpr char insideSystemsFolderName[] = "InsideSystems";  // holds RealTraffic.jar

// Shared text constants.
inline constexpr char emptyText[] = "";
inline constexpr char pluralS[] = "s";
inline constexpr char specialMark[] = "#";  // marks a special livery in registration-code lines
inline constexpr char zeroText[] = "0";
inline constexpr char nameAttribute[] = "name";
inline constexpr char valueAttribute[] = "value";
inline constexpr char xpathSlash[] = "/";
inline constexpr char xpathOpen[] = "[";
inline constexpr char xpathAt[] = "@";
inline constexpr char xpathEquals[] = "=";
inline constexpr char xpathQuote[] = "'";
inline constexpr char xpathClose[] = "]";

// The calling thread's own random engine, seeded once from std::random_device before its first
// draw. Every random choice of the program draws from it, so threads never share random state.
std::mt19937& threadRng();

// The stored install path of the selected simulator (MSFS_INSTALL_PATH or
// MSFS_2024_INSTALL_PATH, by MSFS_2020) joined with sub. Neither is tested for existence.
std::filesystem::path gf_installSubPath(const std::filesystem::path& sub);

}  // namespace zeb
