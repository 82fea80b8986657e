#pragma once
// The user's shell folders as paths.
#include <filesystem>

namespace zeb {

// The folder kinds the program asks for, by their values on its home platform.
inline constexpr int csidlAppData = 0x001a;       // the roaming settings folder (%APPDATA%)
inline constexpr int csidlLocalAppData = 0x001c;  // the local settings folder (%LOCALAPPDATA%)

// The folder of that kind for the current user, or an empty path when it cannot be obtained
// (also for any other kind).
std::filesystem::path gf_shellFolderPath(int csidl);

}  // namespace zeb
