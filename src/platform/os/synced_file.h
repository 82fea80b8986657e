#pragma once
// Files that reach the disk: written and flushed before they are used, so that a crash or a power
// cut never leaves a name pointing at half a file.
#include <filesystem>
#include <string_view>

namespace zeb::os {

// Creates a new file (never one whose name is taken: that fails with EEXIST, also for a link),
// writes the bytes, flushes them to the disk and closes it. 0 on success, else the errno value;
// a file it created is removed again after a failure.
int writeNewFileSynced(const std::filesystem::path& file, std::string_view bytes);

// Flushes a folder's entries (for example a rename in it) to the disk. 0 or the errno value.
int syncFolder(const std::filesystem::path& folder);

}  // namespace zeb::os
