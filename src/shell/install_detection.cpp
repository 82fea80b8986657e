/*
 * Looks for the packages folder in two stages and accepts a result only when it holds both the
 * Community folder and the official one. The Steam location is tried first; if it fails that test,
 * the path is read from the first UserCfg.opt found. MSFS_2020 selects the folder names used along
 * the way, and failed steps are mostly logged, so that the log shows where the search went.
 */
#include "shell/install_detection.h"

#include <string>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/shell_folder.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"

namespace fs = std::filesystem;

namespace zeb {

namespace {

bool lf_is2020() {
    return MSFS_2020.value;
}

const char* lf_storePackageFamily() {
    return lf_is2020() ? "Microsoft.FlightSimulator_8wekyb3d8bbwe" : "Microsoft.Limitless_8wekyb3d8bbwe";
}

const char* lf_simFolderName() {
    return lf_is2020() ? "Microsoft Flight Simulator" : "Microsoft Flight Simulator 2024";
}

const char* lf_officialFolderName() {
    return lf_is2020() ? officialFolderName : official2024FolderName;
}

// Both subfolders are required, so a folder with Community alone is rejected.
bool lf_isPackagesRoot(const fs::path& p) {
    return !p.empty() && fs::exists(p) && fs::exists(p / communityFolderName) &&
           fs::exists(p / lf_officialFolderName());
}

fs::path lf_steamPackagesFolder() {
    const fs::path candidate = gf_shellFolderPath(csidlAppData) / lf_simFolderName() / "Packages";
    if (!fs::exists(candidate))
        return {};
    gf_log(fmt::format("Steam packages:{}", candidate.string()));
    return candidate;
}

fs::path lf_findUserCfg() {
    const fs::path local = gf_shellFolderPath(csidlLocalAppData);
    const fs::path roaming = gf_shellFolderPath(csidlAppData);
    const std::pair<fs::path, const char*> candidates[] = {
        {local / "Packages" / lf_storePackageFamily() / "LocalCache" / "UserCfg.opt", "MSFS detection, no Store:{}"},
        {roaming / lf_simFolderName() / "UserCfg.opt", "MSFS detection, no Steam1:{}"},
        {local / "Packages" / "Microsoft.FlightDashboard_8wekyb3d8bbwe" / "LocalCache" / "UserCfg.opt",
         "MSFS detection, no Steam2:{}"},
        {local / "MSFSPackages" / "UserCfg.opt", "MSFS detection, no Boxed:{}"},
    };
    // The first existing file wins, even if it turns out to hold no usable path; the later ones
    // are then not looked at.
    for (const auto& [file, missing] : candidates) {
        if (fs::exists(file))
            return file;
        // The format text comes from the table at run time, so fmt cannot check it while
        // compiling. Each entry needs exactly one placeholder.
        gf_log(fmt::format(fmt::runtime(missing), file.string()));
    }
    // Returned although it was not found, so the caller has to test for existence again.
    return candidates[3].first;
}

// The first line holding the key decides, even when its folder does not exist.
bool lf_parseInstalledPackagesLine(fs::path& result, const std::string& line) {
    if (line.find("InstalledPackagesPath") == std::string::npos)
        return false;
    result = fs::path(gf_quotedText(line));
    if (!fs::exists(result))
        result.clear();
    return true;
}

fs::path lf_installedPackagesPath() {
    const fs::path file = lf_findUserCfg();
    if (!fs::exists(file)) {
        gf_log("No UserCfg.opt found?");
        return {};
    }
    fs::path result;
    TextFile cfg{file, {}};
    // A null result means there are no lines to search, and the path stays empty.
    if (const auto* lines = cfg.read(32)) {
        for (const auto& line : *lines) {
            if (lf_parseInstalledPackagesLine(result, line))
                break;
        }
    }
    gf_log(fmt::format("UserCfg.opt: InstalledPackagesPath={}",
                       result.empty() ? std::string("???") : gf_escapeForLog(result.string())));
    return result;
}

}  // namespace

fs::path gf_detectPackagesRoot() {
    fs::path r = lf_steamPackagesFolder();
    if (!lf_isPackagesRoot(r))
        r = lf_installedPackagesPath();
    // Tests whichever path is left, so an existing folder named in UserCfg.opt still ends as empty
    // when a subfolder is absent.
    if (!lf_isPackagesRoot(r))
        r.clear();
    return r;
}

}  // namespace zeb
