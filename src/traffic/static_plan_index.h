#pragma once
// The lookups one planning makes again and again, answered from indexes built once per fit
// search: the first static in the simulator per stand, the statics per stand, and the callsigns
// and registrations of the statics, the plan and the live stayers (the plan's updated as entries
// are appended). With walks set the same questions are answered by walking the lists, as a
// check of the indexes.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "airportdata/stand.h"
#include "traffic/static_parking.h"

namespace zeb {

struct SimAc;

class StaticPlanIndex {
  public:
    // Built from staticAcs, staticPlan and liveStayers as they are now.
    explicit StaticPlanIndex(bool walks = false);

    // Prepares mayHold for searches of this kind from now back to the previous weekday.
    void prepareHolds(int kind, DaySlot now, bool week);
    // An option of the stand list's stand at `at` (serial not 0 when prepared) of the prepared
    // kind may hold half-hour s (on any day with WEEK on): a quick test, never false where an
    // option holds it.
    bool mayHold(std::size_t at, DaySlot s) const {
        if (holds_.empty() || at >= holds_.size() || s.slot < 0 || s.slot >= 48)
            return true;
        if (s.day != holdDays_[0] && s.day != holdDays_[1])
            return true;
        return (holds_[at][s.day == holdDays_[0] ? 0 : 1] >> s.slot) & 1U;
    }
    // The first static of staticAcs in the simulator standing on that stand, or null.
    const SimAc* firstInSimStaticAt(std::uint32_t standNumber) const;
    // The serial of the first option of the stand under whose callsign (callsign1 or callsign2
    // with "*", same airline and type) the first such static of staticAcs stands there; -1 when
    // none does.
    std::int32_t standingOptionSerial(const Stand& stand) const;
    // An entry of staticPlan has this registration (an empty one never matches).
    bool planHasRegistration(const std::string& registration) const;
    // An entry of staticPlan has callsign1 equal to cs1 or cs2, or the registration.
    bool planHas(const std::string& cs1, const std::string& cs2, const std::string& registration) const;
    // A static of staticAcs (any state) has callsign1 equal to cs1 or cs2, or the registration;
    // the static in the simulator standing on `stand` under that option's callsign is passed
    // over.
    bool staticHas(const ParkPosOption& option, const Stand& stand) const;
    // A live stayer has the callsign cs1 or cs2.
    bool stayerHas(const std::string& cs1, const std::string& cs2) const;
    // Appends the entries to staticPlan (and to the indexes) and empties them.
    void appendToPlan(std::vector<StaticParkEntry>& entries);

  private:
    bool walks_;
    std::vector<std::array<std::uint64_t, 2>> holds_;  // by stand place: now's weekday, the one before
    std::array<std::int32_t, 2> holdDays_{0, 0};
    std::vector<std::int32_t> firstInSim_;              // by stand number: index in staticAcs, -1
    std::vector<std::vector<std::int32_t>> staticsAt_;  // by stand number, in staticAcs order
    std::unordered_map<std::string, std::vector<std::int32_t>> staticByCs1_, staticByReg_;
    std::unordered_map<std::string, std::int32_t> planCs1_, planReg_;
    std::unordered_set<std::string> stayerCs_;
};

// The planning answers its lookups by walking the lists instead (false; a check of the indexes).
extern bool staticPlanWalks;

// A static stands on the stand under the option's callsign: callsign1 or callsign2 followed by
// "*", with the option's airline and type.
bool lf_standsUnderOption(const SimAc& s, const ParkPosOption& option);

}  // namespace zeb
