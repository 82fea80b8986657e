#pragma once
// The livery scan driver: scans the installed liveries when SCAN_LIVERIES is on (the AI packages
// of the Community folder, or the lfolder folders), writes LiveriesScanned.xml and the scan's
// reports, and once per process builds the livery index from that file.

namespace zeb {

// The start-up's livery step. Raises UserErrorException 48 (manual without folders), 43
// (automatic, nothing found), 53 (manual, nothing found) and the file's reader errors 51, 52,
// 533.
void gf_scanLiveries();

}  // namespace zeb
