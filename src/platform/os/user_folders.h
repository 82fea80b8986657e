#pragma once
// The user's folders for the program's files: the roaming settings folder (%APPDATA% on the
// program's home platform) and the local one (%LOCALAPPDATA%). Taken from the environment
// variables APPDATA and LOCALAPPDATA when they are set and not empty, otherwise from the XDG data
// folder ($XDG_DATA_HOME, else $HOME/.local/share).
#include <filesystem>

namespace zeb::os {

// Empty when no folder can be found (no variable set and no home folder).
std::filesystem::path roamingDataFolder();
std::filesystem::path localDataFolder();

}  // namespace zeb::os
