#include "shell/program_entry.h"

namespace zeb {

int gf_programMain(int, char**) { return 0; }

}  // namespace zeb
