#pragma once
// One scenery file of the add-on scan, opened once and read in as few reads as its use needs: its
// first bytes (header and section table, enough for the pre-test), then, for a file that is
// parsed, as much more as the parsing asks for, in growing pieces; a word far past what was read
// comes in a window of its own, so the bytes between are never read. The bytes go straight into
// the words of buffers each thread keeps from file to file. One task's, on its own thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "airportdata/bgl_reader.h"
#include "platform/os/read_only_file.h"

namespace zeb {

class SceneryFile final : public BglWords::Source {
  public:
    bool open(const std::filesystem::path& path) { return file_.open(path) == 0; }
    // Reads the first bytes: one more than the head, so a file that fits is known whole.
    void readHead();
    // The section count the header claims (0 for a file too short to say).
    std::uint64_t sectionCount() const;
    // The pre-test of lf_hasAirportSection after readHead; the size is asked for only when the
    // section table reaches past the first bytes, and the rest of the table is read in pieces up
    // to its first airport section. False for more than bglMaxSections sections.
    bool hasAirportSection();
    // The file's words (after the head was read), read further as they are asked for.
    BglWords words();
    BglWords::Window load(std::uint64_t word) override;

  private:
    static constexpr std::size_t headBytes = 512;          // a header and 22 sections
    static constexpr std::size_t pieceBytes = 32 * 1024;   // the least read after the head
    static constexpr std::size_t farBytes = 64 * 1024;     // farther than this is read apart
    static constexpr std::size_t windowBytes = 16 * 1024;  // read around a far word

    BglWords::Window prefix();
    BglWords::Window readFar(std::uint64_t word, std::uint64_t size);
    std::string_view bytes();
    std::size_t loadedWords() const;
    std::uint64_t fileSize();
    void readMore(std::uint64_t count);

    os::ReadOnlyFile file_;
    std::size_t have_ = 0;    // bytes read from the start
    std::int64_t size_ = -1;  // the file's size once known
    BglWords::Window far_;    // the far window read last
};

}  // namespace zeb
