#include "airportdata/scenery_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

namespace zeb {

namespace {

// The words read as little-endian ones on a big-endian machine.
void swapIfBigEndian(std::vector<std::uint32_t>& w, std::size_t from, std::size_t to) {
    if constexpr (std::endian::native == std::endian::big)
        for (std::size_t i = from; i < to; ++i)
            w[i] = (w[i] >> 24) | ((w[i] >> 8) & 0xFF00) | ((w[i] << 8) & 0xFF0000) | (w[i] << 24);
}

// A final incomplete word's missing bytes (of the bytes in w) are zero.
void padLastWord(std::vector<std::uint32_t>& w, std::uint64_t bytes) {
    if (bytes % 4 != 0) {
        std::uint32_t& last = w[bytes / 4];
        last &= (std::uint32_t{1} << (8 * (bytes % 4))) - 1;
    }
}

// The thread's buffer of the words from the start; one that grew past 16 MB is given back before
// the next file.
std::vector<std::uint32_t>& buffer() {
    thread_local std::vector<std::uint32_t> words;
    return words;
}

// The thread's buffer of a far window.
std::vector<std::uint32_t>& farBuffer() {
    thread_local std::vector<std::uint32_t> words;
    return words;
}

}  // namespace

void SceneryFile::readHead() {
    have_ = 0;
    size_ = -1;
    readMore(headBytes + 1);
    if (have_ <= headBytes)
        size_ = static_cast<std::int64_t>(have_);
}

std::uint64_t SceneryFile::sectionCount() const {
    return have_ >= 24 ? buffer()[5] : 0;
}

bool SceneryFile::hasAirportSection() {
    if (have_ <= 14 || (size_ >= 0 && size_ <= 14))
        return false;
    const std::uint64_t k = sectionCount();
    if (k == 0 || k > bglMaxSections)
        return false;
    const std::uint64_t tableEnd = 56 + 20 * k;
    // The size is at least what was read: past that only the size tells.
    if (tableEnd >= have_ && tableEnd >= (size_ >= 0 ? static_cast<std::uint64_t>(size_) : fileSize()))
        return false;
    for (std::uint64_t at = 56; at < tableEnd; at += 20) {
        if (at + 4 > have_)
            readMore(std::min<std::uint64_t>(pieceBytes, tableEnd - have_));
        if (at + 4 > have_)
            return false;  // the file ended before its size
        if (buffer()[at / 4] == bglAirportSection)
            return true;
    }
    return false;
}

BglWords SceneryFile::words() {
    const std::uint64_t size = fileSize();
    if (have_ == size)
        padLastWord(buffer(), have_);
    far_ = {};
    return BglWords(*this, static_cast<std::size_t>((size + 3) / 4), prefix());
}

// The words from the start are read on as far as the parsing goes; a word far past them (the next
// record after a large airport record) is read in a window of its own.
BglWords::Window SceneryFile::load(std::uint64_t word) {
    const std::uint64_t size = fileSize();
    if (word < loadedWords())
        return prefix();
    if (word >= far_.first && word < far_.end)
        return far_;
    const std::uint64_t need = std::min(size, 4 * (word + 1));
    if (need > have_ + farBytes)
        return readFar(word, size);
    // A piece more, or half again what is there once that is larger: a parse costs few reads and
    // reads little past what it needs.
    const std::uint64_t piece = std::max<std::uint64_t>(pieceBytes, have_ / 2);
    const std::uint64_t target = std::min(size, std::max(need, have_ + piece));
    readMore(target - have_);
    if (have_ < need)
        throw std::out_of_range(fmt::format("scenery file ends at byte {} of {}", have_, size));
    if (have_ == size)
        padLastWord(buffer(), have_);
    return prefix();
}

BglWords::Window SceneryFile::prefix() {
    return {buffer().data(), 0, loadedWords()};
}

// Reads the window of whole pages around a far word.
BglWords::Window SceneryFile::readFar(std::uint64_t word, std::uint64_t size) {
    const std::uint64_t start = (4 * word) & ~std::uint64_t{4095};
    const std::uint64_t end = std::min(size, start + windowBytes);
    std::vector<std::uint32_t>& w = farBuffer();
    w.resize(windowBytes / 4);
    const std::int64_t n = file_.readAt(start, w.data(), static_cast<std::size_t>(end - start));
    const std::uint64_t got = n > 0 ? static_cast<std::uint64_t>(n) : 0;
    if (start + got < std::min(size, 4 * (word + 1)))
        throw std::out_of_range(fmt::format("scenery file ends at byte {} of {}", start + got, size));
    swapIfBigEndian(w, 0, (got + 3) / 4);
    if (start + got == size)
        padLastWord(w, got);
    far_ = {w.data(), start / 4, start / 4 + (start + got == size ? (got + 3) / 4 : got / 4)};
    return far_;
}

std::string_view SceneryFile::bytes() {
    return {reinterpret_cast<const char*>(buffer().data()), have_};
}

// The whole words read from the start (all of them once the file is read to its end).
std::size_t SceneryFile::loadedWords() const {
    return static_cast<std::int64_t>(have_) == size_ ? (have_ + 3) / 4 : have_ / 4;
}

// The size, or 0 when it cannot be had.
std::uint64_t SceneryFile::fileSize() {
    if (size_ < 0) {
        const std::int64_t size = file_.size();
        size_ = size < 0 ? 0 : size;
    }
    return static_cast<std::uint64_t>(size_);
}

// Reads up to count more bytes after those read from the start.
void SceneryFile::readMore(std::uint64_t count) {
    std::vector<std::uint32_t>& w = buffer();
    if (have_ == 0 && w.capacity() > (std::size_t{16} << 20) / 4)
        std::vector<std::uint32_t>().swap(w);
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(count, SIZE_MAX / 2));
    if (w.size() * 4 < have_ + room)
        w.resize((have_ + room + 3) / 4);
    const std::size_t first = have_ / 4;
    const std::int64_t n = file_.read(reinterpret_cast<char*>(w.data()) + have_, room);
    have_ += n > 0 ? static_cast<std::size_t>(n) : 0;
    swapIfBigEndian(w, first, (have_ + 3) / 4);
}

}  // namespace zeb
