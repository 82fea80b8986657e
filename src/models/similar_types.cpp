/*
 * Finds similar aircraft types to fall back on when a livery is wanted. The build turns each
 * similar-type group into lists keyed by type, then narrows those lists per airline, so the livery
 * tables must be filled before it runs. The lookups return references to the stored lists, which
 * they reorder in place, or to a shared one-element or empty list, so a caller that keeps a result
 * past the next lookup must copy it.
 */
#include "models/similar_types.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/string_helpers.h"
#include "models/ac_identity.h"
#include "models/livery_index.h"
#include "models/model_database.h"

namespace zeb {

std::unordered_map<std::string, std::vector<std::string>, TextHash, TextEqual> installedSimilarModels;
std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>, TextHash, TextEqual>,
                   TextHash, TextEqual>
    airlineSimilarModels;

namespace {

const std::vector<std::string> lf_noTypes;
// The one-element answer of gf_similarInstalledModels, overwritten by the next such answer.
std::vector<std::string> lf_randomPick;

// Per member of the group: the member followed by ",U" for every other member U with liveries
// (members before it first, then those after it); texts without a partner are not added.
void lf_expandSimilarGroup(const std::vector<std::string>& group, std::vector<std::string>& texts) {
    // For a group A, B, C where only A and C have liveries, the texts are "A,C", "B,A,C" and
    // "C,A": B gets a list of its own but appears in no other.
    for (std::size_t i = 0; i < group.size(); ++i) {
        std::string text = group[i];
        for (std::size_t j = 0; j < group.size(); ++j)
            if (j != i && gf_modelHasLivery(group[j]))
                text += "," + group[j];
        if (text.find(',') != std::string::npos)
            texts.push_back(std::move(text));
    }
}

}  // namespace

void gf_buildSimilarModels() {
    std::vector<std::string> texts;
    for (const auto& group : similarGroups)
        lf_expandSimilarGroup(group, texts);
    // Sorting brings equal texts together for unique and also decides which list a type in several
    // groups gets: of "A,B" and "A,C", the first is stored under A and the second is dropped by
    // try_emplace below.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    for (const std::string& text : texts) {
        std::vector<std::string> parts = gf_splitComma(text);
        std::string key = std::move(parts.front());
        parts.erase(parts.begin());
        installedSimilarModels.try_emplace(std::move(key), std::move(parts));
    }
    for (const std::string& code : gf_liveryAirlines()) {
        if (airlineSimilarModels.contains(code))
            continue;
        std::unordered_map<std::string, std::vector<std::string>, TextHash, TextEqual> inner;
        for (const auto& [type, similar] : installedSimilarModels) {
            // A type the airline has liveries for needs no substitute, so it gets no entry here.
            if (gf_airlineHasModel(code, type))
                continue;
            std::vector<std::string> kept;
            for (const std::string& s : similar)
                if (gf_airlineHasModel(code, s))
                    kept.push_back(s);
            if (!kept.empty())
                inner.emplace(type, std::move(kept));
        }
        // Empty results are not stored, so a failed lookup is the one sign that an airline has
        // nothing similar.
        if (!inner.empty())
            airlineSimilarModels.emplace(code, std::move(inner));
    }
    gf_log(fmt::format("{} similar model definitions", installedSimilarModels.size()));
}

const std::vector<std::string>& gf_similarInstalledModels(std::string_view type) {
    if (const auto it = installedSimilarModels.find(type); it != installedSimilarModels.end()) {
        gf_shuffle(it->second);
        return it->second;
    }
    const std::vector<std::string>* models = gf_categoryLiveryModels(gf_modelCategory(std::string(type)));
    if (!models || models->empty())
        return lf_noTypes;
    // The index is in range because an empty list has already returned above.
    lf_randomPick.assign(1, (*models)[gf_randomIndex(models->size())]);
    return lf_randomPick;
}

const std::vector<std::string>& gf_airlineSimilarModels(const AcIdentity& aircraft) {
    const auto airline = airlineSimilarModels.find(aircraft.opr);
    if (airline == airlineSimilarModels.end())
        return lf_noTypes;
    const auto it = airline->second.find(aircraft.type);
    if (it == airline->second.end())
        return lf_noTypes;
    gf_shuffle(it->second);
    return it->second;
}

std::size_t gf_randomIndex(std::size_t n) {
    // Returning early for n of 0 also keeps the modulo below from dividing by zero. With n = 5, a
    // draw of 13 gives index 3.
    if (!RANDOM.value || n < 2)
        return 0;
    return threadRng()() % n;
}

void gf_shuffle(std::vector<std::string>& types) {
    if (RANDOM.value && types.size() >= 2)
        std::shuffle(types.begin(), types.end(), threadRng());
}

}  // namespace zeb
