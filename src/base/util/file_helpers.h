#pragma once
// Small file and folder operations shared by the start-up, the updates, the database reader and
// the airport data.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zeb {

// True when the file does not exist or was removed; a failed removal raises
// std::filesystem::filesystem_error.
bool gf_removeFileIfExists(const std::filesystem::path& file);
// The regular files directly in a folder (links and sub-folders not counted); 0 when the folder
// does not exist. File-system errors raise.
std::int64_t gf_countFiles(const std::filesystem::path& folder);
// The stems of the airport files in airports/my_thirdparty: regular files (links followed) whose
// extension, made capitals, equals the given one (e.g. ".XML") and whose stem is 4 bytes long, in
// the order of the folder listing. A missing folder raises std::filesystem::filesystem_error.
std::vector<std::string> gf_listIcaoFiles(const std::string& extension);
// Removes every entry directly in a folder (files and empty sub-folders); an entry that is not
// removed is logged as "<folder> could not be removed". Any error raises UserErrorException 5
// with its text. A missing folder, or a path that is no folder, is left alone.
void gf_removeFolderFiles(const std::filesystem::path& folder);

}  // namespace zeb
