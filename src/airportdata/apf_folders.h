#pragma once
// Folder names of the airport data, relative to the program folder; built on first use.
#include <filesystem>

namespace zeb {

// "input": the airport table, the model database and the registration codes.
const std::filesystem::path& inputFolder();
// "learned": the word of the learned airport files' folders.
const std::filesystem::path& learnedFolder();
// airports/learned: the root of the learned airport files.
const std::filesystem::path& airportsLearnedFolder();

}  // namespace zeb
