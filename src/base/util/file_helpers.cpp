#include "base/util/file_helpers.h"

#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/string_helpers.h"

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
