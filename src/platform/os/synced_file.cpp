/*
 * Writes a new file through to the disk and, separately, flushes a folder, since a file's own
 * fsync need not save its name in the folder. The first error met is the one returned.
 */
#include "platform/os/synced_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeb::os {

namespace {

// Writes every byte, going on after a short write or an interruption. 0 or the errno value.
int lf_writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

int writeNewFileSynced(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    int error = lf_writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The close runs after a failed write too, but its error counts only when none came before.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // Reached only when the open above created the file, so a file that was there before is not
    // removed.
    if (error != 0)
        ::unlink(file.c_str());
    return error;
}

int syncFolder(const std::filesystem::path& folder) {
    // An empty path, as parent_path gives for a bare file name, means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    return error;
}

}  // namespace zeb::os
