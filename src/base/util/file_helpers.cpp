/*
 * File operations built around two ways of surviving a crash. A single file is saved by writing a
 * temporary sibling and renaming it over the target, while a FolderSyncBatch can take over the
 * folder flushes through a counted, mutex-guarded map that each save consults after its rename. A
 * set of paths is exchanged through a journal: once that is saved, the same completion steps run
 * either at once or from gf_finishReplacement after a restart, and they may be repeated from the
 * start. The remaining functions count, list and clean up folder entries.
 */
#include "base/util/file_helpers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/string_helpers.h"
#include "platform/os/synced_file.h"

namespace fs = std::filesystem;

namespace zeb {

bool gf_removeFileIfExists(const fs::path& file) {
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing and is removed.
    if (!fs::exists(fs::symlink_status(file)))
        return true;
    fs::remove(file);
    return true;
}

std::int64_t gf_countFiles(const fs::path& folder) {
    if (!fs::exists(folder))
        return 0;
    std::int64_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code ec;
        const auto status = entry.symlink_status(ec);
        if (ec) {
            if (ec == std::errc::no_such_file_or_directory)
                continue;  // vanished meanwhile
            throw fs::filesystem_error("directory_entry::status", entry.path(), ec);
        }
        if (fs::is_regular_file(status))
            ++count;
    }
    return count;
}

std::vector<std::string> gf_listIcaoFiles(const std::string& extension) {
    return gf_listIcaoFiles(extension, myThirdpartyFolder());
}

std::vector<std::string> gf_listIcaoFiles(const std::string& extension, const fs::path& folder) {
    std::vector<std::string> stems;
    stems.reserve(512);
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code ec;
        const auto status = fs::status(entry.path(), ec);
        // A link whose target is missing reports this error; its status is then no regular file,
        // so the entry is skipped instead of ending the listing.
        if (ec && ec != std::errc::no_such_file_or_directory)
            throw fs::filesystem_error("status", entry.path(), ec);
        const std::string stem = entry.path().stem().string();
        if (fs::is_regular_file(status) && gf_equalsUpper(extension, entry.path().extension().string()) &&
            stem.size() == 4)
            stems.push_back(stem);
    }
    return stems;
}

