#pragma once
// Finds the simulator's packages folder (the folder that holds "Community" and the official
// packages) for the generation chosen by MSFS_2020: first the Steam packages folder, then the
// "InstalledPackagesPath" line of the simulator's UserCfg.opt in its known locations.
#include <filesystem>

#include "base/folders.h"  // gf_installSubPath

namespace zeb {

// The packages folder, or an empty path when none was found.
std::filesystem::path gf_detectPackagesRoot();

}  // namespace zeb
