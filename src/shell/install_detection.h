#pragma once
// Finds the simulator's packages folder (the folder that holds "Community" and the official
// packages) for the generation chosen by MSFS_2020: first the Steam packages folder, then the
// "InstalledPackagesPath" line of the simulator's UserCfg.opt in its known locations.
#include <filesystem>

namespace zeb {

// The packages folder, or an empty path when none was found.
std::filesystem::path gf_detectPackagesRoot();

// The stored install path of the selected simulator (MSFS_INSTALL_PATH or
// MSFS_2024_INSTALL_PATH) joined with sub. Neither is tested for existence.
std::filesystem::path gf_installSubPath(const std::filesystem::path& sub);

}  // namespace zeb
