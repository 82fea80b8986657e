/*
 * Turns airport descriptions into the bytes of a scenery file, from the inside out. Each record is
 * built as a string of its own, and its size is patched in once the body is complete; an airport
 * record then swallows its finished sub-records whole. bglFile lays the records behind a header
 * and tables that are first reserved as zeros and filled when the offsets are known. Values given
 * by the caller replace just the written fields, while the layout keeps following the real data.
 */
#include "bglwriter/bgl_writer.h"

#include <cmath>
#include <cstring>

namespace dvtn_bgl {

// Reads the text as a base 38 number: '0' to '9' count 2 to 11, 'A' to 'Z' count 12 to 37, and
// other characters, lower case included, count 0. "EHAM" has the digits 16, 19, 12, 24, which give
// 905868 and after the shift 28987776. Up to five characters fit in 32 bits.
std::uint32_t bglPackIdent(const std::string& text) {
    std::uint32_t v = 0;
    for (const char c : text) {
        std::uint32_t d = 0;
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint32_t>(c - '0' + 2);
        else if (c >= 'A' && c <= 'Z')
            d = static_cast<std::uint32_t>(c - 53);
        v = v * 38 + d;
    }
    return v << 5;
}

// Counts steps southward from the north pole: 90 gives 0, the equator 268435456 and -90 twice
// that. Rounding to the nearest step keeps the error to half a step.
std::uint32_t bglPackLatitude(double degrees) {
    return static_cast<std::uint32_t>(std::llround((90 - degrees) / 3.3527612686157227e-07));
}

// Counts steps eastward from -180, so longitude 0 gives 402653184. The step differs from that of
// the latitude, so the two functions cannot be swapped.
std::uint32_t bglPackLongitude(double degrees) {
    return static_cast<std::uint32_t>(std::llround((degrees + 180) / 4.470348358154297e-07));
}

BglBytes& BglBytes::u16(std::uint16_t v) {
    data_ += static_cast<char>(v & 0xFF);
    data_ += static_cast<char>(v >> 8);
    return *this;
}

BglBytes& BglBytes::u32(std::uint32_t v) {
    for (int b = 0; b < 4; ++b)
        data_ += static_cast<char>((v >> (8 * b)) & 0xFF);
    return *this;
}

// Copies the bit pattern, since a cast would convert the value instead: 30.0 is stored as
// 0x41F00000, low byte first.
BglBytes& BglBytes::f32(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    return u32(w);
}

BglBytes& BglBytes::bytes(const std::string& b) {
    data_ += b;
    return *this;
}

BglBytes& BglBytes::zeros(std::size_t n) {
    data_.append(n, '\0');
    return *this;
}

// Overwrites four bytes that must already be in the buffer; it neither checks the range nor grows
// the data.
void BglBytes::putU32(std::size_t at, std::uint32_t v) {
    for (int b = 0; b < 4; ++b)
        data_[at + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
}

namespace {

// Sets the record size at bytes 2..5.
std::string withSize(std::string record, std::int32_t size) {
    // The unsigned copy gives a negative size its two's complement bytes, so -1 is written as four
    // FF bytes.
    const auto v = static_cast<std::uint32_t>(size);
    for (int b = 0; b < 4; ++b)
        record[2 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    return record;
}

}  // namespace

// The result has at least 8 bytes even for a smaller length, though the size field still tells the
// length asked for: length 3 gives 8 bytes that claim to be 3.
std::string bglRawRecord(std::uint16_t id, std::size_t length, std::optional<std::int32_t> sizeField) {
    BglBytes r;
    r.u16(id).zeros(length < 8 ? 6 : length - 2);
    std::string s = withSize(r.str(), sizeField.value_or(static_cast<std::int32_t>(length)));
    if (length < 8)
        s.resize(8);
    return s;
}

// Longitude comes before latitude, at bytes 12 and 16, and the width is at byte 28; the record is
// 36 bytes long.
std::string bglHelipadRecord(const BglHelipad& h) {
    BglBytes r;
    r.u16(0x0026).u32(0).zeros(6);  // 0x00..0x0B
    r.u32(bglPackLongitude(h.longitude)).u32(bglPackLatitude(h.latitude)).zeros(8).f32(h.width).zeros(4);
    return withSize(r.str(), static_cast<std::int32_t>(r.size()));
}

// Entries start at byte 8 and take 56 bytes plus 4 for each airline code. A given count changes
// the count field alone; the size still covers the entries really written.
std::string bglParkingRecord(const std::vector<BglParking>& parkings, std::optional<std::uint16_t> count) {
    BglBytes r;
    r.u16(0x00E7).u32(0).u16(count.value_or(static_cast<std::uint16_t>(parkings.size())));
    for (const BglParking& p : parkings) {
        // One word holds the name in bits 0 to 5, the type in 8 to 11, the number in 12 to 23 and
        // the count of airline codes from 24 up. Name 10, type 9 and number 1 without codes give
        // 0x190A. Bits beyond a field are cut off, so number 4096 becomes 0.
        r.u32((p.nameCode & 0x3F) | ((p.type & 0xF) << 8) | ((p.number & 0xFFF) << 12) |
              (static_cast<std::uint32_t>(p.airlineCodes.size()) << 24));
        r.f32(p.radius).f32(p.heading).zeros(16);
        r.u32(bglPackLongitude(p.longitude)).u32(bglPackLatitude(p.latitude)).zeros(20);
        for (const std::uint32_t code : p.airlineCodes)
            r.u32(code);
    }
    return withSize(r.str(), static_cast<std::int32_t>(r.size()));
}

// The fixed part is 0x44 bytes long and the sub-records follow it directly. The size is set last
// because it includes them.
std::string bglAirportRecord(const BglAirport& a) {
    BglBytes r;
    r.u16(0x0056).u32(0).zeros(14);  // to 0x14
    r.i32(a.altitudeMm).zeros(16);   // to 0x28
    r.u32(a.rawIdent.value_or(bglPackIdent(a.ident))).zeros(0x44 - 0x2C);
    for (const std::string& sub : a.subRecords)
        r.bytes(sub);
    return withSize(r.str(), a.sizeField.value_or(static_cast<std::int32_t>(r.size())));
}

std::string bglFile(const BglFile& file) {
    const std::size_t sectionCount = file.sections.size();
    BglBytes out;
    out.u32(0x19920201).u32(file.headerSize.value_or(0x38)).zeros(12);
    out.u32(file.sectionCount.value_or(static_cast<std::uint32_t>(sectionCount))).zeros(32);
    std::size_t tableAt = out.size();
    // Reserved now and filled at the end of each section's turn, as the offsets depend on what
    // comes before. The table is at byte 56 even when another header size is written.
    out.zeros(20 * sectionCount);
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const BglSection& section = file.sections[i];
        // Only the stride changes with the bit: the last four bytes of a 20-byte header stay zero,
        // as does the first word of either kind.
        const std::size_t headerSize = (section.sizeCode & 0x10000) ? 20 : 16;
        const std::size_t subsectionsAt = out.size();
        out.zeros(headerSize * section.subsections.size());
        std::size_t total = 0;
        for (std::size_t k = 0; k < section.subsections.size(); ++k) {
            const BglSubsection& sub = section.subsections[k];
            const std::size_t recordsAt = out.size();
            std::size_t length = 0;
            for (const std::string& record : sub.records) {
                out.bytes(record);
                length += record.size();
            }
            // Offsets count from the start of the file. With one section of one subsection and
            // 16-byte headers, the table is at 56, this header at 76 and the first record at 92.
            const std::size_t h = subsectionsAt + headerSize * k;
            out.putU32(h + 4, static_cast<std::uint32_t>(sub.records.size()));
            out.putU32(h + 8, sub.firstRecordOffset.value_or(static_cast<std::uint32_t>(recordsAt)));
            out.putU32(h + 12, static_cast<std::uint32_t>(length));
            total += length;
        }
        const std::size_t e = tableAt + 20 * i;
        out.putU32(e, section.type);
        out.putU32(e + 4, section.sizeCode);
        out.putU32(e + 8, static_cast<std::uint32_t>(section.subsections.size()));
        out.putU32(e + 12, section.subsectionOffset.value_or(static_cast<std::uint32_t>(subsectionsAt)));
        out.putU32(e + 16, static_cast<std::uint32_t>(total));
    }
    std::string bytes = out.str();
    // Cutting comes last, so counts and offsets still describe the whole file. A length beyond the
    // end changes nothing.
    if (file.cutTo && *file.cutTo < bytes.size())
        bytes.resize(*file.cutTo);
    return bytes;
}

BglSection bglSection(std::uint32_t type, std::uint32_t sizeCode, std::vector<std::string> records,
                      std::optional<std::uint32_t> subsectionOffset) {
    BglSection section;
    section.type = type;
    section.sizeCode = sizeCode;
    section.subsections.emplace_back().records = std::move(records);
    section.subsectionOffset = subsectionOffset;
    return section;
}

std::string bglFileOf(std::vector<BglSection> sections, std::optional<std::uint32_t> headerSize,
                      std::optional<std::uint32_t> sectionCount) {
    BglFile file;
    file.sections = std::move(sections);
    file.headerSize = headerSize;
    file.sectionCount = sectionCount;
    return bglFile(file);
}

std::string bglAirportFile(const std::vector<BglAirport>& airports) {
    std::vector<std::string> records;
    for (const BglAirport& a : airports)
        records.push_back(bglAirportRecord(a));
    return bglFileOf({bglSection(3, 0, std::move(records))});
}

}  // namespace dvtn_bgl
