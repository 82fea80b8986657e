#pragma once
// Small file and folder operations shared by the start-up, the updates, the database reader and
// the airport data.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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
// Replaces a file with the bytes so that neither a reader, nor a crash, nor a power cut ever sees
// half a file: the bytes go to a new temporary file "<path>.<N>.tmp" beside it (N a number), are
// flushed to the disk, the temporary file then takes the file's place and the folder is flushed
// too. True when the file holds the bytes; otherwise the temporary file is removed and the file
// is as it was. Logs nothing. Every atomic save of the program goes through here.
bool gf_writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// While one lives, the atomic saves into its folders leave the flushing of the folder to it: each
// of its folders is flushed once when it ends, after all those saves (a scan writing hundreds of
// files into one folder flushes the folder once, not once per file). Each file itself is still
// flushed before it takes its place. Batches may overlap; a folder is flushed by each batch that
// names it.
class FolderSyncBatch {
  public:
    explicit FolderSyncBatch(std::vector<std::filesystem::path> folders);
    ~FolderSyncBatch();
    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;

  private:
    std::vector<std::filesystem::path> folders_;
};
// Removes the temporary files that saves of this file cut short left beside it (regular files
// named "<file name>.<N>.tmp"); the start-up calls it for each file it saves atomically.
// Returns how many were removed. Never throws.
int gf_removeStaleTempFiles(const std::filesystem::path& path);

// Removes every entry directly in a folder (files and empty sub-folders); an entry that is not
// removed is logged as "<folder> could not be removed". Any error raises UserErrorException 5
// with its text. A missing folder, or a path that is no folder, is left alone.
void gf_removeFolderFiles(const std::filesystem::path& folder);

}  // namespace zeb
