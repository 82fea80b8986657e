/*
 * Answers which stands have an option for a registration or a soft sighting of a hexid without
 * walking the whole stand list. The two maps hold places in standList, counted from 0, not stand
 * numbers. A question first rebuilds the index when it no longer fits the list; in between, the
 * lf_note functions add what the learning appends. Only additions are noted, so an answer names
 * candidates that the caller checks at the stand itself.
 */
#include "traffic/stand_learning_index.h"

#include <algorithm>
#include <unordered_map>

#include "airportdata/stand_list.h"

namespace zeb {

namespace {

using Places = std::vector<std::uint32_t>;

struct LearningIndex {
    // Version, storage and size describe the list at the time of building; a difference in one of
    // them makes the places unusable and leads to a new build.
    std::uint64_t version = 0;
    const Stand* storage = nullptr;
    std::size_t size = 0;
    bool built = false;
    std::unordered_map<std::string, Places> byRegistration;
    std::unordered_map<std::uint32_t, Places> bySoftSighting;
};

LearningIndex index;
const Places noPlaces;

bool lf_indexFits() {
    return index.built && index.version == standListVersion && index.storage == standList.data() &&
           index.size == standList.size();
}

// Keeps the places ascending and without repeats.
void lf_addPlace(Places& places, std::uint32_t place) {
    const auto at = std::lower_bound(places.begin(), places.end(), place);
    if (at == places.end() || *at != place)
        places.insert(at, place);
}

void lf_buildIndex() {
    index.byRegistration.clear();
    index.bySoftSighting.clear();
    for (std::size_t i = 0; i < standList.size(); ++i) {
        const auto place = static_cast<std::uint32_t>(i);
        for (const ParkPosOption& o : standList[i].options) {
            Places& places = index.byRegistration[o.registration];
            // Stands are visited in ascending order, so comparing with the last place is enough to
            // avoid repeats.
            if (places.empty() || places.back() != place)
                places.push_back(place);
        }
        for (const auto& [hexid, seen] : standList[i].softSightings)
            index.bySoftSighting[hexid].push_back(place);
    }
    index.version = standListVersion;
    index.storage = standList.data();
    index.size = standList.size();
    index.built = true;
}

void lf_ensureIndex() {
    if (!lf_indexFits())
        lf_buildIndex();
}

// The stand's place in the loaded list, or -1 for a stand outside it (or a list the index does not
// describe: the next question builds it anew).
std::int64_t lf_placeOf(const Stand& stand) {
    if (!lf_indexFits() || standList.empty())
        return -1;
    const Stand* first = standList.data();
    if (&stand < first || &stand >= first + standList.size())
        return -1;
    return &stand - first;
}

}  // namespace

// The reference points into the index, whose contents change with the next rebuild or noted
// addition, so it is not to be kept.
const std::vector<std::uint32_t>& lf_standsWithRegistration(const std::string& registration) {
    lf_ensureIndex();
    const auto it = index.byRegistration.find(registration);
    return it == index.byRegistration.end() ? noPlaces : it->second;
}

const std::vector<std::uint32_t>& lf_standsWithSoftSighting(std::uint32_t hexid) {
    lf_ensureIndex();
    const auto it = index.bySoftSighting.find(hexid);
    return it == index.bySoftSighting.end() ? noPlaces : it->second;
}

void lf_noteOptionAdded(const Stand& stand, const std::string& registration) {
    const std::int64_t place = lf_placeOf(stand);
    if (place >= 0)
        lf_addPlace(index.byRegistration[registration], static_cast<std::uint32_t>(place));
}

void lf_noteSoftSightingAdded(const Stand& stand, std::uint32_t hexid) {
    const std::int64_t place = lf_placeOf(stand);
    if (place >= 0)
        lf_addPlace(index.bySoftSighting[hexid], static_cast<std::uint32_t>(place));
}

}  // namespace zeb
