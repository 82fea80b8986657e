#include "airportdata/addon_scan.h"

#include "base/log.h"

namespace zeb {

void gf_scanAddonAirports() {
    gf_log("No add-on airport scan in this build");
}

void gf_resetAddonScanState() {}

}  // namespace zeb
