#pragma once

namespace zeb {

// The program's entry: runs the whole application and returns the process exit code.
int gf_programMain(int argc, char** argv);

}  // namespace zeb
