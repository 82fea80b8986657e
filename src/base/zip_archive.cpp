/*
 * Reads and writes zip archives through libzip, each object owning one archive handle that a null
 * pointer marks as closed. On the reading side, open must succeed before entries gives anything,
 * and an entry from that list is then handed back to readText or readContent. Both run the same
 * capped chunk loop and differ only in the sink that takes the bytes. On the writing side,
 * additions are only queued in the handle until commit writes them out, after which the writer
 * accepts nothing more.
 */
#include "base/zip_archive.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include <zip.h>

namespace zeb {

namespace {

// Reads one entry chunk by chunk into sink. The cap counts the bytes that really come out,
// not the directory's size, which a forged archive may understate.
int lf_readEntry(zip* archive, const ZipEntry& entry, std::size_t chunkSize, std::uint64_t maxBytes,
                 const std::function<bool(const char*, std::size_t)>& sink) {
    if (archive == nullptr)
        return zipNotOpen;
    // A declared size above the cap is refused before anything is opened or allocated.
    if (entry.size > maxBytes)
        return zipTooLarge;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive, entry.index, 0), &zip_fclose);
    if (!file)
        return zipOpenEntry;
    // A zero-length buffer would make the first read return 0, which the loop takes for the end of
    // the entry.
    if (chunkSize == 0)
        chunkSize = zipStreamChunk;
    std::vector<char> buffer(chunkSize);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0)
            return zipReadFailed;
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        // Checked before the sink runs, so the sink never gets more than maxBytes in total.
        if (total > maxBytes)
            return zipTooLarge;
        if (!sink(buffer.data(), static_cast<std::size_t>(n)))
            return zipWriteFailed;
    }
    // With a directory size of 100 and only 90 bytes read, the result is zipShort, although the
    // sink already holds those 90 bytes.
    if (total != entry.size)
        return zipShort;
    return 0;
}

}  // namespace

ZipArchive::ZipArchive(std::filesystem::path path) : path_(std::move(path)) {}

ZipArchive::~ZipArchive() {
    close();
}

bool ZipArchive::open() {
    // Reopening releases the previous handle first; assigning over it would leak it.
    close();
    openError_.clear();
    // libzip takes an empty file for an empty archive; a download that came back empty is no
    // archive at all.
    std::error_code ec;
    // A missing file does not stop here: it goes on to zip_open, which supplies the error text.
    if (std::filesystem::is_regular_file(path_, ec) && std::filesystem::file_size(path_, ec) == 0) {
        openError_ = "empty file";
        return false;
    }
    int error = 0;
    archive_ = zip_open(path_.string().c_str(), ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        // The text belongs to ze, so it is copied before zip_error_fini releases it.
        openError_ = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return false;
    }
    return true;
}

void ZipArchive::close() {
    if (archive_ != nullptr) {
        zip_discard(archive_);  // read-only: nothing to write back
        archive_ = nullptr;
    }
}

std::vector<ZipEntry> ZipArchive::entries() const {
    std::vector<ZipEntry> result;
    if (archive_ == nullptr)
        return result;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // A skipped entry leaves a gap, so entry.index, not the position in the result, identifies
        // the entry for reading.
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        ZipEntry entry;
        entry.index = static_cast<std::uint64_t>(i);
        if ((st.valid & ZIP_STAT_NAME) && st.name != nullptr)
            entry.name = st.name;
        if (st.valid & ZIP_STAT_SIZE)
            entry.size = st.size;
        result.push_back(std::move(entry));
    }
    return result;
}

std::optional<std::string> ZipArchive::readText(const ZipEntry& entry, std::uint64_t maxBytes) const {
    std::string text;
    // Reserves only within the cap; a larger declared size is left to lf_readEntry to refuse.
    if (entry.size <= maxBytes)
        text.reserve(static_cast<std::size_t>(entry.size));
    const int rc = lf_readEntry(archive_, entry, zipStreamChunk, maxBytes, [&text](const char* data, std::size_t n) {
        text.append(data, n);
        return true;
    });
    if (rc != 0)
        return std::nullopt;
    return text;
}

int ZipArchive::readContent(const ZipEntry& entry, std::ostream& out, std::size_t chunkSize,
                            std::uint64_t maxBytes) const {
    return lf_readEntry(archive_, entry, chunkSize, maxBytes, [&out](const char* data, std::size_t n) {
        out.write(data, static_cast<std::streamsize>(n));
        // A failed stream ends the read with zipWriteFailed.
        return static_cast<bool>(out);
    });
}

ZipWriter::ZipWriter(std::filesystem::path path) : path_(std::move(path)) {
    int error = 0;
    archive_ = zip_open(path_.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
}

ZipWriter::~ZipWriter() {
    if (archive_ != nullptr)
        zip_discard(archive_);
}

bool ZipWriter::addFile(const std::string& name, const std::string& content) {
    if (archive_ == nullptr)
        return false;
    // The source copies nothing: it keeps a copy of its own made here. An empty entry needs no
    // buffer (libzip does not free a buffer of length 0).
    void* copy = nullptr;
    if (!content.empty()) {
        copy = std::malloc(content.size());
        if (copy == nullptr)
            return false;
        std::memcpy(copy, content.data(), content.size());
    }
    // The last argument 1 hands the copy to the source, which frees it with itself.
    zip_source_t* source = zip_source_buffer(archive_, copy, content.size(), copy != nullptr ? 1 : 0);
    if (source == nullptr) {
        std::free(copy);
        return false;
    }
    if (zip_file_add(archive_, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        // Only a successful add passes the source to the archive; here it is still ours, and
        // freeing it frees the copy too.
        zip_source_free(source);
        return false;
    }
    return true;
}

bool ZipWriter::addFolder(const std::string& name) {
    if (archive_ == nullptr)
        return false;
    return zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
}

bool ZipWriter::commit() {
    if (archive_ == nullptr)
        return false;
    const bool ok = zip_close(archive_) == 0;
    // A failed zip_close leaves the handle open, so it must still be discarded.
    if (!ok)
        zip_discard(archive_);
    archive_ = nullptr;
    return ok;
}

}  // namespace zeb
