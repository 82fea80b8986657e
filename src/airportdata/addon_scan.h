#pragma once
// The scan of the add-on airports' scenery (SCAN_AIRPORTS): the simulator's package folders are
// walked, the scenery files go in batches of up to 16 to worker tasks (at most workerLimit at
// once), each of which tests every file's section table and reads the airports of those that have
// one, and at the end the scan log is written, third party park files worth learning off line are
// copied into the TBLO folder and SCAN_AIRPORTS is turned off.
#include <filesystem>
#include <string>
#include <vector>

namespace zeb {

// The whole scan, on the start-up thread. File system errors outside the folder walk raise.
void gf_scanAddonAirports();
// Scans the roots and does the end-of-scan work; returns airportsLinkedFlag.
bool lf_scanAirportRoots(const std::vector<std::filesystem::path>& roots);
// Checks one root and walks it.
void lf_scanRoot(const std::filesystem::path& root);
// The folder walk with its tasks; every task has ended when it returns.
void lf_scanAirportFolder(const std::filesystem::path& root);
// Long paths and packages that hold no airports are neither scanned nor walked into.
bool lf_isSkippedScanPath(const std::string& path);
// ".BGL" and ".bgl" only.
bool lf_isBglFile(const std::string& extension);

// The scan's state after a simulator switch: no airport linked.
void gf_resetAddonScanState();

}  // namespace zeb
