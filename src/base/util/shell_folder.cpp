/*
 * Maps two folder numbers to the platform layer's lookups; any other number gives an empty path.
 */
#include "base/util/shell_folder.h"

#include "platform/os/user_folders.h"

namespace zeb {

std::filesystem::path gf_shellFolderPath(int csidl) {
    switch (csidl) {
        case csidlAppData:
            return os::roamingDataFolder();
        case csidlLocalAppData:
            return os::localDataFolder();
        default:
            return {};
    }
}

}  // namespace zeb
