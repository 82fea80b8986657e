/*
 * Owns one descriptor and reads through a single loop, readFrom, that serves both the moving
 * position and fixed offsets. A negative offset selects the moving position, so readAt must never
 * pass one on.
 */
#include "platform/os/read_only_file.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeb::os {

ReadOnlyFile::~ReadOnlyFile() {
    close();
}

void ReadOnlyFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int ReadOnlyFile::open(const std::filesystem::path& file) {
    close();
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0 ? 0 : errno;
}

std::int64_t ReadOnlyFile::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t ReadOnlyFile::read(void* into, std::size_t count) {
    return readFrom(-1, into, count);
}

std::int64_t ReadOnlyFile::readAt(std::uint64_t offset, void* into, std::size_t count) {
    // Past the largest signed offset there is nothing to read; the cast would turn such a value
    // negative and read at the current place.
    if (offset > static_cast<std::uint64_t>(INT64_MAX))
        return 0;
    return readFrom(static_cast<std::int64_t>(offset), into, count);
}

std::int64_t ReadOnlyFile::readFrom(std::int64_t offset, void* into, std::size_t count) {
    auto* at = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < count) {
        // With count 100 and a first read of 60, the next turn asks for 40 bytes, placed 60
        // further on in both memory and file.
        const ssize_t n = offset < 0 ? ::read(fd_, at + done, count - done)
                                     : ::pread(fd_, at + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace zeb::os
