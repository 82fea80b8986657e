#pragma once
// Similar aircraft types with installed liveries, the fallback of the livery matcher, and the
// random choices it makes under the setting RANDOM.
//
// Both maps are built on the start-up thread with the first livery index of the process and
// kept for the whole process (a later build adds only new keys). The main loop reads them and
// reorders their lists in place when it shuffles; no other thread touches them.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/title_view.h"

namespace zeb {

struct AcIdentity;

// type -> the other members of its similar-type group that have liveries, in group order.
extern std::unordered_map<std::string, std::vector<std::string>, TextHash, TextEqual> installedSimilarModels;
// airline -> type -> the similar types of installedSimilarModels of which the airline has
// liveries, for the types of which it has none.
extern std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>, TextHash, TextEqual>,
                          TextHash, TextEqual>
    airlineSimilarModels;

// Builds both maps from the database's similar-type groups and the livery index; logs
// "{} similar model definitions".
void gf_buildSimilarModels();

// The installed similar types of a type (shuffled under RANDOM); for a Light, Buzjets or
// Rotorcraft type without any, one random installed type of its category. The list stays valid
// until the next call.
const std::vector<std::string>& gf_similarInstalledModels(std::string_view type);
// The similar types of the aircraft's type of which its operator has liveries (shuffled under
// RANDOM); empty when none.
const std::vector<std::string>& gf_airlineSimilarModels(const AcIdentity& aircraft);

// A random index in [0, n) with RANDOM on and n >= 2; otherwise 0. Draws from threadRng().
std::size_t gf_randomIndex(std::size_t n);
// Shuffles the list with RANDOM on and 2 or more types; otherwise leaves it alone.
void gf_shuffle(std::vector<std::string>& types);

}  // namespace zeb
