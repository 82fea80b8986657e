#include "base/util/file_helpers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/string_helpers.h"
#include "platform/os/synced_file.h"

namespace fs = std::filesystem;

namespace zeb {

bool gf_removeFileIfExists(const fs::path& file) {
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
    std::vector<std::string> stems;
    stems.reserve(512);
    for (const auto& entry : fs::directory_iterator(myThirdpartyFolder())) {
        std::error_code ec;
        const auto status = fs::status(entry.path(), ec);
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

std::atomic<unsigned> lf_tempCounter{0};

// The folders whose flushing a batch takes over, each as often as batches name it.
std::mutex deferredMutex;
std::map<fs::path, int> deferredFolders;  // guarded by deferredMutex
std::atomic<bool> anyDeferred{false};     // deferredFolders is not empty

fs::path lf_folderKey(const fs::path& folder) {
    return (folder.empty() ? fs::path(".") : folder).lexically_normal();
}

bool lf_isDeferred(const fs::path& folder) {
    if (!anyDeferred.load(std::memory_order_acquire))
        return false;
    std::lock_guard lock(deferredMutex);
    return deferredFolders.contains(lf_folderKey(folder));
}

// "<file name>.<N>.tmp" for the given file name, N one or more digits.
bool lf_isTempNameOf(const std::string& name, const std::string& fileName) {
    constexpr std::string_view suffix = ".tmp";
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
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temp = path;
        temp += fmt::format(".{}.tmp", lf_tempCounter.fetch_add(1));
        error = os::writeNewFileSynced(temp, bytes);
    }
    if (error != 0)
        return false;
    std::error_code ec;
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
    for (const fs::path& folder : folders_)
        ++deferredFolders[lf_folderKey(folder)];
    anyDeferred.store(!deferredFolders.empty(), std::memory_order_release);
}

FolderSyncBatch::~FolderSyncBatch() {
    {
        std::lock_guard lock(deferredMutex);
        for (const fs::path& folder : folders_)
            if (const auto it = deferredFolders.find(lf_folderKey(folder));
                it != deferredFolders.end() && --it->second == 0)
                deferredFolders.erase(it);
        anyDeferred.store(!deferredFolders.empty(), std::memory_order_release);
    }
    for (const fs::path& folder : folders_)
        os::syncFolder(folder);
}

int gf_removeStaleTempFiles(const fs::path& path) {
    const std::string fileName = path.filename().string();
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    int removed = 0;
    std::error_code ec;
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

void gf_removeFolderFiles(const fs::path& folder) {
    try {
        if (!fs::exists(folder))
            return;
        if (!fs::is_directory(fs::status(folder)))
            return;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!fs::exists(fs::symlink_status(entry.path())))
                continue;
            if (!fs::remove(entry.path()))
                gf_log(folder.string() + " could not be removed");
        }
    } catch (const std::exception& e) {
        throw UserErrorException(5, e.what());
    }
}

}  // namespace zeb
