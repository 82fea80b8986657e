#pragma once
// Scenery files of airports the reader cannot read (a record 0x0113 while MSFS_2020 is off): the
// airport is told from the file's name, its package's manifest title or its path, linked when
// the archive covers it, and otherwise left as an entry in the TBLO folder for off-line learning.
#include <atomic>
#include <filesystem>

namespace zeb {

// Airports placed in the TBLO folder by the current scan: the count the main window shows.
extern std::atomic<int>& tbloAirportCount;

void lf_handleUnrecognisedAirport(const std::filesystem::path& bglPath);

}  // namespace zeb
