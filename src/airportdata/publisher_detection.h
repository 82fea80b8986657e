#pragma once
// Who published the add-on package a scenery file belongs to: fixed file-name rules, the
// publisher groups of the model database, then the package's manifest.json. Every step leaves
// a line in the scan log.
#include <filesystem>
#include <optional>
#include <string>

namespace zeb {

// "manufacturer", "creator" and "title" of a manifest.json; a missing or null member is empty.
struct ManifestInfo {
    std::string manufacturer;
    std::string creator;
    std::string title;
};

struct PublisherInfo {
    std::string publisher = "unknown";
    std::string manufacturer;
    std::string creator;
    std::string title;
};

// While one lives (the add-on scan keeps one from its start to its end), the manifest search
// looks at each folder and reads its manifest.json once: the airport files of a package after
// the first get what the first one read, with the same scan-log lines. Outside a scan every search
// reads the folders anew; what one scan read is forgotten when it ends. Any thread.
class ScanManifestCache {
  public:
    ScanManifestCache();
    ~ScanManifestCache();
    ScanManifestCache(const ScanManifestCache&) = delete;
    ScanManifestCache& operator=(const ScanManifestCache&) = delete;
};

// The publisher of the package holding the scenery file (UTF-8 path).
PublisherInfo gf_publisherOfPath(const std::string& path);
// The manifest of the package holding the file: the package folder under "Community" first,
// else the folders along the path from the root down. Never throws.
std::optional<ManifestInfo> lf_searchManifest(const std::string& path);
// The folder's own manifest.json (not its subfolders'), or an empty path. Raises the file
// system's error when the folder's status or listing fails for another reason than absence.
std::filesystem::path lf_findManifest(const std::filesystem::path& folder);
// Absent when the file cannot be read or is empty; raises for text that is not JSON or a member
// of the wrong kind.
std::optional<ManifestInfo> lf_readManifest(const std::filesystem::path& manifest);
// The same on the manifest's text.
ManifestInfo lf_parseManifest(const std::string& text);

}  // namespace zeb
