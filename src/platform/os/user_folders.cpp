/*
 * Looks for each folder in its own variable first and then in a shared XDG fallback, so with
 * neither APPDATA nor LOCALAPPDATA set both functions return the same folder.
 */
#include "platform/os/user_folders.h"

#include <cstdlib>

namespace zeb::os {

namespace {
const char* lf_env(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to an empty text counts as unset, so the next choice is tried.
    return v && *v ? v : nullptr;
}

std::filesystem::path lf_xdgDataFolder() {
    if (const char* xdg = lf_env("XDG_DATA_HOME"))
        return xdg;
    if (const char* home = lf_env("HOME"))
        return std::filesystem::path(home) / ".local" / "share";
    return {};
}
}  // namespace

std::filesystem::path roamingDataFolder() {
    if (const char* v = lf_env("APPDATA"))
        return v;
    return lf_xdgDataFolder();
}

std::filesystem::path localDataFolder() {
    if (const char* v = lf_env("LOCALAPPDATA"))
        return v;
    return lf_xdgDataFolder();
}

}  // namespace zeb::os
