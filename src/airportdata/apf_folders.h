#pragma once
// Folder names of the airport data, relative to the program folder; built on first use. The
// program's common folders (input, learned, airports) are in base/folders.h.
#include <filesystem>

namespace zeb {

// airports/learned: the root of the learned airport files.
const std::filesystem::path& airportsLearnedFolder();

}  // namespace zeb
