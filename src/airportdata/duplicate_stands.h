#pragma once
// Final names of stands that a scenery file gave one name: the reader kept them unique in
// reading order (g1, g1a, g1b ...), marking the renamed ones; here each group is named by size,
// the largest radius getting the plain name, the next ones a, b, c ... in order of decreasing
// radius.
#include <string>
#include <vector>

#include "airportdata/stand.h"

namespace zeb {

// A stand as the scenery reader takes it: cheap to build, rename and sort. The stands of a
// generated park file are made from these once their names are final.
struct ScannedStand {
    std::string id;
    StandPose pose;
    double radiusMetres = 0;  // as read; the stand holds it in nautical miles
    bool cargo = false;
    bool ramp = false;
    bool heli = false;
    bool duplicateName = false;  // renamed by the reader to stay unique

    // The radius as the stand made from this holds it.
    double radiusNm() const { return radiusMetres * nmPerMetre; }
};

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
void lf_renameDuplicateStands(std::vector<ScannedStand>& stands);
// Takes the stand into the group when its id is the base name or the base name + one of a..f.
void lf_renameDuplicateGroup(DuplicateGroup& group, ScannedStand& stand);

}  // namespace zeb