namespace {

// Shared by the saves of all threads, so two saves in this process get different numbers. It
// restarts at 0 with the process and can therefore meet names left by an earlier run.
std::atomic<unsigned> lf_tempCounter{0};

// The folders whose flushing a batch takes over, each as often as batches name it.
std::mutex deferredMutex;
std::map<fs::path, int> deferredFolders;  // guarded by deferredMutex
std::atomic<bool> anyDeferred{false};     // deferredFolders is not empty

// The comparison is by text alone: "data/./x" and "data/x" give one key, but a trailing slash, a
// link or an absolute spelling of a relative path gives another. A save whose folder does not
// match a batch's key flushes the folder itself.
fs::path lf_folderKey(const fs::path& folder) {
    return (folder.empty() ? fs::path(".") : folder).lexically_normal();
}

bool lf_isDeferred(const fs::path& folder) {
    // Spares saves the mutex while no batch lives.
    if (!anyDeferred.load(std::memory_order_acquire))
        return false;
    std::lock_guard lock(deferredMutex);
    return deferredFolders.contains(lf_folderKey(folder));
}

// "<file name>.<N>.tmp" for the given file name, N one or more digits.
bool lf_isTempNameOf(const std::string& name, const std::string& fileName) {
    constexpr std::string_view suffix = ".tmp";
    // The length test demands at least one digit and keeps the subtraction below from wrapping:
    // for "a.txt", "a.txt.7.tmp" has 11 characters and passes, "a.txt..tmp" has 10 and does not.
    if (name.size() <= fileName.size() + 1 + suffix.size() || !name.starts_with(fileName) ||
        name[fileName.size()] != '.' || !name.ends_with(suffix))
        return false;
    const std::string_view number(name.data() + fileName.size() + 1, name.size() - fileName.size() - 1 - suffix.size());
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool gf_writeFileAtomically(const fs::path& path, std::string_view bytes) {
    // A name still taken (by a save of another thread, or one cut short) is passed over.
    fs::path temp;
    // Starts as EEXIST so that the loop is entered; any other result, success included, ends it.
    // After 100 taken names the save fails.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temp = path;
        temp += fmt::format(".{}.tmp", lf_tempCounter.fetch_add(1));
        error = os::writeNewFileSynced(temp, bytes);
    }
    if (error != 0)
        return false;
    std::error_code ec;
    // The temporary file lies in the same folder, hence normally on the same file system, where a
    // rename replaces the target in one step.
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    // The new name itself reaches the disk with the folder. The file is in place already when
    // this fails, so it does not make the save fail.
    if (!lf_isDeferred(path.parent_path()))
        os::syncFolder(path.parent_path());
    return true;
}

FolderSyncBatch::FolderSyncBatch(std::vector<fs::path> folders) : folders_(std::move(folders)) {
    std::lock_guard lock(deferredMutex);
    // Counted rather than merely marked, so that overlapping batches, or a folder named twice,
    // keep it deferred until the last count is given back.
    for (const fs::path& folder : folders_)
        ++deferredFolders[lf_folderKey(folder)];
    anyDeferred.store(!deferredFolders.empty(), std::memory_order_release);
}

FolderSyncBatch::~FolderSyncBatch() {
    for (const auto& [folder, error] : finish())
        gf_log(fmt::format("{} could not be flushed to the disk: {}", folder.string(),
                           std::generic_category().message(error)));
}

std::vector<std::pair<fs::path, int>> FolderSyncBatch::finish() {
    std::vector<std::pair<fs::path, int>> failed;
    if (std::exchange(finished_, true))
        return failed;
    {
        // The counts are given back before the flush. A save renames first and asks lf_isDeferred
        // afterwards, so one that still saw the folder deferred has its new name in place before
        // the flush below; a later one flushes for itself. Flushing first would miss a save that
        // falls between the two steps.
        std::lock_guard lock(deferredMutex);
        for (const fs::path& folder : folders_)
            if (const auto it = deferredFolders.find(lf_folderKey(folder));
                it != deferredFolders.end() && --it->second == 0)
                deferredFolders.erase(it);
        anyDeferred.store(!deferredFolders.empty(), std::memory_order_release);
    }
    std::vector<fs::path> flushed;
    for (const fs::path& folder : folders_) {
        const fs::path key = lf_folderKey(folder);
        if (std::find(flushed.begin(), flushed.end(), key) != flushed.end())
            continue;
        flushed.push_back(key);
        if (const int error = os::syncFolder(folder); error != 0)
            failed.emplace_back(folder, error);
    }
    return failed;
}

int gf_removeStaleTempFiles(const fs::path& path) {
    const std::string fileName = path.filename().string();
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    int removed = 0;
    std::error_code ec;
    // The error_code forms keep this from throwing; a listing error ends the loop with the count
    // so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!lf_isTempNameOf(it->path().filename().string(), fileName) ||
            !fs::is_regular_file(it->symlink_status(entryError)))
            continue;
        if (fs::remove(it->path(), entryError))
            ++removed;
    }
    return removed;
}

int gf_removeStaleTempFilesIn(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The search starts just before ".tmp": in "a.xml.12.tmp" it starts at index 7, finds the
        // dot at 5 and gives "a.xml" as the file name. For the bare name ".tmp" the start wraps to
        // npos and the dot found is 0, which is rejected below.
        const std::size_t dot = name.ends_with(".tmp") ? name.rfind('.', name.size() - 5) : std::string::npos;
        std::error_code entryError;
        if (dot == std::string::npos || dot == 0 || !lf_isTempNameOf(name, name.substr(0, dot)) ||
            !fs::is_regular_file(it->symlink_status(entryError)))
            continue;
        if (fs::remove(it->path(), entryError))
            ++removed;
    }
    return removed;
}

// The suffix is added to the text of the path, so a path ending in a slash would yield an entry
// inside the folder instead of a sibling.
fs::path gf_freshSibling(const fs::path& path) {
    fs::path fresh = path;
    return fresh += ".new";
}

