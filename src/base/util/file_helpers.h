#pragma once
// Small file and folder operations shared by the start-up, the updates, the database reader and
// the airport data.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeb {

// True when the file does not exist or was removed; a failed removal raises
// std::filesystem::filesystem_error.
bool gf_removeFileIfExists(const std::filesystem::path& file);
// The regular files directly in a folder (links and sub-folders not counted); 0 when the folder
// does not exist. File-system errors raise.
std::int64_t gf_countFiles(const std::filesystem::path& folder);
// The stems of the airport files in a folder (airports/my_thirdparty unless given): regular files
// (links followed) whose extension, made capitals, equals the given one (e.g. ".XML") and whose
// stem is 4 bytes long, in the order of the folder listing. A missing folder raises
// std::filesystem::filesystem_error.
std::vector<std::string> gf_listIcaoFiles(const std::string& extension);
std::vector<std::string> gf_listIcaoFiles(const std::string& extension, const std::filesystem::path& folder);
// Replaces a file with the bytes so that neither a reader, nor a crash, nor a power cut ever sees
// half a file: the bytes go to a new temporary file "<path>.<N>.tmp" beside it (N a number), are
// flushed to the disk, the temporary file then takes the file's place and the folder is flushed
// too. True when the file holds the bytes; otherwise the temporary file is removed and the file
// is as it was. Logs nothing. Every atomic save of the program goes through here.
bool gf_writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// While one lives, the atomic saves into its folders leave the flushing of the folder to it: each
// of its folders is flushed once when it finishes, after all those saves (a scan writing hundreds
// of files into one folder flushes the folder once, not once per file). Each file itself is still
// flushed before it takes its place. Batches may overlap; a folder is flushed by each batch that
// names it.
class FolderSyncBatch {
  public:
    explicit FolderSyncBatch(std::vector<std::filesystem::path> folders);
    // Finishes unless finished; a folder that could not be flushed is logged.
    ~FolderSyncBatch();
    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;

    // Flushes each of its folders once (a folder named twice, once) and hands the flushing back to
    // the saves; the folders that could not be flushed, each with its errno value. Only the first
    // call flushes.
    std::vector<std::pair<std::filesystem::path, int>> finish();

  private:
    std::vector<std::filesystem::path> folders_;
    bool finished_ = false;
};
// Removes the temporary files that saves of this file cut short left beside it (regular files
// named "<file name>.<N>.tmp"); the start-up calls it for each file it saves atomically.
// Returns how many were removed. Never throws.
int gf_removeStaleTempFiles(const std::filesystem::path& path);
// The same for every file in a folder and the folders below it: removes each regular file named
// "<name>.<N>.tmp" (N one or more digits), the temporaries of saves that a kill cut short. Only
// for folders that no save of this process writes into at the moment. Returns how many were
// removed. Never throws; a folder that is missing or cannot be listed removes nothing.
int gf_removeStaleTempFilesIn(const std::filesystem::path& folder);

// Puts "<path>.new" in the place of each path of `replaced` and removes each path of `removed`,
// all of it or none even when a crash cuts it short: the list is saved to the journal file first;
// then each path moves aside to "<path>.old", its fresh sibling takes its place, the old ones are
// removed, and last the journal. A fresh sibling that does not exist leaves its path as it was.
// gf_finishReplacement completes it after a crash. Raises the file system's errors; the journal
// then stays, so that the next gf_finishReplacement completes it.
void gf_replaceWithFresh(const std::filesystem::path& journal, const std::vector<std::filesystem::path>& replaced,
                         const std::vector<std::filesystem::path>& removed);
// Completes the replacement whose journal exists (left by a crash); false when there is none.
// Raises the file system's errors.
bool gf_finishReplacement(const std::filesystem::path& journal);
// "<path>.new" and "<path>.old", the siblings a replacement uses.
std::filesystem::path gf_freshSibling(const std::filesystem::path& path);
std::filesystem::path gf_oldSibling(const std::filesystem::path& path);

// Removes every entry directly in a folder (files and empty sub-folders); an entry that is not
// removed is logged as "<folder> could not be removed". Any error raises UserErrorException 5
// with its text. A missing folder, or a path that is no folder, is left alone.
void gf_removeFolderFiles(const std::filesystem::path& folder);

}  // namespace zeb
