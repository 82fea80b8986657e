#pragma once
// Park airport maintenance that the main loop and the exit sequence run: the check for a newly
// chosen park airport and leaving the park airport. (apfSettingsChanged, the mark that the
// learned file must be written again, is in airportdata/park_file_state.h.)
// (First version: no park airport is chosen yet, so there is nothing to maintain.)

namespace zeb {

// End of static parking, loading a newly chosen park airport, re-sorting the list by distance;
// atStart when the main loop begins.
void gf_checkForParkAirportUpdates(bool atStart);

// Removes the static aircraft and the aircraft at stands of the park airport, leaves the
// airport and applies a changed MAX_LIVE.
void gf_dropParkAirport();

}  // namespace zeb
