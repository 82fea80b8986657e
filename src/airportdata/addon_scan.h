#pragma once
// The scan of the add-on airports' scenery (SCAN_AIRPORTS).
// (First version: no scan runs.)

namespace zeb {

// Scans the add-on airports, refills airports/my_thirdparty and airports/my_parvolan, writes its
// report and switches SCAN_AIRPORTS off. (First version: logs that no scan runs.)
void gf_scanAddonAirports();

// The scan's state after a simulator switch: no airport linked, no helipads known.
void gf_resetAddonScanState();

}  // namespace zeb