fs::path gf_oldSibling(const fs::path& path) {
    fs::path old = path;
    return old += ".old";
}

namespace {

// Each journal line is one of these words followed by a path; gf_replaceWithFresh writes them and
// gf_finishReplacement reads them, so both must agree, also with a journal already on the disk.
constexpr std::string_view replaceWord = "replace ";
constexpr std::string_view removeWord = "remove ";

// Flushes the folder of a path; one that cannot be flushed leaves the order of the renames to the
// file system, which does not make the replacement fail.
void lf_syncParent(const fs::path& path) {
    os::syncFolder(path.parent_path());
}

// One path of a replacement, as often as a crash makes it run: its old content moves aside and
// the fresh one takes its place (nothing when no fresh one is there: done already, or none made).
void lf_replaceOne(const fs::path& path) {
    const fs::path fresh = gf_freshSibling(path), old = gf_oldSibling(path);
    if (fs::exists(fs::symlink_status(fresh))) {
        const bool present = fs::exists(fs::symlink_status(path));
        // The old content must leave first, because a rename cannot replace a folder that has
        // entries. If a crash comes between the two renames, the path is absent while both
        // siblings exist, and the next run only moves the fresh one in.
        if (present && !fs::exists(fs::symlink_status(old)))
            fs::rename(path, old);
        else if (present)
            fs::remove_all(path);  // made after its old content moved aside: neither set's
        fs::rename(fresh, path);
        lf_syncParent(path);
    }
}

// Every step tolerates having been done already, so a rerun starts from the top. Old content is
// deleted only after all the fresh paths are in place, and the journal goes last because its
// presence is what asks for a rerun.
void lf_completeReplacement(const fs::path& journal, const std::vector<fs::path>& replaced,
                            const std::vector<fs::path>& removed) {
    for (const fs::path& path : replaced)
        lf_replaceOne(path);
    for (const fs::path& path : replaced)
        fs::remove_all(gf_oldSibling(path));
    for (const fs::path& path : removed)
        fs::remove_all(path);
    fs::remove(journal);
    // Flushed so that a power cut does not bring the journal back; completing it again would
    // delete anything made since under the paths to be removed.
    lf_syncParent(journal);
}

}  // namespace

void gf_replaceWithFresh(const fs::path& journal, const std::vector<fs::path>& replaced,
                         const std::vector<fs::path>& removed) {
    std::string text;
    for (const fs::path& path : replaced)
        text += fmt::format("{}{}\n", replaceWord, path.generic_string());
    for (const fs::path& path : removed)
        text += fmt::format("{}{}\n", removeWord, path.generic_string());
    // Nothing has been moved or removed yet, so a failure here leaves all the paths as they were.
    // The fresh siblings must be complete before the call: from here on a restart puts them in
    // place.
    if (!gf_writeFileAtomically(journal, text))
        throw fs::filesystem_error("cannot save the journal", journal, std::make_error_code(std::errc::io_error));
    lf_completeReplacement(journal, replaced, removed);
}

bool gf_finishReplacement(const fs::path& journal) {
    std::ifstream in(journal, std::ios::binary);
    if (!in)
        return false;
    std::vector<fs::path> replaced, removed;
    // Lines with neither word are ignored; an empty journal is simply removed and still gives
    // true.
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(replaceWord))
            replaced.emplace_back(line.substr(replaceWord.size()));
        else if (line.starts_with(removeWord))
            removed.emplace_back(line.substr(removeWord.size()));
    }
    in.close();
    lf_completeReplacement(journal, replaced, removed);
    return true;
}

void gf_removeFolderFiles(const fs::path& folder) {
    try {
        if (!fs::exists(folder))
            return;
        if (!fs::is_directory(fs::status(folder)))
            return;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!fs::exists(fs::symlink_status(entry.path())))
                continue;
            // False means the entry vanished after the check above. A sub-folder that is not empty
            // throws instead, which ends the loop with the remaining entries untouched.
            if (!fs::remove(entry.path()))
                gf_log(folder.string() + " could not be removed");
        }
    } catch (const std::exception& e) {
        throw UserErrorException(5, e.what());
    }
}

}  // namespace zeb
