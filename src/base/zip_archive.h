#pragma once
// A small object wrapper over libzip for the zips the program downloads: open an archive
// read-only, list its entries in archive order, read an entry whole as text or stream it
// into an output stream. Every read is capped, so a forged or broken archive cannot make
// the program allocate or write without bound.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct zip;

namespace zeb {

// The largest entry read whole into memory as text (database documents, link files).
inline constexpr std::uint64_t maxZipTextBytes = 64ull * 1024 * 1024;
// The largest entry streamed into a file (the program installer).
inline constexpr std::uint64_t maxZipStreamBytes = 1024ull * 1024 * 1024;
// The chunk size in which an entry is streamed.
inline constexpr std::size_t zipStreamChunk = 524288;

// Results of ZipArchive::readContent besides 0 (success).
enum ZipReadError : int {
    zipNotOpen = -1,      // the archive is not open
    zipOpenEntry = -2,    // the entry could not be opened
    zipReadFailed = -3,   // reading the compressed data failed (corrupt data, bad checksum)
    zipTooLarge = -4,     // the entry holds more than the cap
    zipWriteFailed = -5,  // the output stream failed
    zipShort = -6,        // fewer bytes came out than the entry's directory size
};

struct ZipEntry {
    std::string name;         // as stored in the archive, '/' between folders
    std::uint64_t index = 0;  // position in the archive
    std::uint64_t size = 0;   // uncompressed size from the central directory
    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

class ZipArchive {
  public:
    explicit ZipArchive(std::filesystem::path path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the archive read-only, without a consistency check. True when it is open; an empty
    // file is no archive.
    bool open();
    bool isOpen() const { return archive_ != nullptr; }
    void close();
    const std::filesystem::path& path() const { return path_; }
    // libzip's text for the last failure to open, empty when none.
    const std::string& openError() const { return openError_; }

    // Every entry of the archive in archive order; empty when it is not open.
    std::vector<ZipEntry> entries() const;
    // The whole content of an entry; nullopt when it cannot be read completely or holds
    // more than maxBytes.
    std::optional<std::string> readText(const ZipEntry& entry, std::uint64_t maxBytes = maxZipTextBytes) const;
    // Streams the content of an entry into out in chunks of chunkSize bytes. Returns 0 when
    // the whole entry was written, else one of ZipReadError.
    int readContent(const ZipEntry& entry, std::ostream& out, std::size_t chunkSize = zipStreamChunk,
                    std::uint64_t maxBytes = maxZipStreamBytes) const;

  private:
    std::filesystem::path path_;
    zip* archive_ = nullptr;
    std::string openError_;
};

// Writes a new zip (an existing file is replaced): the data tool builds the download
// server's archives with it, and the tests their fixtures. Nothing is on disk before commit.
class ZipWriter {
  public:
    explicit ZipWriter(std::filesystem::path path);
    ~ZipWriter();  // discards what was not committed
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool addFile(const std::string& name, const std::string& content);
    bool addFolder(const std::string& name);  // name without the trailing '/'
    // Writes the archive; true when it is complete on disk.
    bool commit();

  private:
    std::filesystem::path path_;
    zip* archive_ = nullptr;
};

}  // namespace zeb
