#pragma once
// The entries of one folder as the file system lists them, with the kind of each taken from the
// listing itself: a walk through thousands of folders then costs one open, the reads of the
// listing and one close per folder, and no status call per entry.
#include <filesystem>
#include <string>
#include <vector>

namespace zeb::os {

enum class EntryKind { Folder, File, Link, Other };

struct FolderEntry {
    std::string name;
    EntryKind kind;
};

// Fills entries (emptied first) with the folder's entries but "." and "..", in the order the file
// system gives. A link is listed as a link, whatever it points to. 0 or the errno value of
// opening or reading the folder.
int listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

}  // namespace zeb::os
