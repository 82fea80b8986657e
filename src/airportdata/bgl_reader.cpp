/*
 * Turns the airport sections of one scenery file into airport files. The entry functions open the
 * file and hand its words to lf_parseBglWords, which finds the airport sections in the table and
 * starts walkRecords at each one's first record. Every airport record with a valid code goes to
 * lf_parseAirportRecord, where helipads and parkings gather in one AirportRecordState before
 * lf_generateAirportFile gets them. Unusable stands are skipped with the walk going on, while a
 * read outside the words raises an exception that leaves the whole file.
 */
#include "airportdata/bgl_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "airportdata/addon_link.h"
#include "airportdata/airport_table.h"
#include "airportdata/duplicate_stands.h"
#include "airportdata/scan_log.h"
#include "airportdata/scenery_file.h"
#include "airportdata/stand.h"
#include "airportdata/unrecognised_airports.h"
#include "base/config_params.h"
#include "base/log.h"
#include "base/util/string_helpers.h"

namespace zeb {

namespace {

constexpr double pi = 3.141592653589793;

// Kept out of line, so that the inlined word() carries only a comparison and a call.
[[noreturn, gnu::noinline, gnu::cold]] void throwOutsideTheFile(std::uint64_t i, std::size_t size) {
    throw std::out_of_range(fmt::format("it points past its end (word {} of {})", i, size));
}

// Word i, or std::out_of_range when the file ends before it.
inline std::uint32_t word(const BglWords& words, std::uint64_t i) {
    // BglWords::operator[] does not compare with size() itself, and words made from memory have no
    // source to load from, so an unchecked index would call through a null pointer.
    if (i >= words.size()) [[unlikely]]
        throwOutsideTheFile(i, words.size());
    return words[i];
}

float wordAsFloat(const BglWords& words, std::uint64_t i) {
    const std::uint32_t w = word(words, i);
    float f;
    static_assert(sizeof f == sizeof w);
    // Takes over the bit pattern; reading the integer through a float pointer would break the
    // aliasing rules.
    std::memcpy(&f, &w, sizeof f);
    return f;
}

std::uint16_t recordId(const BglWords& words, std::uint64_t c) {
    return static_cast<std::uint16_t>(word(words, c) & 0xFFFF);
}

// The signed size in bytes, bytes 2..5 of the record.
std::int32_t recordSize(const BglWords& words, std::uint64_t c) {
    // The size straddles two words: its low half is the upper half of word c, its high half the
    // lower half of word c + 1. Words 0x00200056 and 0x00000000 give id 0x56 and 32 bytes.
    const std::uint32_t low = word(words, c) >> 16;
    const std::uint32_t high = word(words, c + 1) & 0xFFFF;
    return static_cast<std::int32_t>(low | (high << 16));
}

// The words a record's size moves on (truncated toward zero, so negative for negative sizes).
std::int64_t recordWords(const BglWords& words, std::uint64_t c) {
    // 32 bytes give 8 words; sizes of -3 to 3 give 0, which the walks treat as the end.
    return recordSize(words, c) / 4;
}

// Takes the latitude's word first, although the records hold the longitude before it.
GeoPos packedPosition(const BglWords& words, std::uint64_t latWord, std::uint64_t lonWord) {
    return {lf_bglLatitude(word(words, latWord)), lf_bglLongitude(word(words, lonWord))};
}

// Parkings of the other types are dropped without a line in the scan log.
bool isKeptParkingType(std::uint32_t type) {
    return type != 0 && type != 12 && type != 13;
}

// The airport's elevation in feet from millimetres; 0 outside -20..10000 ft.
std::int32_t altitudeFeet(std::int32_t millimetres) {
    // 100,000 mm gives 328 ft. A value out of range becomes 0 and is not clamped to the nearer
    // limit.
    const double feet = std::round(millimetres * 3.2808399 / 1000);
    return feet >= -20 && feet <= 10000 ? static_cast<std::int32_t>(feet) : 0;
}

// The prefix of a parking's name by its name code, from static text.
std::string_view parkingPrefix(std::uint32_t nameCode) {
    static constexpr std::string_view named[] = {"", "r", "p", "np", "ep", "sep", "sp", "swp", "wp", "nwp", "g", ""};
    // One character for each possible 6-bit code, so code 12 gives 'A' (65) and 37 gives 'Z' (90).
    // Being static, it outlives the call, which the one-character view returned below relies on.
    static constexpr std::array<char, 64> letters = [] {
        std::array<char, 64> a{};
        for (std::size_t c = 0; c < a.size(); ++c)
            a[c] = static_cast<char>(c + 53);
        return a;
    }();
    if (nameCode < 12)
        return named[nameCode];
    if (nameCode < letters.size())
        return {&letters[nameCode], 1};
    // Reached only through lf_parkingNamePrefix, as ParkingName masks its code to 6 bits.
    return {};
}

// A parking's name, built in place: the prefix of its name code, its number, and room for the
// suffix that keeps it unique.
class ParkingName {
  public:
    // The name code is bits 0..5 and the number bits 12..23: 0x0001250C has code 12 and number 18,
    // so the name is "A18".
    explicit ParkingName(std::uint32_t bits) {
        for (const char c : parkingPrefix(bits & 0x3F))
            text_[size_++] = c;
        std::uint32_t number = (bits >> 12) & 0xFFF;
        // Twelve bits reach 4095 at most, so four digits are enough.
        char digits[4];
        std::size_t n = 0;
        // Runs at least once, so that number 0 is written as "0". The digits come out last first
        // and are copied back in reverse.
        do {
            digits[n++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (n != 0)
            text_[size_++] = digits[--n];
    }
    // Points into this object, so it must not outlive it; a view taken before claimUnique lacks
    // the suffix.
    std::string_view view() const { return {text_, size_}; }

    // Claims the name, or else the name with the first free suffix a..f (renamed set); false
    // when six suffixes are taken already, the name then as it was.
    bool claimUnique(AirportRecordState& state, bool& renamed) {
        renamed = false;
        if (state.usedStandNames.insert(view()))
            return true;
        // Set even when no suffix is free. It makes lf_parseAirportRecord run the renaming once
        // the parkings are read.
        state.duplicatesFound = true;
        for (const char suffix : std::string_view("abcdef")) {
            // The letter stands beyond size_ until it is accepted, so a failed try does not show
            // in view(). Entries named g5 become g5, g5a and so on to g5f; the eighth is refused.
            text_[size_] = suffix;
            if (state.usedStandNames.insert({text_, size_ + 1})) {
                ++size_;
                renamed = true;
                return true;
            }
        }
        return false;
    }

  private:
    // "nwp4095f" fills all eight bytes. There is no terminating zero, so the text needs its size.
    char text_[3 + 4 + 1];  // prefix, number, suffix
    std::size_t size_ = 0;
};

// One parking entry at word e; returns the word after it.
std::uint64_t parseParkingEntry(std::uint64_t e, const BglWords& words, AirportRecordState& state,
                                const std::filesystem::path& bglPath) {
    const std::uint32_t bits = word(words, e);
    const std::uint64_t airlineCodes = bits >> 24;
    // An entry has 14 fixed words and one more for each airline code: with 3 codes the next one
    // starts 17 words on. Every return below gives this word, so a skipped entry does not upset
    // those after it.
    const std::uint64_t next = e + 14 + airlineCodes;
    word(words, next - 1);  // the whole entry lies inside the file
    const double radius = wordAsFloat(words, e + 1);
    // Written as a negation so that a NaN radius is skipped too. The limits themselves, 1 and 200,
    // are also refused.
    if (!(radius > 1 && radius < 200)) {
        gf_addScanLogLine(fmt::format("skipped position with radius {:.1F} meters, in {}", radius,
                                      gf_escapeForLog(bglPath.string())));
        return next;
    }
    const std::uint32_t type = (bits >> 8) & 0xF;
    if (!isKeptParkingType(type))
        return next;
    const GeoPos pos = packedPosition(words, e + 8, e + 7);
    if (!lf_isUsableBglPosition(pos)) {
        gf_addScanLogLine(fmt::format("lat/lon: {}, incorrect (skipped) ", gf_posText(pos)));
        return next;
    }
    // Built before the heading test because the log line names the stand, but claimed only after
    // the last test, so that a skipped entry uses up no name.
    ParkingName name(bits);
    const double degrees = wordAsFloat(words, e + 2);
    if (!std::isfinite(degrees)) {
        gf_addScanLogLine(fmt::format("skipped position {} with heading {}, in {}", name.view(), degrees,
                                      gf_escapeForLog(bglPath.string())));
        return next;
    }
    bool renamed = false;
    if (!name.claimUnique(state, renamed)) {
        gf_addScanLogLine(fmt::format("{}Warning more then 6 the same ids {}, in {}", "===> ", name.view(),
                                      gf_escapeForLog(bglPath.string())));
        return next;
    }
    // A heading of exactly 0 is stored as a full turn, 2 pi; the others are only converted to
    // radians, 90 to about 1.5708.
    const double heading = degrees == 0.0 ? 2 * pi : degrees * 0.017453292519943295;
    // Type 5 sets both the cargo and the ramp flag. The renamed flag goes last and marks the stand
    // for lf_renameDuplicateStands.
    const bool ramp = (type >= 1 && type <= 7) || type == 14;
    state.stands.push_back(
        {std::string(name.view()), {pos.lat, pos.lon, heading}, radius, type == 5, ramp, false, renamed});
    return next;
}

// The record walk of one airport section from word c; false when a record 0x0113 ended the file.
bool walkRecords(std::uint64_t c, const BglWords& words, const std::filesystem::path& bglPath) {
    while (c < words.size()) {
        const std::uint16_t id = recordId(words, c);
        // With MSFS_2020 on, this record is stepped over like any other unknown one.
        if (id == bglUnreadableAirportId && !MSFS_2020.value) {
            lf_handleUnrecognisedAirport(bglPath);
            return false;
        }
        const std::int64_t n = recordWords(words, c);
        if (id == bglAirportRecordId) {
            bool valid = false;
            const std::string icao = lf_decodeIdentifierOrRegionCode(word(words, c + 10), valid);
            if (valid)
                lf_parseAirportRecord(c, words, n, icao, bglPath);
        }
        // Tested after the airport record is handled, so one with a bad size is still passed on,
        // though none of its sub-records are read. Going on would leave c in place or move it
        // back, and the walk might never end.
        if (n <= 0)
            break;
        c += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Whether the header claims more sections than a scenery file holds; such a file is skipped with
// its line in the scan log.
bool lf_claimsTooManySections(std::uint64_t sections, const std::filesystem::path& bglPath) {
    // The limit itself is allowed. A true result has already written the log line, so callers just
    // stop.
    if (sections <= bglMaxSections)
        return false;
    gf_addScanLogLine(
        fmt::format("{}scenery file {} skipped: its header claims {} sections, more than a scenery file "
                    "holds ({} at most)",
                    "===> ", gf_escapeForLog(bglPath.string()), sections, bglMaxSections));
    return true;
}

// Runs the reading and parsing of one file; any exception is logged with the file's name and
// raised again.
template <typename Work>
void lf_logFileErrors(const std::filesystem::path& bglPath, Work work) {
    try {
        work();
    } catch (...) {
        gf_logHighlighted(fmt::format("Exception in lf_toParkingPositions: {}", gf_escapeForLog(bglPath.string())));
        // Raises the same object with its type intact, which the handler in lf_scanSceneryFile
        // depends on.
        throw;
    }
}

}  // namespace

// Bytes 0..7 go into low, bytes 8..14 into high, and the length into the top byte of high. "A18"
// gives low 0x383141 and high 0x03 followed by seven zero bytes. A longer name would run into the
// length byte, so insert keeps those out.
StandNameSet::Slot StandNameSet::slotOf(std::string_view name) {
    Slot slot;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Through unsigned char, since a negative char would be sign-extended over the bytes above
        // it.
        const std::uint64_t c = static_cast<unsigned char>(name[i]);
        (i < 8 ? slot.low : slot.high) |= c << (8 * (i % 8));
    }
    slot.high |= std::uint64_t{name.size()} << 56;
    return slot;
}

std::size_t StandNameSet::hashOf(const Slot& slot) {
    std::uint64_t h = (slot.low ^ (slot.high * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
    // The mask in insert uses only the low bits, and the low bits of a product depend only on the
    // low bits of its factors; folding the upper half down lets the later characters count.
    return static_cast<std::size_t>(h ^ (h >> 31));
}

bool StandNameSet::insert(std::string_view name) {
    if (name.empty() || name.size() > 15) {
        // The empty name is kept as a flag: exchange gives its old value, so only the first insert
        // counts as added.
        const bool added = name.empty() ? !std::exchange(hasEmpty_, true) : longNames_.emplace(name).second;
        count_ += added ? 1 : 0;
        return added;
    }
    // Keeps the table at most half full, so the probing below always meets a free slot and ends.
    // With 64 slots the 33rd name doubles it to 128.
    if (2 * (count_ + 1) > slots_.size())
        rehash(std::max<std::size_t>(64, 2 * slots_.size()));
    const Slot key = slotOf(name);
    // Works as a remainder only because the slot count is a power of two: 64, then doubled.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot == key)
            return false;
        // Names are never removed, so a free slot on the probe path proves that the name is
        // absent.
        if (slot == Slot{}) {
            slot = key;
            ++count_;
            return true;
        }
    }
}

// 100 names need 200 slots, so the table gets 256. It never shrinks.
void StandNameSet::reserve(std::size_t names) {
    std::size_t slots = 64;
    while (slots < 2 * names)
        slots *= 2;
    if (slots > slots_.size())
        rehash(slots);
}

void StandNameSet::rehash(std::size_t slotCount) {
    // The new table is allocated before the swap, so a failed allocation leaves the set as it was.
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot == Slot{})
            continue;
        // The names are known to differ, so only a free slot is looked for and count_ stays.
        std::size_t i = hashOf(slot) & mask;
        while (!(slots_[i] == Slot{}))
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

BglWords lf_bglWords(std::string_view bytes) {
    std::vector<std::uint32_t> words((bytes.size() + 3) / 4, 0);
    // Built by shifts, so the result does not depend on the machine's byte order: bytes 56 00 20
    // 00 give 0x00200056.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * (i % 4));
    return BglWords(std::move(words));
}

void lf_parseBglWords(const BglWords& words, const std::filesystem::path& bglPath) {
    if (words.size() < 2)
        throw std::out_of_range("scenery file of fewer than 2 words");
    // Comes before the header size test, so a file with an excessive count is logged whatever its
    // header size.
    if (words.size() > 5 && lf_claimsTooManySections(words[5], bglPath))
        return;
    if (words[1] != bglHeaderSize || words.size() < 15)
        return;
    const std::uint64_t sections = words[5];
    for (std::uint64_t i = 0; i < sections; ++i) {
        // The header takes 14 words and each table entry 5, so section 2 starts at word 24.
        const std::uint64_t entry = 14 + 5 * i;
        if (word(words, entry) != bglAirportSection)
            continue;
        const std::uint32_t sizeCode = word(words, entry + 1);
        // Only bit 16 of the size code matters: clear gives 16, set gives 20, and sections of the
        // latter kind are passed over.
        if ((((sizeCode & 0x10000) | 0x40000) >> 14) != 16)
            continue;
        // File offsets are in bytes, hence the division: 0x54 is word 21. The table entry points
        // to the subsection header, whose word 2 points to the first record.
        const std::uint64_t subsection = word(words, entry + 3) / 4;
        const std::uint64_t firstRecord = word(words, subsection + 2) / 4;
        // The remaining sections are dropped as well, not just this one.
        if (!walkRecords(firstRecord, words, bglPath))
            return;
    }
}

void lf_toParkingPositions(const std::filesystem::path& bglPath) {
    // Unlike lf_scanSceneryFile, this has no pre-test and lets exceptions out in their own type.
    lf_logFileErrors(bglPath, [&] {
        SceneryFile file;
        if (!file.open(bglPath))
            return;
        file.readHead();
        lf_parseBglWords(file.words(), bglPath);
    });
}

void lf_scanSceneryFile(const std::filesystem::path& bglPath) {
    try {
        lf_logFileErrors(bglPath, [&] {
            SceneryFile file;
            if (!file.open(bglPath))
                return;
            file.readHead();
            // The count is judged first, so an excessive one gets its log line and the parser,
            // which would log it again, is not reached.
            if (!lf_claimsTooManySections(file.sectionCount(), bglPath) && file.hasAirportSection())
                lf_parseBglWords(file.words(), bglPath);
        });
    } catch (const std::exception& e) {
        // Must be made inside the handler, because its constructor keeps the exception being
        // handled. Something raised that is not a std::exception passes unwrapped.
        throw SceneryFileError(bglPath.string(), e);
    }
}

void lf_logUnreadSceneryFile(const std::exception& e) {
    const auto* file = dynamic_cast<const SceneryFileError*>(&e);
    // An exception of another type carries no path and is logged with "?".
    gf_addScanLogLine(fmt::format("{}scenery file {} read up to a fault, the rest skipped: {}", "===> ",
                                  file ? gf_escapeForLog(file->path()) : std::string("?"), gf_escapeForLog(e.what())));
}

bool lf_hasAirportSection(std::string_view head, std::uint64_t fileSize) {
    if (fileSize <= 14)
        return false;
    const BglWords header = lf_bglWords(head.substr(0, std::min<std::size_t>(head.size(), 56)));
    // A head too short to hold the count is treated as having no sections.
    const std::uint64_t k = header.size() > 5 ? header[5] : 0;
    // The file must go on beyond its table: with one section the table ends at byte 76, so 76
    // bytes are too few.
    if (k == 0 || k > bglMaxSections || 56 + 20 * k >= fileSize)
        return false;
    // The head must hold the whole table, 96 bytes for two sections; a shorter one gives false
    // even if an airport section is in the part given.
    if (head.size() < 56 + 20 * k)
        return false;
    for (std::uint64_t i = 0; i < k; ++i) {
        const std::size_t at = static_cast<std::size_t>(56 + 20 * i);
        std::uint32_t type = 0;
        for (int b = 0; b < 4; ++b)
            type |= static_cast<std::uint32_t>(static_cast<unsigned char>(head[at + b])) << (8 * b);
        if (type == bglAirportSection)
            return true;
    }
    return false;
}

bool lf_hasAirportSection(const std::filesystem::path& bglPath) {
    SceneryFile file;
    if (!file.open(bglPath))
        return false;
    file.readHead();
    return file.hasAirportSection();
}

// Links the airport first, then reads its stands, and writes a file when it is not linked or has
// more stands than the archived one. With MSFS_2020 off, a linked airport ends before its stands
// are read.
void lf_parseAirportRecord(std::uint64_t c, const BglWords& words, std::int64_t n, const std::string& icao,
                           const std::filesystem::path& bglPath) {
    ApfData apfData;
    apfData.icao = icao;
    int archived = 0;
    const bool linked = lf_linkAddonAirport(apfData, archived, bglPath);
    if (linked && !MSFS_2020.value)
        return;
    apfData.altitude = altitudeFeet(static_cast<std::int32_t>(word(words, c + 5)));
    AirportRecordState state;
    if (const auto it = airportNames.find(icao); it != airportNames.end())
        apfData.airportName = it->second;
    // Signed, so that a zero or negative record size puts the end at or before the start and the
    // loop does not run.
    const std::int64_t end = static_cast<std::int64_t>(c) + n;
    std::int64_t s = static_cast<std::int64_t>(c) + 17;
    while (s < end) {
        const auto sub = static_cast<std::uint64_t>(s);
        const std::uint16_t id = recordId(words, sub);
        if (id == bglHelipadRecordId) {
            lf_parseHelipad(sub, words, apfData, state);
        } else if (id == bglTaxiwayParkingRecordId) {
            lf_parseTaxiwayParking(sub, words, state, bglPath);
            if (state.duplicatesFound)
                lf_renameDuplicateStands(state.stands);
            // Sub-records behind the first parking list are not read, helipads included.
            break;
        }
        const std::int64_t step = recordWords(words, sub);
        if (step <= 0)
            break;
        s += step;
    }
    const auto m = static_cast<int>(state.stands.size());
    // Helipads count here too. With 12 archived and 15 found, a linked airport is logged and still
    // gets a new file.
    const bool more = m > archived && apfData.publisher != "parvolan";
    if (more)
        gf_addScanLogLine(fmt::format("{}{} has {} parkpos while archived one has {}", "===> ", icao, m, archived));
    if (!linked || more) {
        // The stands in the file's order, each built once.
        const std::vector<std::size_t> order =
            lf_orderById(state.stands.size(), [&](std::size_t i) -> const std::string& { return state.stands[i].id; });
        apfData.stands.reserve(order.size());
        for (const std::size_t i : order) {
            const ScannedStand& s = state.stands[i];
            apfData.stands.emplace_back(Stand::FromScenery{}, s.id, s.pose, s.radiusMetres, s.cargo, s.ramp, s.heli);
        }
        // The next number is one ahead: after two helipads it is 3, so 2 is passed.
        lf_generateAirportFile(apfData, state.nextHelipadNumber - 1);
    }
}

void lf_parseHelipad(std::uint64_t s, const BglWords& words, ApfData& apfData, AirportRecordState& state) {
    const double width = wordAsFloat(words, s + 7);
    const GeoPos pos = packedPosition(words, s + 4, s + 3);
    if (!lf_isUsableBglPosition(pos)) {
        gf_addScanLogLine("lat/lon helipad incorrect (skipped): " + gf_posText(pos));
        return;
    }
    // Exact comparison is enough, as equal packed words always unpack to equal doubles.
    for (const GeoPos& p : state.helipadPositions)
        if (p.lat == pos.lat && p.lon == pos.lon) {
            gf_addScanLogLine("double helipad " + apfData.airportName + " (skipped) " + gf_posText(pos));
            return;
        }
    if (!std::isfinite(width) || !(width > 0)) {
        gf_addScanLogLine(fmt::format("helipad with width {} (skipped) {}", width, gf_posText(pos)));
        return;
    }
    // Past every test, so skipped helipads leave no gap in the numbering.
    state.helipadPositions.push_back(pos);
    // The width is halved to a radius, 20 to 10, and the heading is 0. The name is not entered in
    // usedStandNames, since no parking prefix can form it.
    state.stands.push_back({fmt::format("helipad{}", state.nextHelipadNumber),
                            {pos.lat, pos.lon, 0},
                            width / 2,
                            false,
                            false,
                            true,
                            false});
    ++state.nextHelipadNumber;
}

void lf_parseTaxiwayParking(std::uint64_t s, const BglWords& words, AirportRecordState& state,
                            const std::filesystem::path& bglPath) {
    // The lower half of this word belongs to the record's size; 0x00190000 means 25 entries.
    const std::uint32_t count = word(words, s + 1) >> 16;
    std::uint64_t e = s + 2;
    // Room for the entries the file can hold (each takes 14 words at least), not for what a
    // damaged count claims.
    const std::uint64_t fits = e < words.size() ? (words.size() - e) / 14 : 0;
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(count, fits));
    state.stands.reserve(state.stands.size() + room);
    state.usedStandNames.reserve(state.usedStandNames.size() + room);
    // The loop still follows the stated count. If that runs past the file, an entry raises
    // std::out_of_range and the airport gets no file.
    for (std::uint32_t i = 0; i < count; ++i)
        e = parseParkingEntry(e, words, state, bglPath);
}

// Splits off base-38 digits from the low end and reverses them. Above the low 5 bits, 905868 gives
// 24, 12, 19 and 16, which are M, A, H and E, so the text is "EHAM". Text that is not valid is
// still returned.
std::string lf_decodeIdentifierOrRegionCode(std::uint32_t raw, bool& valid) {
    valid = false;
    try {
        std::uint32_t v = raw >> 5;
        if (v <= 37)
            return {};
        std::string reversed;
        bool blank = false;
        auto put = [&](std::uint32_t d) {
            if (d == 0) {
                blank = true;
                reversed += ' ';
            } else if (d >= 2 && d <= 11) {
                reversed += static_cast<char>('0' + d - 2);
            } else {
                reversed += static_cast<char>(d + 53);
            }
        };
        while (v > 37) {
            put(v % 38);
            v /= 38;
        }
        // The loop leaves the leading digit, which is at least 1, so the first character is never
        // a blank.
        put(v);
        std::string text(reversed.rbegin(), reversed.rend());
        valid = text.size() == 4 && !blank;
        return text;
    } catch (const std::exception&) {
        gf_log(fmt::format("! Exception in {}", "lf_decodeIdentifierOrRegionCode"));
        return {};
    }
}

std::string lf_parkingNamePrefix(std::uint32_t nameCode) {
    return std::string(parkingPrefix(nameCode));
}

double lf_bglLatitude(std::uint32_t raw) {
    // 0 is 90 degrees, 0x10000000 the equator and 0x20000000 -90; larger values fall below -90 and
    // are refused by lf_isUsableBglPosition.
    return 90 - raw * 3.3527612686157227e-07;
}

double lf_bglLongitude(std::uint32_t raw) {
    // 0 is -180 degrees, 0x18000000 is 0 and 0x30000000 is 180; larger values are refused
    // likewise.
    return raw * 4.470348358154297e-07 - 180;
}

bool lf_isUsableBglPosition(const GeoPos& pos) {
    return pos.lat >= -90 && pos.lat <= 90 && pos.lon >= -180 && pos.lon <= 180 && lf_hasPosition(pos);
}

}  // namespace zeb
