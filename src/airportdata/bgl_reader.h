#pragma once
// The airport records of the simulator's scenery files (.BGL), as far as the add-on scan reads
// them.
//
// A file is read whole as little-endian 32-bit words (a final incomplete word padded with zero
// bytes). The header gives the section table; each airport section (type 3) with 16-byte
// subsection headers starts a record walk at its first record, which goes on from record to
// record until it leaves the words or meets a size that does not advance. An airport record
// (0x0056) with a valid packed ICAO code is linked or turned into stands: its helipads (0x0026)
// and the parkings of its first taxiway-parkings sub-record (0x00E7). While MSFS_2020 is off, a
// record 0x0113 sends the file to the unrecognised-airport step and ends it.
//
// Every word access is checked: a count, offset or size that points outside the file raises
// std::out_of_range. A file whose header claims more than bglMaxSections sections is skipped with
// a line in the scan log.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "airportdata/apf_data.h"
#include "airportdata/duplicate_stands.h"
#include "base/util/geodesy.h"

namespace zeb {

// The words of a scenery file (little-endian, a last incomplete word padded with zero bytes). The
// words of an opened file are read from it only as far as they are asked for: the parking lists
// lie near the start of a large airport record, its paths and aprons after them. Words made from
// bytes in memory are all there at once.
class BglWords {
  public:
    // Words first up to end (not included) of the file, the first of them at data.
    struct Window {
        const std::uint32_t* data = nullptr;
        std::uint64_t first = 0;
        std::uint64_t end = 0;
    };
    // What reads more of a file: a window holding the word (below size()); raises
    // std::out_of_range when the file ends before it.
    class Source {
      public:
        virtual Window load(std::uint64_t word) = 0;

      protected:
        ~Source() = default;
    };

    BglWords() = default;
    explicit BglWords(std::vector<std::uint32_t> words)
        : owned_(std::move(words)), window_{owned_.data(), 0, owned_.size()}, size_(owned_.size()) {}
    // size words in all, those of the window read already.
    BglWords(Source& source, std::size_t size, Window window) : source_(&source), window_(window), size_(size) {}
    BglWords(BglWords&&) = default;
    BglWords(const BglWords&) = delete;
    BglWords& operator=(const BglWords&) = delete;

    std::size_t size() const { return size_; }
    // Word i of the size() words.
    std::uint32_t operator[](std::size_t i) const {
        if (i - window_.first >= window_.end - window_.first)  // also below the window
            window_ = source_->load(i);
        return window_.data[i - window_.first];
    }

  private:
    std::vector<std::uint32_t> owned_;
    Source* source_ = nullptr;
    mutable Window window_;
    std::size_t size_ = 0;
};

inline constexpr std::uint32_t bglHeaderSize = 0x38;
inline constexpr std::uint32_t bglAirportSection = 3;
inline constexpr std::uint16_t bglAirportRecordId = 0x0056;
inline constexpr std::uint16_t bglUnreadableAirportId = 0x0113;
inline constexpr std::uint16_t bglHelipadRecordId = 0x0026;
inline constexpr std::uint16_t bglTaxiwayParkingRecordId = 0x00E7;

// The most sections a scenery file's section table is taken to hold. A section gathers the
// records of one kind (airports, names, navigation aids, terrain, ...), so a real file holds one
// section per kind of data it has: the add-on files read here hold 1 to 5, of kinds numbered
// below 0x30. 4,096 leaves a wide margin and keeps the table within 81,976 bytes. A file whose
// header claims more is damaged: it is skipped with a line in the scan log, and its table is
// never read (a count near 2^32 would claim 80 GB).
inline constexpr std::uint32_t bglMaxSections = 4096;

// A set of stand names in one table of open addressing: a name of up to 15 bytes (every name a
// scenery file gives) is held in its slot as two words, so an insert costs no allocation but the
// table's growth and compares two words; longer names go to a set of their own.
class StandNameSet {
  public:
    // False when the name is in the set already.
    bool insert(std::string_view name);
    // Room for that many names without growing.
    void reserve(std::size_t names);
    std::size_t size() const { return count_; }

