#pragma once
// Folder names of the airport data, relative to the program folder; built on first use. The
// program's common folders (input, learned, airports) are in base/folders.h. Also the folders
// the add-on airport scan fills, and how a scan puts them in place.
#include <filesystem>

namespace zeb {

// airports/learned: the root of the learned airport files.
const std::filesystem::path& airportsLearnedFolder();

// The add-on airport scan fills airports/my_thirdparty, airports/my_parvolan and the TBLO folder.
// While a scan runs, its writers fill fresh siblings of them ("<name>.new"), and only a scan that
// has walked every root puts them in the places of the previous ones, all together
// (gf_replaceWithFresh with the journal airports/addon_scan_swap.txt), so that a scan cut short
// by an exit, an error or a kill leaves the previous files as they were.
const std::filesystem::path& addonScanJournal();

// The folders the scan's writers use: the fresh ones while fresh folders are set up, else the
// live ones. Set up and ended only on the start-up thread while no scan task runs.
const std::filesystem::path& gf_scanThirdpartyFolder();
const std::filesystem::path& gf_scanParvolanFolder();
const std::filesystem::path& gf_scanTbloFolder();

// The fresh folders of one scan: made empty on construction (the fresh airports/my_parvolan
// holds the live one's files when keepParvolan is set, as a scan that does not empty it first
// adds to them), removed again on destruction unless committed.
class FreshScanFolders {
  public:
    explicit FreshScanFolders(bool keepParvolan);
    ~FreshScanFolders();
    FreshScanFolders(const FreshScanFolders&) = delete;
    FreshScanFolders& operator=(const FreshScanFolders&) = delete;

    // Puts the fresh folders in place; an empty fresh TBLO folder leaves no TBLO
    // folder. Raises the file system's errors (the journal then completes it at the next start).
    void commit();

  private:
    bool committed_ = false;
};

// At start-up, before anything reads or makes the scan's folders: completes a swap that a kill
// cut short (its journal exists), and removes the fresh folders a killed scan left. Logs what it
// did; raises the file system's errors.
void gf_recoverAddonScanFolders();

}  // namespace zeb
