/*
 * Keeps the scan's lines in one shared list; appending, copying and clearing each hold the mutex,
 * so threads can overlap.
 */
#include "airportdata/scan_log.h"

namespace zeb {

std::vector<std::string> scanLog;
std::mutex scanLogMutex;

void gf_addScanLogLine(std::string_view text) {
    std::lock_guard lock(scanLogMutex);
    scanLog.emplace_back(text);
}

std::vector<std::string> gf_scanLogLines() {
    std::lock_guard lock(scanLogMutex);
    return scanLog;
}

void gf_clearScanLog() {
    std::lock_guard lock(scanLogMutex);
    scanLog.clear();
}

}  // namespace zeb
