#include "airportdata/publisher_detection.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "airportdata/scan_log.h"
#include "base/util/string_helpers.h"
#include "models/publisher_queries.h"

namespace zeb {

namespace {

namespace fs = std::filesystem;

// A member as text: missing, null, {} and [] give ""; a string its text; anything else raises.
std::string memberText(const nlohmann::json& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || it->is_null() || ((it->is_object() || it->is_array()) && it->empty()))
        return {};
    return it->get<std::string>();
}

// What the search learns of one folder, each part once it is asked for.
struct FolderManifest {
    std::optional<bool> directory;     // the folder is a folder (no error)
    bool looked = false;               // the parts below are known
    std::string foundLine;             // "<manifest> found" when the folder holds one
    std::optional<ManifestInfo> info;  // the manifest read
    std::optional<std::string> error;  // what looking or reading raised
};

// The folders of the running scan, by path. Guarded by mutex.
struct ManifestCache {
    std::mutex mutex;
    int scans = 0;  // live ScanManifestCache objects
    std::unordered_map<std::string, FolderManifest> folders;
};

ManifestCache& manifestCache() {
    static ManifestCache cache;
    return cache;
}

// The folder's parts that are asked for (whether it is a folder, when askDirectory), from the
// running scan's cache when it knows them; what is learnt goes into the cache.
FolderManifest folderManifest(const fs::path& folder, bool askDirectory) {
    ManifestCache& cache = manifestCache();
    FolderManifest known;
    bool cached = false;
    {
        std::lock_guard lock(cache.mutex);
        cached = cache.scans > 0;
        if (cached)
            if (const auto it = cache.folders.find(folder.native()); it != cache.folders.end())
                known = it->second;
    }
    bool learnt = false;
    if (askDirectory && !known.directory) {
        std::error_code error;
        known.directory = fs::is_directory(folder, error);
        learnt = true;
    }
    const bool skipped = askDirectory && !*known.directory;  // the package step looks no further
    if (!skipped && !known.looked) {
        try {
            const fs::path manifest = lf_findManifest(folder);
            if (!manifest.empty()) {
                known.foundLine = gf_escapeForLog(manifest.string()) + " found";
                known.info = lf_readManifest(manifest);
            }
        } catch (const std::exception& e) {
            known.error = e.what();
        }
        known.looked = true;
        learnt = true;
    }
    if (cached && learnt) {
        std::lock_guard lock(cache.mutex);
        if (cache.scans > 0)
            cache.folders[folder.native()] = known;
    }
    return known;
}

// The manifest of the folder, logged as found; absent when there is none or it cannot be read.
// Raises (with its text) what looking for or reading it raised.
std::optional<ManifestInfo> manifestIn(const FolderManifest& folder, bool& found) {
    found = !folder.foundLine.empty();
    if (found)
        gf_addScanLogLine(folder.foundLine);
    if (folder.error)
        throw std::runtime_error(*folder.error);
    return folder.info;
}

// The package folder under "Community": the Community folder followed by the next component.
std::optional<fs::path> communityPackage(const std::string& path) {
    const std::size_t community = path.find("Community");
    if (community == std::string::npos)
        return std::nullopt;
    const std::size_t first = path.find('/', community);
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t second = path.find('/', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    return fs::path(path.substr(0, second));
}

}  // namespace

ScanManifestCache::ScanManifestCache() {
    ManifestCache& cache = manifestCache();
    std::lock_guard lock(cache.mutex);
    if (cache.scans++ == 0)
        cache.folders.clear();
}

ScanManifestCache::~ScanManifestCache() {
    ManifestCache& cache = manifestCache();
    std::lock_guard lock(cache.mutex);
    if (--cache.scans == 0)
        cache.folders.clear();
}

PublisherInfo gf_publisherOfPath(const std::string& path) {
    gf_addScanLogLine(fmt::format("\nTry find publisher in: {}", gf_escapeForLog(path)));
    PublisherInfo info;
    if (gf_publisherNameMatches(path, "microsoft-airport") || gf_publisherNameMatches(path, "asobo-airport")) {
        info.publisher = "parvolan";
        gf_addScanLogLine(fmt::format("from filename => publisher {}", info.publisher));
        return info;
    }
    if (std::string p = gf_publisherOf(path); p != "unknown") {
        gf_addScanLogLine(fmt::format("publisher \"{}\" found", p));
        info.publisher = std::move(p);
        return info;
    }
    const auto manifest = lf_searchManifest(path);
    if (!manifest) {
        gf_addScanLogLine(fmt::format("{}No publisher found", "===> "));
        return info;
    }
    info.manufacturer = manifest->manufacturer;
    info.creator = manifest->creator;
    info.title = manifest->title;
    if (!info.manufacturer.empty())
        if (std::string p = gf_publisherOf(info.manufacturer); p != "unknown") {
            gf_addScanLogLine(fmt::format("from manifest.json: manufacturer \"{}\" => publisher \"{}\"",
                                          gf_escapeForLog(info.manufacturer), p));
            info.publisher = std::move(p);
            return info;
        }
    if (!info.creator.empty())
        if (std::string p = gf_publisherOf(info.creator); p != "unknown") {
            gf_addScanLogLine(
                fmt::format("from manifest.json creator \"{}\" => publisher \"{}\"", gf_escapeForLog(info.creator), p));
            info.publisher = std::move(p);
            return info;
        }
    gf_addScanLogLine(
        fmt::format("no valid info found in manifest about publisher, manufacturer:\"{}\", creator:\"{}\" {}",
                    gf_escapeForLog(info.manufacturer), gf_escapeForLog(info.creator), gf_escapeForLog(path)));
    return info;
}

std::optional<ManifestInfo> lf_searchManifest(const std::string& path) {
    try {
        if (const auto package = communityPackage(path)) {
            const FolderManifest known = folderManifest(*package, true);
            if (*known.directory) {
                bool found = false;
                auto manifest = manifestIn(known, found);
                if (found)
                    return manifest;
            }
        }
        // The folders along the path, from the root down to the file's own folder.
        fs::path folder;
        for (const fs::path& component : fs::path(path).parent_path()) {
            folder /= component;
            bool found = false;
            if (auto manifest = manifestIn(folderManifest(folder, false), found))
                return manifest;
        }
        return std::nullopt;
    } catch (const std::exception& e) {
        gf_addScanLogLine(fmt::format("exception in lf_searchManifest: {}", e.what()));
        return std::nullopt;
    }
}

fs::path lf_findManifest(const fs::path& folder) {
    if (!fs::is_directory(folder))
        return {};
    // The name itself, not a listing of the folder: a plain file, not a link.
    fs::path manifest = folder / "manifest.json";
    std::error_code error;
    if (fs::symlink_status(manifest, error).type() == fs::file_type::regular)
        return manifest;
    return {};
}

std::optional<ManifestInfo> lf_readManifest(const fs::path& manifest) {
    std::ifstream in(manifest, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.empty())
        return std::nullopt;
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return lf_parseManifest(text);
}

ManifestInfo lf_parseManifest(const std::string& text) {
    const nlohmann::json json = nlohmann::json::parse(text);
    return {memberText(json, "manufacturer"), memberText(json, "creator"), memberText(json, "title")};
}

}  // namespace zeb