  private:
    // The bytes of a short name, zero-padded, its length in the last byte; all zero for a free slot
    // (the empty name is held apart).
    struct Slot {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool operator==(const Slot&) const = default;
    };
    static Slot slotOf(std::string_view name);
    static std::size_t hashOf(const Slot& slot);
    void rehash(std::size_t slotCount);

    std::vector<Slot> slots_;
    std::unordered_set<std::string> longNames_;  // names of more than 15 bytes
    bool hasEmpty_ = false;                      // the empty name
    std::size_t count_ = 0;
};

// The working state of one airport record.
struct AirportRecordState {
    std::vector<ScannedStand> stands;      // helipads and parkings accepted so far, in reading order
    std::vector<GeoPos> helipadPositions;  // helipads accepted so far
    int nextHelipadNumber = 1;             // helipad count + 1
    StandNameSet usedStandNames;           // parking names accepted so far
    bool duplicatesFound = false;          // a parking had to be renamed to stay unique
};

// What ended the reading of one file in the scan's task: the file's path, what went wrong (the
// text of what was raised) and what was raised.
class SceneryFileError : public std::runtime_error {
  public:
    SceneryFileError(std::string path, const std::exception& cause)
        : std::runtime_error(cause.what()), path_(std::move(path)), cause_(std::current_exception()) {}
    const std::string& path() const { return path_; }
    // The exception being handled when this was made.
    const std::exception_ptr& cause() const { return cause_; }

  private:
    std::string path_;
    std::exception_ptr cause_;
};

// The bytes as words.
BglWords lf_bglWords(std::string_view bytes);
// The body of one scan task: reads the file and handles its airport records. A file that cannot
// be opened, has 2 to 14 words or a header size other than 0x38 is passed over. Any exception
// logs "Exception in lf_toParkingPositions: <path>" highlighted and is raised again.
void lf_toParkingPositions(const std::filesystem::path& bglPath);
// The scan's task of one scenery file: the pre-test, then for a file with an airport section what
// lf_toParkingPositions does, all from one opening of the file (its first bytes read once). What
// ends the reading is raised as a SceneryFileError.
void lf_scanSceneryFile(const std::filesystem::path& bglPath);
// The scan log line of a file whose reading ended early (e as lf_scanSceneryFile raised it): the
// file was read up to the fault and the rest of it skipped.
void lf_logUnreadSceneryFile(const std::exception& e);
// The same on words already read; raises std::out_of_range for a file pointing outside itself.
void lf_parseBglWords(const BglWords& words, const std::filesystem::path& bglPath);
// Whether the section table names an airport section; reads only the header and the table, and
// no more of the table than up to its first airport section. False for a table of more than
// bglMaxSections sections.
bool lf_hasAirportSection(const std::filesystem::path& bglPath);
// The same on the file's bytes (or its first bytes, with the whole file's size).
bool lf_hasAirportSection(std::string_view head, std::uint64_t fileSize);

void lf_parseAirportRecord(std::uint64_t recordWord, const BglWords& words, std::int64_t recordWordCount,
                           const std::string& icao, const std::filesystem::path& bglPath);
// A helipad and the parkings of a taxiway-parkings record go into state.stands (apfData gives the
// airport's name for the helipad's scan log line).
void lf_parseHelipad(std::uint64_t subRecordWord, const BglWords& words, ApfData& apfData, AirportRecordState& state);
void lf_parseTaxiwayParking(std::uint64_t subRecordWord, const BglWords& words, AirportRecordState& state,
                            const std::filesystem::path& bglPath);

// A packed identifier: base-38 digits above the low 5 bits, most significant first (0 blank,
// 2..11 '0'..'9', others the character d + 53). valid: exactly 4 characters and no blank.
std::string lf_decodeIdentifierOrRegionCode(std::uint32_t raw, bool& valid);
// The prefix of a parking's name by its name code ("g" for 10, 'A'..'Z' for 12..37).
std::string lf_parkingNamePrefix(std::uint32_t nameCode);
// Packed coordinates, degrees.
double lf_bglLatitude(std::uint32_t raw);
double lf_bglLongitude(std::uint32_t raw);
// Within the globe and not in the zero box.
bool lf_isUsableBglPosition(const GeoPos& pos);

}  // namespace zeb
