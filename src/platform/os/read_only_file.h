#pragma once
// A file opened for reading only, read straight into the caller's memory (no stream buffer and no
// lock shared with other threads' files), closed with the object.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace zeb::os {

class ReadOnlyFile {
  public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // 0 or the errno value; a file open before is closed first.
    int open(const std::filesystem::path& file);
    bool isOpen() const { return fd_ >= 0; }
    // The file's size, or -1 when it cannot be had.
    std::int64_t size() const;
    // Reads up to count bytes at the current place, going on after short reads and interruptions;
    // the number read (fewer only at the file's end), or -1 on an error.
    std::int64_t read(void* into, std::size_t count);
    // The same from byte offset on, the current place left as it is.
    std::int64_t readAt(std::uint64_t offset, void* into, std::size_t count);

  private:
    void close();
    // From the current place when offset is negative.
    std::int64_t readFrom(std::int64_t offset, void* into, std::size_t count);
    int fd_ = -1;
};

}  // namespace zeb::os
