/*
 * Searches standList by name, by position and by suitability for a half-hour. The suitability
 * choice runs passes over classes of stands, from the preferred class to the fallback, and stops
 * at the first pass that adds a candidate; an option match and then the score decide among those.
 * Its option questions go through one StandOptionLookup per choice, or through walking when
 * standChoiceWalks is set. The search for the user's stand keeps its last answer under
 * standListMutex, while the arrival search may also change a stand's radius.
 */
#include "traffic/stand_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "airportdata/park_file_state.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "base/window_status.h"
#include "simlink/user_aircraft.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_learning.h"
#include "traffic/stand_option_index.h"

namespace zeb {

bool standChoiceWalks = false;

namespace {

constexpr double standNearNm = 55 * nmPerMetre;
constexpr double fitToleranceNm = 1.8 * nmPerMetre;
constexpr double closeStandNm = 20 * nmPerMetre;
constexpr double optionStandNm = 85 * nmPerMetre;
constexpr double radiusMarginNm = 1 * nmPerMetre;
constexpr double startNearestNm = 900;
// The first stand a pass adds may score at most this much.
constexpr std::uint32_t startScoreLimit = 100;
constexpr std::uint32_t rotorcraft = 5;

// The user-stand cache (under standListMutex).
GeoPos cachedPos;
std::string cachedId;
std::uint64_t cachedVersion = 0;

struct StandCandidate {
    const Stand* stand = nullptr;
    std::uint32_t score = 0;
    std::int32_t match = 0;
};

// A lower bound of the great-circle distance (one minute of latitude is one nautical mile), made
// a hair smaller against rounding.
double lf_latitudeApartNm(const GeoPos& pos, const Stand& s) {
    return std::fabs(pos.lat - s.latitude) * 60.0 * (1 - 1e-9) - 1e-12;
}

bool lf_fits(const LiveAc& ac, const Stand& s) {
    // A half span of 18 m fits a radius of 16.5 m (1.5 m over) but not one of 16 m (2 m over); a
    // larger stand fits at any size.
    return ac.halfSpan - s.radius <= fitToleranceNm;
}

enum class PassKind { Fit, AnySize };

// The fit scores of one half span, remembered by radius: the stands of an airport share a few
// radii, and the same radius always gives the same score.
class FitScores {
  public:
    explicit FitScores(double halfSpan) : halfSpan_(halfSpan) {}
    std::uint32_t of(double radius) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &radius, sizeof bits);
        // The top six bits of the product choose one of 64 slots. Two radii may share a slot, so
        // the stored bits are compared and a mismatch computes the score again and overwrites the
        // slot.
        Slot& slot = slots_[((bits ^ (bits >> 31)) * 0x9E3779B97F4A7C15ULL) >> 58];
        if (!slot.used || slot.radiusBits != bits)
            slot = {bits, lf_fitScore(halfSpan_, radius), true};
        return slot.score;
    }

  private:
    struct Slot {
        std::uint64_t radiusBits = 0;
        std::uint32_t score = 0;
        bool used = false;
    };
    double halfSpan_;
    std::array<Slot, 64> slots_{};
};

// What every pass of one choice shares.
struct ChoiceSearch {
    DaySlot t;
    const LiveAc& ac;
    StandOptionLookup lookup;
    FitScores fitScores;
    std::vector<StandCandidate>& out;
};

// Adds the stands of the class that pass, each not scoring above the ones added before it; true
// when any was added.
template <typename Class>
bool lf_pass(PassKind kind, Class inClass, ChoiceSearch& search) {
    const LiveAc& ac = search.ac;
    const DaySlot t = search.t;
    // The limit falls with each stand added: free stands scoring 3, 1, 2, 1 in list order add 3, 1
    // and 1, and the 2 is passed over.
    std::uint32_t limit = startScoreLimit;
    bool added = false;
    for (const Stand& s : standList) {
        if (!inClass(s))
            continue;
        std::uint32_t score = 0;
        if (kind == PassKind::Fit) {
            if (!lf_fits(ac, s))
                continue;
            score = search.fitScores.of(s.radius);
        } else {
            const double diff = std::round(std::fabs(ac.halfSpan - s.radius));
            score = diff >= 4e9 ? 4000000000U : static_cast<std::uint32_t>(diff);
        }
        // The score is compared first, so stands already out of the running cost no option
        // question.
        if (score > limit || (standChoiceWalks ? lf_standInUseAtWalk(s, t) : search.lookup.inUseAt(s, t)))
            continue;
        // Lowered only after the stand proved free; a stand in use must not shut out worse ones
        // that are free.
        limit = score;
        // An empty callsign would compare equal to an option's empty callsign, so such an aircraft
        // gets no match.
        const bool named = !ac.callsign.empty() && (standChoiceWalks ? lf_standHasAircraftsOptionWalk(s, ac)
                                                                     : search.lookup.hasAircraftsOption(s));
        const std::int32_t match = named ? 1 : 0;
        search.out.push_back({&s, score, match});
        added = true;
    }
    return added;
}

