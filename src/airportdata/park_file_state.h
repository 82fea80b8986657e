#pragma once
// The state of the current park airport's file, as the park file reader leaves it for the rest
// of the program. Everything but parkAirportLoaded belongs to the main loop thread, which loads
// and leaves the park airport.
#include <atomic>
#include <cstdint>
#include <filesystem>

#include "airportdata/airport_table.h"
#include "airportdata/apf_data.h"

namespace zeb {

// The current park airport: a copy of its airport table row, an empty code when there is none.
// Changed on the main loop thread under parkAirportsMutex (traffic/park_airport_list.h), so that
// the simulator link thread can compare its code with the park-airport list while holding that
// mutex. The reader puts the park file's altitude into its `alt`; the table itself stays as read.
extern Airport parkAirport;

// The park airport's file has been read (its stands are loaded); cleared when the park airport
// is left. Written on the main loop thread, read anywhere.
extern std::atomic<bool> parkAirportLoaded;

// The header of the loaded file (cleared by the caller before each read).
extern ApfHeader apfHeader;
// The stands came from a handmade learned file.
extern bool apfHandmade;
// A per-airport setting changed since the park airport was loaded, so that its learned file is
// saved even without learned stand use. Cleared by a successful read and by the save.
extern std::atomic<bool> apfSettingsChanged;
// The file's "RT_traffic_week", 0 when absent.
extern std::uint32_t rtTrafficWeek;
// The learned file the last read looked at (whether or not one was there): the learned-file save
// writes exactly there. Empty before the first read.
extern std::filesystem::path apfLearnedPath;

}  // namespace zeb
