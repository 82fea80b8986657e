#pragma once
// Builds scenery files (.BGL) byte by byte for tests, fuzz seeds, benchmarks and the demo: the header, the
// section table, subsections and records, with every count, offset and size open to override
// and the end open to cutting, so damaged files are built exactly. Packing of identifiers and
// coordinates is the inverse of the reader's decoding.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dvtn_bgl {

std::uint32_t bglPackIdent(const std::string& text);  // "EHAM" -> packed identifier
std::uint32_t bglPackLatitude(double degrees);
std::uint32_t bglPackLongitude(double degrees);

struct BglParking {
    std::uint32_t nameCode = 10;  // "g"
    std::uint32_t type = 9;       // gate medium
    std::uint32_t number = 1;
    std::vector<std::uint32_t> airlineCodes;
    float radius = 20;   // metres
    float heading = 90;  // degrees
    double latitude = 52.3;
    double longitude = 4.76;
};

struct BglHelipad {
    double latitude = 52.31;
    double longitude = 4.77;
    float width = 30;  // metres
};

// Record bytes: a little-endian buffer with the record header's id and size.
class BglBytes {
  public:
    BglBytes& u16(std::uint16_t v);
    BglBytes& u32(std::uint32_t v);
    BglBytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    BglBytes& f32(float v);
    BglBytes& bytes(const std::string& b);
    BglBytes& zeros(std::size_t n);
    void putU32(std::size_t at, std::uint32_t v);
    const std::string& str() const { return data_; }
    std::size_t size() const { return data_.size(); }

  private:
    std::string data_;
};

// A record of any id: its header (id, size) and size - 6 zero bytes; the size field is the
// real length unless given.
std::string bglRawRecord(std::uint16_t id, std::size_t length, std::optional<std::int32_t> sizeField = {});
std::string bglHelipadRecord(const BglHelipad& helipad);
// Taxiway parkings; the count field is the number of entries unless given.
std::string bglParkingRecord(const std::vector<BglParking>& parkings, std::optional<std::uint16_t> count = {});

struct BglAirport {
    std::string ident = "EHAM";
    std::optional<std::uint32_t> rawIdent;  // instead of ident
    std::int32_t altitudeMm = 0;
    std::vector<std::string> subRecords;  // helipads, parkings, raw records, in order
    std::optional<std::int32_t> sizeField;
};
std::string bglAirportRecord(const BglAirport& airport);

struct BglSubsection {
    std::vector<std::string> records;
    std::optional<std::uint32_t> firstRecordOffset;
};

struct BglSection {
    std::uint32_t type = 3;      // airport
    std::uint32_t sizeCode = 0;  // bit 16 set: 20-byte subsection headers
    std::vector<BglSubsection> subsections;
    std::optional<std::uint32_t> subsectionOffset;
};

struct BglFile {
    std::vector<BglSection> sections;
    std::optional<std::uint32_t> headerSize;    // 0x38 unless given
    std::optional<std::uint32_t> sectionCount;  // the number of sections unless given
    std::optional<std::size_t> cutTo;           // the file's length when shorter
};
std::string bglFile(const BglFile& file);

// A section of one subsection holding the records.
BglSection bglSection(std::uint32_t type, std::uint32_t sizeCode, std::vector<std::string> records,
                      std::optional<std::uint32_t> subsectionOffset = {});
// A file of the sections, with the header size and the section count given or real.
std::string bglFileOf(std::vector<BglSection> sections, std::optional<std::uint32_t> headerSize = {},
                      std::optional<std::uint32_t> sectionCount = {});
// One airport section holding the airport records.
std::string bglAirportFile(const std::vector<BglAirport>& airports);

}  // namespace dvtn_bgl
