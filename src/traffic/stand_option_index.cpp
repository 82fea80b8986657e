/*
 * Answers, stand by stand, whether an option holds a half-hour and whether a real option names an
 * aircraft, from bit masks and hashes kept in one global index. Making a lookup compares the stand
 * list's version, storage and size with the index and drops the entries when one of them differs.
 * Fresh entries start as edited, so a stand is built when it is first asked about. Filter bits
 * rule a stand out, equal hashes pick the options worth a look, and the option's own strings
 * decide.
 */
#include "traffic/stand_option_index.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "airportdata/stand_list.h"
#include "traffic/aircraft_records.h"
#include "traffic/stand_learning.h"

namespace zeb {

namespace {

// The entries by place in the stand list, for the list they were made for (main loop thread).
struct Index {
    std::uint64_t version = 0;
    const Stand* data = nullptr;
    std::size_t size = 0;
    std::vector<StandOptionEntry> entries;
};
Index optionIndex;

std::uint64_t lf_hash(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

std::uint64_t lf_hashAirlineType(std::string_view airline, std::string_view type) {
    // The multiplication is done before the xor and makes the order count; without it an airline
    // equal to the type would cancel to 0.
    return lf_hash(airline) * 0x9E3779B97F4A7C15ULL ^ lf_hash(type);
}

// The filter bit of a hash (from its top bits, which std::hash mixes well).
std::uint64_t lf_bit(std::uint64_t hash) {
    return std::uint64_t{1} << (hash >> 58);
}
std::size_t lf_word(std::uint64_t hash) {
    return (hash >> 57) & 1U;
}

// The word comes from bit 57 of the hash, and the shift by 7 makes lf_bit read bits 51 to 56, so
// seven separate bits choose one of 128 places. The lookup's constructor must derive its word and
// bit in the same way, or mayName would miss options.
void lf_setCallsignBit(StandOptionEntry& e, std::uint64_t hash) {
    e.callsignBits[lf_word(hash)] |= lf_bit(hash << 7);
}

void lf_build(StandOptionEntry& e, const Stand& s) {
    e.options = s.options.data();
    e.count = s.options.size();
    e.edited = false;
    e.week.fill(0);
    e.callsignBits.fill(0);
    e.airlineTypeBits = 0;
    e.real.clear();
    for (std::size_t i = 0; i < s.options.size(); ++i) {
        const ParkPosOption& o = s.options[i];
        if (o.serial == 0)
            continue;
        // Other days get no mask; inUseAt answers them by walking the options.
        if (o.day >= 1 && o.day <= 7)
            e.week[o.day - 1] |= o.halfHours.to_ullong();
        // An option that is not real has already marked its half-hours above: it holds the stand
        // but names no aircraft.
        if (o.real != 1)
            continue;
        // i counts the skipped options too, so k.option can index stand.options directly.
        const OptionKey k{lf_hash(o.callsign1), lf_hash(o.callsign2), lf_hashAirlineType(o.airline, o.type),
                          static_cast<std::uint32_t>(i)};
        lf_setCallsignBit(e, k.callsign1);
        lf_setCallsignBit(e, k.callsign2);
        e.airlineTypeBits |= lf_bit(k.airlineType);
        e.real.push_back(k);
    }
}

// The stand's place in the index, or -1 for a stand outside the list it was made for.
std::ptrdiff_t lf_placeOf(const Stand& stand) {
    const auto first = reinterpret_cast<std::uintptr_t>(optionIndex.data);
    const auto at = reinterpret_cast<std::uintptr_t>(&stand);
    if (!optionIndex.data || at < first || at >= first + optionIndex.entries.size() * sizeof(Stand))
        return -1;
    return static_cast<std::ptrdiff_t>((at - first) / sizeof(Stand));
}

bool lf_namesAircraft(const ParkPosOption& o, const LiveAc& ac) {
    const bool named =
        o.callsign1 == ac.callsign || o.callsign2 == ac.callsign || (o.airline == ac.opr && o.type == ac.type);
    return named && lf_isAircraftsOption(o, ac.callsign, ac.opr, ac.type);
}

}  // namespace

StandOptionLookup::StandOptionLookup(const LiveAc& ac)
    : ac_(ac),
      callsign_(lf_hash(ac.callsign)),
      airlineType_(lf_hashAirlineType(ac.opr, ac.type)),
      callsignWord_(lf_word(callsign_)),
      callsignBit_(lf_bit(callsign_ << 7)),
      airlineTypeBit_(lf_bit(airlineType_)) {
    if (optionIndex.version != standListVersion || optionIndex.data != standList.data() ||
        optionIndex.size != standList.size()) {
        optionIndex.version = standListVersion;
        optionIndex.data = standList.data();
        optionIndex.size = standList.size();
        optionIndex.entries.assign(standList.size(), StandOptionEntry{});
    }
    first_ = optionIndex.data;
    count_ = optionIndex.entries.size();
    entries_ = optionIndex.entries.data();
}

const StandOptionEntry& StandOptionLookup::rebuilt(const Stand& stand) {
    const std::ptrdiff_t at = lf_placeOf(stand);
    // Stands outside the list share this one entry, so it is built anew at each question and the
    // returned reference describes its stand only until the next such question.
    static StandOptionEntry outside;
    StandOptionEntry& e = at < 0 ? outside : optionIndex.entries[static_cast<std::size_t>(at)];
    lf_build(e, stand);
    return e;
}

bool StandOptionLookup::names(const StandOptionEntry& e, const Stand& stand) const {
    return std::any_of(e.real.begin(), e.real.end(), [&](const OptionKey& k) {
        // Different strings can share a hash, so a hit is confirmed on the option itself.
        const bool maybe = k.callsign1 == callsign_ || k.callsign2 == callsign_ || k.airlineType == airlineType_;
        return maybe && lf_namesAircraft(stand.options[k.option], ac_);
    });
}

bool StandOptionLookup::inUseAtOtherDay(const Stand& stand, DaySlot t) {
    return lf_standInUseAtWalk(stand, t);
}

void lf_standOptionsEdited(const Stand& stand) {
    const std::ptrdiff_t at = lf_placeOf(stand);
    if (at >= 0)
        optionIndex.entries[static_cast<std::size_t>(at)].edited = true;
}

void lf_allStandOptionsEdited() {
    for (StandOptionEntry& e : optionIndex.entries)
        e.edited = true;
}

bool lf_standInUseAtWalk(const Stand& stand, DaySlot t) {
    if (t.slot < 0 || t.slot >= slotsPerDay)
        return false;
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const ParkPosOption& o) {
        return o.serial != 0 && o.day == static_cast<std::uint32_t>(t.day) &&
               o.halfHours.test(static_cast<std::size_t>(t.slot));
    });
}

bool lf_standHasAircraftsOptionWalk(const Stand& stand, const LiveAc& ac) {
    return std::any_of(stand.options.begin(), stand.options.end(),
                       [&](const ParkPosOption& o) { return o.serial != 0 && o.real == 1 && lf_namesAircraft(o, ac); });
}

}  // namespace zeb
