#include "base/auto_range.h"

#include "base/config_params.h"
#include "base/parameters_xml.h"

namespace zeb {

std::atomic<bool> autoRange10{false};
int manualLateralRange = 40;

void gf_autoRange() {
    autoRange10 = AUTO_RANGE.value && lateralRangeNm.load() == 10.0;
}

}  // namespace zeb
