#pragma once
// What the stand choice asks of every stand's options, answered without walking them: the
// half-hours of the week in which an option holds the stand, and hashes of the callsigns, airline
// and type of its real options. Built lazily, one stand at a time, on the main loop thread.
//
// An entry is rebuilt when the stand list is cleared or refilled (standListVersion), when the list
// or a stand's options grow, move or shrink, and when a stand is marked edited: code that changes
// an option in place (its half-hours, serial, day, callsigns, airline, type or real flag) calls
// lf_standOptionsEdited for that stand, or lf_allStandOptionsEdited.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "airportdata/stand.h"

namespace zeb {

struct LiveAc;

// One real option (serial not 0) of a stand.
struct OptionKey {
    std::uint64_t callsign1 = 0;
    std::uint64_t callsign2 = 0;
    std::uint64_t airlineType = 0;
    std::uint32_t option = 0;  // place in the stand's options
};

struct StandOptionEntry {
    const ParkPosOption* options = nullptr;  // the stand's options when built
    std::size_t count = 0;
    bool edited = true;
    std::array<std::uint64_t, 7> week{};  // by day 1..7: the slots some option (serial not 0) holds
    // One bit per key of the real options: a key whose bit is clear is none of them.
    std::array<std::uint64_t, 2> callsignBits{};
    std::uint64_t airlineTypeBits = 0;
    std::vector<OptionKey> real;
};

// The questions of one search for one aircraft over the stands of the stand list (made to fit
// the list as it is when the lookup is made; valid while the list is not cleared, refilled or
// resized).
class StandOptionLookup {
  public:
    explicit StandOptionLookup(const LiveAc& ac);

    // An option (serial not 0) of the stand holds it at t; a slot outside 0..47 never.
    bool inUseAt(const Stand& stand, DaySlot t) {
        if (t.slot < 0 || t.slot >= slotsPerDay)
            return false;
        if (t.day < 1 || t.day > 7)
            return inUseAtOtherDay(stand, t);
        return (entry(stand).week[static_cast<std::size_t>(t.day - 1)] >> t.slot) & 1U;
    }
    // A real option (serial not 0) of the stand names the aircraft: its callsign is the option's
    // first or second callsign, or its operator and type are the option's airline and type.
    bool hasAircraftsOption(const Stand& stand) {
        const StandOptionEntry& e = entry(stand);
        return mayName(e) && names(e, stand);
    }

  private:
    // The stand's entry, up to date.
    const StandOptionEntry& entry(const Stand& stand) {
        const std::size_t at =
            (reinterpret_cast<std::uintptr_t>(&stand) - reinterpret_cast<std::uintptr_t>(first_)) / sizeof(Stand);
        if (at < count_ && first_ + at == &stand) {
            const StandOptionEntry& e = entries_[at];
            if (!e.edited && e.options == stand.options.data() && e.count == stand.options.size())
                return e;
        }
        return rebuilt(stand);
    }
    const StandOptionEntry& rebuilt(const Stand& stand);
    bool mayName(const StandOptionEntry& e) const {
        return (e.callsignBits[callsignWord_] & callsignBit_) != 0 || (e.airlineTypeBits & airlineTypeBit_) != 0;
    }
    bool names(const StandOptionEntry& e, const Stand& stand) const;
    static bool inUseAtOtherDay(const Stand& stand, DaySlot t);

    const LiveAc& ac_;
    std::uint64_t callsign_;
    std::uint64_t airlineType_;
    std::size_t callsignWord_;
    std::uint64_t callsignBit_;
    std::uint64_t airlineTypeBit_;
    const Stand* first_;
    std::size_t count_;
    StandOptionEntry* entries_;
};

// The stand's options were changed in place (a stand outside the stand list is passed over).
void lf_standOptionsEdited(const Stand& stand);
void lf_allStandOptionsEdited();

// The same answers from walking the options, as a check of the index.
bool lf_standInUseAtWalk(const Stand& stand, DaySlot t);
bool lf_standHasAircraftsOptionWalk(const Stand& stand, const LiveAc& ac);

}  // namespace zeb
