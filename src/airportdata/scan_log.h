#pragma once
// The lines of the current add-on airport scan: every scan task appends to it, the end of the
// scan writes it to output/info/AirportsScanLog.txt and empties it.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// Guarded by scanLogMutex, taken only around one append or one copy.
extern std::vector<std::string> scanLog;
extern std::mutex scanLogMutex;

// Appends one line to scanLog (any thread).
void gf_addScanLogLine(std::string_view text);
// A copy of the lines so far (any thread).
std::vector<std::string> gf_scanLogLines();
// Empties scanLog (any thread).
void gf_clearScanLog();

}  // namespace zeb
