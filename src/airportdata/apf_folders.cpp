#include "airportdata/apf_folders.h"

#include <array>
#include <atomic>
#include <system_error>

#include "base/folders.h"
#include "base/log.h"
#include "base/util/file_helpers.h"

namespace zeb {

namespace fs = std::filesystem;

const fs::path& airportsLearnedFolder() {
    static const fs::path value = airportsFolder() / learnedFolder();
    return value;
}

const fs::path& addonScanJournal() {
    static const fs::path value = airportsFolder() / "addon_scan_swap.txt";
    return value;
}

namespace {

// Set while a scan's fresh folders are set up; the tasks that read it start after it is set and
// are collected before it is cleared.
std::atomic<bool> freshFoldersInUse{false};

const fs::path& lf_freshThirdparty() {
    static const fs::path value = gf_freshSibling(myThirdpartyFolder());
    return value;
}

const fs::path& lf_freshParvolan() {
    static const fs::path value = gf_freshSibling(myParvolanFolder());
    return value;
}

const fs::path& lf_freshTblo() {
    static const fs::path value = gf_freshSibling(tbloFolder());
    return value;
}

std::array<fs::path, 3> lf_scanFolders() {
    return {myThirdpartyFolder(), myParvolanFolder(), tbloFolder()};
}

// The fresh and old siblings that a scan or a swap cut short left; true when there were any.
bool lf_removeLeftovers() {
    bool found = false;
    std::error_code error;
    if (const fs::path log = gf_freshSibling(outputInfoFolder() / "AirportsScanLog.txt"); fs::exists(log, error))
        fs::remove(log);
    for (const fs::path& folder : lf_scanFolders()) {
        for (const fs::path& left : {gf_freshSibling(folder), gf_oldSibling(folder)}) {
            if (fs::exists(fs::symlink_status(left))) {
                fs::remove_all(left);
                found = true;
            }
        }
    }
    return found;
}

// The live folder's files in the fresh one, as further names of the same files where the file
// system allows it (a save into the fresh folder replaces a name, never the file behind it).
void lf_seedFrom(const fs::path& live, const fs::path& fresh) {
    std::error_code error;
    if (!fs::is_directory(live, error))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(live)) {
        if (!entry.is_regular_file(error))
            continue;
        const fs::path target = fresh / entry.path().filename();
        fs::create_hard_link(entry.path(), target, error);
        if (error)
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

bool lf_isEmptyFolder(const fs::path& folder) {
    std::error_code error;
    return !fs::exists(folder, error) || fs::is_empty(folder, error);
}

}  // namespace

const fs::path& gf_scanThirdpartyFolder() {
    return freshFoldersInUse.load(std::memory_order_acquire) ? lf_freshThirdparty() : myThirdpartyFolder();
}

const fs::path& gf_scanParvolanFolder() {
    return freshFoldersInUse.load(std::memory_order_acquire) ? lf_freshParvolan() : myParvolanFolder();
}

const fs::path& gf_scanTbloFolder() {
    return freshFoldersInUse.load(std::memory_order_acquire) ? lf_freshTblo() : tbloFolder();
}

FreshScanFolders::FreshScanFolders(bool keepParvolan) {
    gf_finishReplacement(addonScanJournal());  // a swap of this process whose end failed
    lf_removeLeftovers();
    for (const fs::path& fresh : {lf_freshThirdparty(), lf_freshParvolan(), lf_freshTblo()})
        fs::create_directories(fresh);
    if (keepParvolan)
        lf_seedFrom(myParvolanFolder(), lf_freshParvolan());
    freshFoldersInUse.store(true, std::memory_order_release);
}

FreshScanFolders::~FreshScanFolders() {
    freshFoldersInUse.store(false, std::memory_order_release);
    std::error_code error;
    // A swap under way (its journal saved) is completed at the next start; anything else of the
    // scan goes.
    if (committed_ || fs::exists(addonScanJournal(), error))
        return;
    for (const fs::path& fresh : {lf_freshThirdparty(), lf_freshParvolan(), lf_freshTblo()})
        fs::remove_all(fresh, error);
}

void FreshScanFolders::commit() {
    freshFoldersInUse.store(false, std::memory_order_release);
    std::vector<fs::path> replaced = {myThirdpartyFolder(), myParvolanFolder()};
    std::vector<fs::path> removed;
    if (lf_isEmptyFolder(lf_freshTblo())) {
        fs::remove_all(lf_freshTblo());
        removed.push_back(tbloFolder());
    } else {
        replaced.push_back(tbloFolder());
    }
    gf_replaceWithFresh(addonScanJournal(), replaced, removed);
    committed_ = true;
}

void gf_recoverAddonScanFolders() {
    if (gf_finishReplacement(addonScanJournal()))
        gf_log("The add-on airport files of the last scan, whose putting in place was cut short, are now in place");
    if (lf_removeLeftovers())
        gf_log("The add-on airport files of a scan that was cut short were removed; the previous ones are kept");
}

}  // namespace zeb
