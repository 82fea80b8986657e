#include "models/livery_scan.h"

#include "base/log.h"

namespace zeb {

void gf_scanLiveries() {
    gf_log("No livery scan in this build: the livery index stays empty");
}

}  // namespace zeb
