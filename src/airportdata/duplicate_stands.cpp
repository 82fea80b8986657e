/*
 * Hands out the names of stands that share a base name by size: the widest gets the bare name, the
 * next ones the suffixes a, b and so on. Each pass takes one marked stand, moves its whole group
 * to temporary names and then gives the final ones, until no mark is left.
 */
#include "airportdata/duplicate_stands.h"

#include <algorithm>

#include <fmt/format.h>

namespace zeb {

namespace {

// For base g5 both g5 and g5c match, but g51 does not.
bool isGroupName(const std::string& id, const std::string& base) {
    if (id == base)
        return true;
    return id.size() == base.size() + 1 && id.compare(0, base.size(), base) == 0 && id.back() >= 'a' &&
           id.back() <= 'f';
}

}  // namespace

void lf_renameDuplicateGroup(DuplicateGroup& group, ScannedStand& stand) {
    if (!isGroupName(stand.id, group.baseName))
        return;
    // Clears the marks of the whole group, so one pass settles it.
    stand.duplicateName = false;
    stand.id = fmt::format("vemra{}", group.counter++);
    group.entries.push_back({"", stand.id, stand.radiusNm() * metresPerNm});
}

void lf_renameDuplicateStands(std::vector<ScannedStand>& stands) {
    for (;;) {
        const auto marked =
            std::find_if(stands.begin(), stands.end(), [](const ScannedStand& s) { return s.duplicateName; });
        if (marked == stands.end())
            return;
        marked->duplicateName = false;
        DuplicateGroup group;
        group.baseName = marked->id.substr(0, marked->id.size() - 1);
        group.entries.reserve(4);
        for (ScannedStand& stand : stands)
            lf_renameDuplicateGroup(group, stand);
        // Stable, so equal radii keep their order: g5, g5a and g5b of 20, 35 and 20 metres become
        // g5a, g5 and g5b.
        std::stable_sort(
            group.entries.begin(), group.entries.end(),
            [](const DuplicateStandName& a, const DuplicateStandName& b) { return a.radiusMetres > b.radiusMetres; });
        for (std::size_t i = 0; i < group.entries.size(); ++i)
            group.entries[i].newName = i == 0 ? group.baseName : group.baseName + static_cast<char>('a' + i - 1);
        for (ScannedStand& stand : stands)
            for (const DuplicateStandName& entry : group.entries)
                if (stand.id == entry.tempName) {
                    stand.id = entry.newName;
                    break;
                }
    }
}

}  // namespace zeb
