#pragma once

namespace zeb {

// The name of the single-instance lock.
inline constexpr char instanceLockName[] = "Local\\$Dorvantine$";

// The program's entry: runs the whole application and returns the process exit code (-1 when
// another instance runs).
int gf_programMain(int argc, char** argv);

}  // namespace zeb