template <typename Class>
bool lf_fitThenAnySize(Class inClass, ChoiceSearch& search) {
    // The second pass runs only when the first added nothing, which also happens when the fitting
    // stands are all in use.
    return lf_pass(PassKind::Fit, inClass, search) || lf_pass(PassKind::AnySize, inClass, search);
}

void lf_addCandidates(DaySlot t, const LiveAc& ac, std::vector<StandCandidate>& out) {
    ChoiceSearch search{t, ac, StandOptionLookup(ac), FitScores(ac.halfSpan), out};
    // Size counts before class here: a fitting ramp stand is tried before a heli stand of any
    // size.
    if (ac.category == static_cast<std::int32_t>(rotorcraft)) {
        const auto heli = [](const Stand& s) { return s.heli; };
        const auto ramp = [](const Stand& s) { return s.ramp; };
        (void)(lf_pass(PassKind::Fit, heli, search) || lf_pass(PassKind::Fit, ramp, search) ||
               lf_pass(PassKind::AnySize, heli, search) || lf_pass(PassKind::AnySize, ramp, search));
    } else if (ac.cargo) {
        (void)(lf_fitThenAnySize([](const Stand& s) { return s.cargo && !s.heli; }, search) ||
               lf_fitThenAnySize([](const Stand& s) { return !s.heli; }, search));
    } else if ((ac.category == 2 || ac.category == 3 || ac.category == 4) && ac.opr != "PVT") {
        bool gatesFirst = !parkAirport.code.empty() && parkAirport.code.front() == 'K';
        // Outside the codes starting with K, remainders 0 to 9 of 100 put the ramp stands first,
        // about one choice in ten.
        if (!gatesFirst)
            gatesFirst = threadRng()() % 100 >= 10;
        const auto airliner = [&](bool gates) {
            // With gates true this takes the stands that are not ramp, with gates false the ramp
            // ones.
            return lf_fitThenAnySize([gates](const Stand& s) { return !s.cargo && !s.heli && s.ramp != gates; },
                                     search);
        };
        (void)(airliner(gatesFirst) || airliner(!gatesFirst));
    } else {
        // There is no other class to fall back on, so without a free ramp stand the choice stays
        // empty.
        lf_fitThenAnySize([](const Stand& s) { return s.ramp && !s.cargo && !s.heli; }, search);
    }
}

DaySlot lf_nextHalfHour(DaySlot t) {
    if (t.slot < slotsPerDay - 1)
        return {t.day, t.slot + 1};
    // The last slot of day 7 leads to slot 0 of day 1, since 7 % 7 + 1 is 1.
    return {t.day % 7 + 1, 0};
}

}  // namespace

std::uint32_t lf_fitScore(double halfSpanNm, double radiusNm) {
    const double halfSpanM = halfSpanNm * metresPerNm;
    const double stepM = halfSpanM <= 17.8 + 1e-9 ? 14 : 21;
    // A half span of 17 m and a radius of 38 m give 21 / 14 = 1.5 steps, so score 2; a half span
    // of 18 m gives 20 / 21, so score 1. A radius below the half span gives a negative count,
    // which ends as 0.
    const double steps = (radiusNm - halfSpanNm) * metresPerNm / stepM;
    // Halves away from zero, with room for the rounding of the nautical-mile values.
    const double rounded = std::copysign(std::floor(std::fabs(steps) + 0.5 + 1e-9), steps);
    return rounded <= 0 ? 0 : static_cast<std::uint32_t>(std::min(rounded, 4e9));
}

