#include "traffic/live_ac_update.h"

namespace zeb {

// No live aircraft exist until the traffic manager creates them.
void gf_removeAllLiveAc() {}

}  // namespace zeb
