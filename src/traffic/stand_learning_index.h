#pragma once
// The learning's lookups by aircraft over the loaded stand list (main loop thread, no lock):
// which stands hold options of a registration, and which stands hold a soft sighting of a hexid.
//
// Both are built from the stand list when first asked after it was cleared, refilled or moved
// (standListVersion, its storage and its size), and kept up to date by the learning where it adds
// an option or a soft sighting. An answer may name stands that no longer match (options put aside
// or emptied, sightings cleared): the callers check the stand itself. Options or soft sightings
// added to the loaded list in another way must be followed by ++standListVersion.
#include <cstdint>
#include <string>
#include <vector>

#include "airportdata/stand.h"

namespace zeb {

// Places in standList (ascending) of the stands with an option of this registration.
const std::vector<std::uint32_t>& lf_standsWithRegistration(const std::string& registration);
// Places in standList (ascending) of the stands whose soft sightings held this hexid.
const std::vector<std::uint32_t>& lf_standsWithSoftSighting(std::uint32_t hexid);

// The stand gained an option of the registration; nothing for a stand outside the loaded list.
void lf_noteOptionAdded(const Stand& stand, const std::string& registration);
// The stand gained a soft sighting of the hexid; nothing for a stand outside the loaded list.
void lf_noteSoftSightingAdded(const Stand& stand, std::uint32_t hexid);

}  // namespace zeb
