/*
 * Chooses an installed livery title for one aircraft by trying lookups from the most specific to
 * the most general and stopping at the first that yields a title. The live and the static entry
 * points share one chain of steps and differ in a small rule set, in when the registration is
 * tried and in what they record afterwards. The aircraft's title is itself the working state: a
 * lookup fills it or leaves it empty, and an empty title sends control on to the next step. Titles
 * are views into the livery index, so the index must be built first and must outlive them.
 */
#include "models/livery_matcher.h"

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/log.h"
#include "models/ac_profile.h"
#include "models/livery_failures.h"
#include "models/livery_index.h"
#include "models/model_database.h"
#include "models/regcodes.h"
#include "models/similar_types.h"

namespace zeb {

namespace {

constexpr std::string_view lf_genericAirline = "ZZZ";
constexpr std::string_view lf_privateOperator = "PVT";
constexpr std::string_view lf_fsltlMark = "FSLTL_";
constexpr int lf_specialChecks = 5;

// What differs between a live and a static aircraft on the way through the steps.
struct MatchRules {
    bool needsOperator;  // live: an empty operator skips steps 2 and 3
    bool sameCategory;   // live: step 3 takes only similar types of the aircraft's category
};
constexpr MatchRules lf_liveRules{true, true};
constexpr MatchRules lf_staticRules{false, false};

bool lf_isSpecial(TitleView title) {
    return !specialTitleSet.empty() && specialTitleSet.contains(title);
}

// One candidate as the title, special liveries avoided.
void lf_pickTitle(AcProfile& aircraft, const std::vector<TitleView>& candidates) {
    // An empty list must leave before the draw, as there is no index to pick from.
    if (candidates.empty())
        return;
    const std::size_t n = candidates.size();
    TitleView title = candidates[gf_randomIndex(n)];
    // Random draws come first because they need no extra list; the full filtering below is reached
    // only after five tested draws were all special.
    for (int check = 0; check < lf_specialChecks; ++check) {
        if (!lf_isSpecial(title)) {
            aircraft.liveryTitle = title;
            return;
        }
        title = candidates[gf_randomIndex(n)];
    }
    std::vector<TitleView> plain;
    for (TitleView candidate : candidates)
        if (!lf_isSpecial(candidate))
            plain.push_back(candidate);
    // When all candidates are special the title becomes empty, which callers read as no match, so
    // the later steps still get their turn.
    aircraft.liveryTitle = plain.empty() ? TitleView() : plain[gf_randomIndex(plain.size())];
}

// Reports nothing itself: an unknown airline or type leaves the title as it was, and the caller
// looks at the title afterwards.
void lf_matchAirlineModel(AcProfile& aircraft, std::string_view airline, std::string_view type, bool cargo) {
    const AirlineViews& table = gf_airlineTable(cargo);
    const auto a = table.find(airline);
    if (a == table.end())
        return;
    const auto t = a->second.find(type);
    if (t != a->second.end())
        lf_pickTitle(aircraft, t->second);
}

// The airline lookup: cargo liveries first for a cargo aircraft, then passenger liveries.
bool lf_airlineLookup(AcProfile& aircraft, std::string_view airline, std::string_view type) {
    if (aircraft.cargo)
        lf_matchAirlineModel(aircraft, airline, type, true);
    // The passenger table also serves a cargo aircraft whose cargo liveries were all special,
    // since that too leaves the title empty.
    if (aircraft.liveryTitle.empty())
        lf_matchAirlineModel(aircraft, airline, type, false);
    // The result reflects the title, not this lookup alone, so a title set earlier would count as
    // a hit; call it with an empty title.
    return !aircraft.liveryTitle.empty();
}

// The model lookup: the type's liveries of the aircraft's kind, no passenger fallback.
bool lf_matchModel(AcProfile& aircraft, std::string_view type) {
    const TypeViews& table = gf_modelTable(aircraft.cargo);
    if (const auto it = table.find(type); it != table.end())
        lf_pickTitle(aircraft, it->second);
    return !aircraft.liveryTitle.empty();
}

// Takes the mapped title directly, without the special-livery filter, so a registration can get
// its own special livery. The first spelling found in the map wins.
bool lf_matchRegcode(AcProfile& aircraft) {
    if (aircraft.registration.empty())
        return false;
    for (const std::string& spelling : gf_regcodeSpellings(aircraft.registration)) {
        if (const auto it = regcodeMap.find(spelling); it != regcodeMap.end()) {
            aircraft.liveryTitle = it->second;
            return true;
        }
    }
    return false;
}

bool lf_isSmallCategory(std::int32_t category) {
    return category == catLight || category == catBuzjets || category == catRotorcraft;
}

// Steps 4 to 6 (depth 3 or 4).
void lf_matchGenericOrModel(AcProfile& aircraft, MatchStep& step, int depth) {
    // For this operator the generic lookup has already run at the start of lf_matchBeyondRegcode,
    // so both generic branches here leave it out.
    const bool isPrivate = aircraft.opr == lf_privateOperator;
    if (aircraft.liveryTitle.empty() && depth == 4 && !isPrivate &&
        lf_airlineLookup(aircraft, lf_genericAirline, aircraft.type))
        step = stepGeneric;
    // Other categories end here. Depth 4 tries the generic livery above for any category, while
    // depth 3 tries it only below, for the three small ones.
    if (!aircraft.liveryTitle.empty() || !lf_isSmallCategory(aircraft.category))
        return;
    if (depth == 3 && !isPrivate && lf_airlineLookup(aircraft, lf_genericAirline, aircraft.type)) {
        step = stepGeneric;
        return;
    }
    if (lf_matchModel(aircraft, aircraft.type)) {
        step = stepModel;
        return;
    }
    // The list order decides: the first similar type with a usable title ends the search.
    for (const std::string& similar : gf_similarInstalledModels(aircraft.type)) {
        if (lf_matchModel(aircraft, similar)) {
            step = stepSimilar;
            return;
        }
    }
}

// Step 3 with one airline over the similar types of which the operator has liveries.
bool lf_matchSimilarOfAirline(AcProfile& aircraft, const std::vector<std::string>& similar, std::string_view airline,
                              const MatchRules& rules) {
    for (const std::string& type : similar) {
        if (rules.sameCategory && gf_modelCategory(type) != aircraft.category)
            continue;
        if (lf_airlineLookup(aircraft, airline, type))
            return true;
    }
    return false;
}

// Steps 2 to 6 (depth 2 or more).
MatchStep lf_matchBeyondRegcode(AcProfile& aircraft, int depth, const MatchRules& rules) {
    // Generic liveries come before the operator's own for private aircraft, and already at depth
    // 2, where other operators do not reach them.
    if (aircraft.opr == lf_privateOperator && lf_airlineLookup(aircraft, lf_genericAirline, aircraft.type))
        return stepGeneric;
    const std::string recordOpr = gf_operatorOfRegcode(aircraft.registration);
    // A live aircraft with an empty operator also skips the lookups by the registration's recorded
    // operator, as both sit behind this flag.
    const bool tryOperator = !rules.needsOperator || !aircraft.opr.empty();
    if (tryOperator) {
        if (lf_airlineLookup(aircraft, aircraft.opr, aircraft.type))
            return stepAirline;
        if (!recordOpr.empty() && lf_airlineLookup(aircraft, gf_airlineOfRegcode(aircraft.registration), aircraft.type))
            return stepAirline;
    }
    if (depth < 3)
        return stepNone;
    MatchStep step = stepNone;
    if (tryOperator) {
        const std::vector<std::string>& similar = gf_airlineSimilarModels(aircraft);
        // All similar types are tried with the aircraft's own operator before any is tried with
        // the airline derived from the registration.
        if (lf_matchSimilarOfAirline(aircraft, similar, aircraft.opr, rules) ||
            (!recordOpr.empty() &&
             lf_matchSimilarOfAirline(aircraft, similar, gf_airlineOfRegcode(aircraft.registration), rules)))
            step = stepAirlineSimilar;
    }
    // Runs even after a step 3 hit; the title is then set, so it returns at once and the step
    // stays as it is.
    lf_matchGenericOrModel(aircraft, step, depth);
    return step;
}

MatchStep lf_runSteps(AcProfile& aircraft, const MatchRules& rules, bool registrationTried) {
    if (!registrationTried && lf_matchRegcode(aircraft))
        return stepRegcode;
    // Depth 1 stops after the registration; depth 2 adds the airline lookups, and 3 and 4 the
    // broader ones.
    const int depth = MATCHING_DEPTH.value;
    if (depth < 2)
        return stepNone;
    return lf_matchBeyondRegcode(aircraft, depth, rules);
}

void lf_logMatch(const AcProfile& aircraft, MatchStep step) {
    if (LOG.value)
        gf_logIndented(fmt::format("{} ={}= {}", aircraft.acText(), static_cast<int>(step), aircraft.liveryTitle));
}

}  // namespace

void gf_matchLivery(AcProfile& aircraft) {
    const MatchStep step = lf_runSteps(aircraft, lf_liveRules, false);
    if (aircraft.liveryTitle.empty())
        return;
    // A refused title ends the attempt: no further step is tried, nothing is counted and the
    // aircraft is left without a title.
    if (gf_isFailedTitle(aircraft.liveryTitle)) {
        aircraft.liveryTitle = TitleView();
        return;
    }
    // The guard keeps the subtraction from wrapping: stepRegcode (1) counts in slot 0 and
    // stepSimilar (6) in slot 5, but stepNone (0) would give a huge index.
    if (step != stepNone)
        ++matchStepCounts[static_cast<std::size_t>(step) - 1];
    lf_logMatch(aircraft, step);
    aircraft.fsltl = aircraft.liveryTitle.find(lf_fsltlMark) != TitleView::npos;
}

bool gf_matchStaticLivery(AcProfile& aircraft, std::string_view standId, bool cargoStand) {
    if (!aircraft.liveryTitle.empty()) {
        if (LOG.value)
            gf_logIndented(fmt::format("{} =s= {}", aircraft.acText(), aircraft.liveryTitle));
        return true;
    }
    MatchStep step = stepNone;
    if (lf_matchRegcode(aircraft)) {
        step = stepRegcode;
    } else {
        // The lookups read the cargo flag to choose their tables, so it must be set before the
        // steps run. It keeps the stand's value even if no livery is found.
        aircraft.cargo = cargoStand;
        // Passing true stops the chain from repeating the registration lookup that has just
        // failed.
        step = lf_runSteps(aircraft, lf_staticRules, true);
    }
    if (aircraft.liveryTitle.empty()) {
        if (LOG.value)
            gf_log(fmt::format("{:8}: {} no livery match ...", standId, aircraft.csRegOprTypeText()));
        return false;
    }
    if (gf_isFailedTitle(aircraft.liveryTitle)) {
        aircraft.liveryTitle = TitleView();
        return false;
    }
    lf_logMatch(aircraft, step);
    return true;
}

}  // namespace zeb
