/*
 * Lists a folder by reading the kernel's raw directory records through getdents64 into a stack
 * buffer and stepping from one to the next by the length each record carries. The kind usually
 * comes with the record; only an unknown kind costs a status call, made relative to the folder's
 * descriptor, which therefore stays open until the walk is over. Entries gathered before a read
 * error stay in the list next to the returned error.
 */
#include "platform/os/folder_listing.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zeb::os {

namespace {

// The record the kernel writes for each entry.
struct KernelEntry {
    // The field order must match the kernel's record, because offsetof on this struct picks the
    // values out of raw bytes. The name runs on past its one declared byte up to a terminating
    // zero.
    ino64_t inode;
    off64_t next;
    unsigned short length;
    unsigned char type;
    char name[1];
};

EntryKind lf_kindOfMode(mode_t mode) {
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

// The kind from the listing; a file system that does not give it is asked for the entry's own
// status (not following a link).
EntryKind lf_kindOf(int folder, unsigned char type, const char* name) {
    switch (type) {
        case DT_DIR:
            return EntryKind::Folder;
        case DT_REG:
            return EntryKind::File;
        case DT_LNK:
            return EntryKind::Link;
        case DT_UNKNOWN: {
            struct stat st {};
            return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? lf_kindOfMode(st.st_mode)
                                                                          : EntryKind::Other;
        }
        default:
            return EntryKind::Other;
    }
}

bool lf_isDotName(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

int listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    alignas(8) char buffer[32 * 1024];
    int error = 0;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved at once, since the close below may change errno.
            error = errno;
            break;
        }
        if (n == 0)
            break;
        for (long at = 0; at < n;) {
            unsigned short length = 0;
            unsigned char type = DT_UNKNOWN;
            std::memcpy(&length, buffer + at + offsetof(KernelEntry, length), sizeof length);
            std::memcpy(&type, buffer + at + offsetof(KernelEntry, type), sizeof type);
            const char* name = buffer + at + offsetof(KernelEntry, name);
            // A record of length 0 would never move at forward and the loop would not end.
            if (length == 0)
                break;
            at += length;
            // The name still points into the buffer, so it is copied here before the next read
            // overwrites it.
            if (!lf_isDotName(name))
                entries.push_back({std::string(name), lf_kindOf(fd, type, name)});
        }
    }
    ::close(fd);
    return error;
}

}  // namespace zeb::os
