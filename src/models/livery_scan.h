#pragma once
// The livery scan driver: scans the installed liveries when SCAN_LIVERIES is on, or loads
// LiveriesScanned.xml, and builds the livery index from the result.
// (First version: no scan runs and the index stays empty.)

namespace zeb {

// Scans or loads the liveries, then builds the livery index. (First version: logs that no scan
// runs.)
void gf_scanLiveries();

}  // namespace zeb
