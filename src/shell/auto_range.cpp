#include "shell/auto_range.h"

namespace zeb {

std::atomic<bool> autoRange10{false};

}  // namespace zeb
