#include "traffic/ai_tick.h"

namespace zeb {

std::atomic<std::int32_t> aiTick{0};
UserAcData userAc;

}  // namespace zeb