Stand* lf_findStandByName(std::string_view name) {
    for (Stand& s : standList)
        if (s.id == name)
            return &s;
    return nullptr;
}

std::string gf_findStandNear(const GeoPos& pos) {
    std::lock_guard lock(standListMutex);
    if (standList.empty() || !userOnGround)
        return "";
    // The version is compared as well, because a cleared or refilled list can give the same
    // position another stand.
    if (cachedVersion == standListVersion && pos.lat == cachedPos.lat && pos.lon == cachedPos.lon)
        return cachedId;
    double nearest = startNearestNm;
    std::string id;
    for (const Stand& s : standList) {
        // The latitude difference alone is never more than the distance.
        if (lf_latitudeApartNm(pos, s) > std::min(standNearNm, nearest))
            continue;
        const double d = gf_distanceNm(pos, s.pos());
        if (d <= standNearNm && d < nearest) {
            nearest = d;
            id = s.id;
        }
    }
    // An empty id is kept too, so a position away from the stands is not searched again either.
    cachedPos = pos;
    cachedId = id;
    cachedVersion = standListVersion;
    return id;
}

Stand* lf_findArrivalStand(const GeoPos& pos, const LiveAc& ac, double searchNm, bool useOptions) {
    double nearest = startNearestNm;
    double optionNearest = startNearestNm;
    Stand* chosen = nullptr;
    Stand* optionStand = nullptr;
    Stand* smallStand = nullptr;
    const double reachNm = std::max(searchNm, useOptions ? optionStandNm : 0.0);
    for (Stand& s : standList) {
        if (s.liveOccupied || lf_latitudeApartNm(pos, s) > reachNm)
            continue;
        const double d = gf_distanceNm(pos, s.pos());
        const bool fits = lf_fits(ac, s);
        if (d <= searchNm && d < nearest) {
            if (!fits) {
                if (d > closeStandNm)
                    continue;
                // This may stay set after a nearer fitting stand replaces it, which is why chosen
                // is compared with it below.
                smallStand = &s;
            }
            chosen = &s;
            nearest = d;
        } else if (useOptions && d <= optionStandNm && d < optionNearest && fits && !ac.callsign.empty() &&
                   lf_standHasAircraftsOptionWalk(s, ac)) {
            optionStand = &s;
            optionNearest = d;
        }
    }
    // The stand named by an option counts only when nothing was taken within searchNm, however
    // near it is.
    if (!chosen)
        chosen = optionStand;
    if (!chosen)
        return nullptr;
    const bool heliAc = ac.category == static_cast<std::int32_t>(rotorcraft);
    // A mismatch ends the search with null; the next nearest stand is not tried.
    if (chosen->heli != heliAc)
        return nullptr;
    if (chosen == smallStand) {
        // An 18 m half span on a 15 m stand sets the radius to 17 m, so the same aircraft fits
        // within the 1.8 m tolerance next time. It comes after the heli test, so a refused stand
        // keeps its radius.
        chosen->radius = ac.halfSpan - radiusMarginNm;
        chosen->radiusChanged = true;
        gf_countLearnedUpdate();
    }
    return chosen;
}

Stand* lf_chooseStand(DaySlot time, const LiveAc& ac, bool tryNextHalfHour) {
    std::vector<StandCandidate> candidates;
    candidates.reserve(256);
    lf_addCandidates(time, ac, candidates);
    if (candidates.empty()) {
        // Passing false limits this to one further try.
        if (tryNextHalfHour && standList.size() <= 10)
            return lf_chooseStand(lf_nextHalfHour(time), ac, false);
        return nullptr;
    }
    // min_element returns the first of equal candidates, so shuffling makes the pick among them
    // random; without it the earliest in the list wins.
    if (candidates.size() >= 2 && RANDOM.value)
        std::shuffle(candidates.begin(), candidates.end(), threadRng());
    // The first of the best: matching before not matching, then the lowest score.
    const auto best =
        std::min_element(candidates.begin(), candidates.end(), [](const StandCandidate& a, const StandCandidate& b) {
            if (a.match != b.match)
                return a.match > b.match;
            return a.score < b.score;
        });
    return lf_findStandByName(best->stand->id);
}

}  // namespace zeb
