#pragma once
// Final names of stands that a scenery file gave one name: the reader kept them unique in
// reading order (g1, g1a, g1b ...), marking the renamed ones; here each group is named by size,
// the largest radius getting the plain name, the next ones a, b, c ... in order of decreasing
// radius.
#include <string>
#include <vector>

#include "airportdata/apf_data.h"

namespace zeb {

struct DuplicateStandName {
    std::string newName;  // final name; empty until assigned
    std::string tempName;
    double radiusMetres = 0;
};

// One group being renamed: its entries, its base name and the temporary-name counter.
struct DuplicateGroup {
    std::vector<DuplicateStandName> entries;
    std::string baseName;
    int counter = 1;
};

// Renames every group of duplicate names; afterwards no stand carries duplicateName.
void lf_renameDuplicateStands(ApfData& apfData);
// Takes the stand into the group when its id is the base name or the base name + one of a..f.
void lf_renameDuplicateGroup(DuplicateGroup& group, Stand& stand);

}  // namespace zeb
