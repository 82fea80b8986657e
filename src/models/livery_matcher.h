#pragma once
// The choice of the installed livery title under which the simulator creates an aircraft.
//
// Matching tries up to six steps, from the registration's own livery to any livery of a similar
// type; MATCHING_DEPTH (1..4) limits how far it goes, the aircraft's category decides whether
// the general steps apply, RANDOM picks among several fitting titles, and special liveries are
// given to no other aircraft. A title the simulator has refused is never given out. Called on
// the main loop thread only.
#include <cstdint>
#include <string_view>

namespace zeb {

struct AcProfile;

// The step numbers, as logged ("={}=") and counted in matchStepCounts.
enum MatchStep : std::int32_t {
    stepNone = 0,
    stepRegcode = 1,         // the registration's livery (regcodeMap)
    stepAirline = 2,         // the airline's livery of the type
    stepAirlineSimilar = 3,  // the airline's livery of a similar type
    stepGeneric = 4,         // a generic ("ZZZ") livery of the type
    stepModel = 5,           // any airline's livery of the type
    stepSimilar = 6,         // any livery of a similar type or of a random type of the category
};

// A live aircraft without a title: sets liveryTitle (left empty when nothing fits), counts the
// step, sets fsltl from the title, logs the match with LOG.
void gf_matchLivery(AcProfile& aircraft);

// A static aircraft at its stand (standId, and the stand's cargo flag): sets liveryTitle and,
// unless its registration matched, the cargo flag from the stand. True when it has a title. Not
// counted; fsltl is left alone.
bool gf_matchStaticLivery(AcProfile& aircraft, std::string_view standId, bool cargoStand);

}  // namespace zeb
