/*
 * Defines the shared park airport state, which starts with nothing loaded and no setting changed.
 */
#include "airportdata/park_file_state.h"

namespace zeb {

Airport parkAirport;
std::atomic<bool> parkAirportLoaded{false};
ApfHeader apfHeader;
bool apfHandmade = false;
std::atomic<bool> apfSettingsChanged{false};
std::uint32_t rtTrafficWeek = 0;
std::filesystem::path apfLearnedPath;

}  // namespace zeb
